/*
 * Edits data.analogSettings in place. The spin boxes and check boxes write into it through
 * lambdas, a 20 ms timer redraws every row from it and from the latest joystick report, and
 * learning overwrites min and max while it is on. Pin changes, resets and imports go to the device
 * at once. OK sends the whole set and brings back calibrated mode. Every other way of closing ends
 * in revert, which sends the copy taken in the constructor. The finished flag lets only one of the
 * two send its closing commands.
 */
#include "analogconfigdialog.h"

#include "analogcalibration.h"
#include "analogfile.h"
#include "analoglogging.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicesession.h"
#include "settingtexts.h"
#include "toolpaths.h"
#include "ui_analogconfigdialog.h"
#include "wheeldisplay.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {
constexpr int kUpdateIntervalMs = 20;
constexpr int kNotificationMs = 5000;

// The file the user exported to or imported from last, for this session.
QString &lastUsedFile()
{
    // A function-local static shared by every dialog in the process, so the choice carries over to
    // the next dialog but not to the next run.
    static QString path;
    return path;
}

QString offeredFile()
{
    if (!lastUsedFile().isEmpty())
        return lastUsedFile();
    return documentsDir() + QLatin1Char('/') + defaultAnalogFileName();
}

// Setters for the 20 ms redraw: a control is only touched when its value
// moved, so a spin box being typed into keeps its text and cursor, and the
// change is never taken for the user's.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void showValue(QSpinBox *box, int value)
{
    if (box->value() == value)
        return;
    // Blocked so the redraw does not fire valueChanged, which would write the value back into the
    // entry as if the user had typed it.
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

void showIndex(QComboBox *box, int index)
{
    if (box->currentIndex() == index)
        return;
    // For a pin combo an unblocked change would call setPin, which would send the routing again
    // and clear learning.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

void showEnabled(QWidget *widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

void showChecked(QCheckBox *box, bool checked)
{
    if (box->isChecked() == checked)
        return;
    // With signals blocked, unchecking learn does not reach setLearning; that costs nothing,
    // because setLearning only acts when learning is turned on.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// The column captions go on two lines to keep the dialog narrow, broken
// where the longer line is shortest. Broken by hand: the grid would not give
// a word-wrapped label the height of its second line.
void breakInTwo(QLabel *caption)
{
    const QFontMetrics metrics = caption->fontMetrics();
    const QStringList words = caption->text().split(QLatin1Char(' '));
    QString best = caption->text();
    int bestWidth = metrics.horizontalAdvance(best);
    // Tries every word boundary and keeps the one whose longer line is narrowest; a one-word
    // caption has no boundary and stays on one line.
    for (int split = 1; split < words.size(); ++split) {
        const QString first = words.mid(0, split).join(QLatin1Char(' '));
        const QString second = words.mid(split).join(QLatin1Char(' '));
        const int width =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width < bestWidth) {
            bestWidth = width;
            best = first + QLatin1Char('\n') + second;
        }
    }
    caption->setText(best);
}
} // namespace

AnalogConfigDialog::AnalogConfigDialog(DeviceSession &session, QWidget *parent)
    : QDialog(parent), ui(new Ui::AnalogConfigDialog), link(session.link), data(session.data)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Captions are found by an object name ending in "CaptionLabel".
    for (QLabel *caption :
         findChildren<QLabel *>(QRegularExpression(QStringLiteral("CaptionLabel$"))))
        breakInTwo(caption);
    // Snapshots taken before any edit: the settings revert sends back and OK compares against, the
    // save state used by markSettingsUnchanged, and the report serial that tells when raw values
    // start to arrive.
    savedSettings = data.analogSettings;
    unsavedAtOpen = link.deviceStatus.settingsUnsaved != 0;
    savesAtOpen = link.flashSavesSent;
    wheelInputAtOpen = link.wheelInputSerial;

    // Rows are listed in axis order, because the index of a row also indexes
    // data.analogSettings.axes and link.wheelInput.axes.
    rows = {{
        {ui->ycomboBox, ui->yrawLabel, ui->ycalibratedLabel, ui->ypositionprogressBar,
         ui->yminspinBox, ui->ymaxspinbox, ui->yinvertcheckbox, ui->ylearncheckbox,
         ui->resetpushButton},
        {ui->zcomboBox, ui->zrawLabel, ui->zcalibratedLabel, ui->zpositionprogressBar,
         ui->zminspinbox, ui->zmaxspinbox, ui->zinvertcheckbox, ui->zlearncheckbox,
         ui->resetZpushButton},
        {ui->brakecombobox, ui->brakerawLabel, ui->brakecalibratedLabel,
         ui->brakepositionprogressBar, ui->brakeminspinbox, ui->brakemaxspinbox,
         ui->brakeinvertcheckbox, ui->brakelearncheckbox, ui->resetBrakepushButton},
        {ui->throttlecomboBox, ui->throttlerawLabel, ui->throttlecalibratedLabel,
         ui->throttlepositionprogressBar, ui->throttleminspinbox, ui->throttlemaxspinbox,
         ui->throttleinvertcheckbox, ui->throttlelearncheckbox, ui->resetThrottlepushButton},
        {ui->clutchcomboBox, ui->clutchrawLabel, ui->clutchcalibratedLabel,
         ui->clutchpositionprogressBar, ui->clutchminspinbox, ui->clutchmaxspinbox,
         ui->clutchinvertcheckbox, ui->clutchlearncheckbox, ui->resetClutchpushButton},
        {ui->ruddercomboBox, ui->rudderrawLabel, ui->ruddercalibratedLabel,
         ui->rudderpositionprogressBar, ui->rudderminspinbox, ui->ruddermaxspinbox,
         ui->rudderinvertcheckbox, ui->rudderlearncheckbox, ui->resetRudderpushButton},
        {ui->hatcomboBox, ui->hatrawLabel, ui->hatcalibratedLabel, ui->hatpositionprogressBar,
         ui->hatminspinbox, ui->hatmaxspinbox, ui->hatinvertcheckbox, ui->hatlearncheckbox,
         ui->resetHatpushButton},
    }};
    const QStringList pins = analogPinItems();
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const QSignalBlocker blocker(rows[size_t(axis)].input);
        rows[size_t(axis)].input->addItems(pins);
        // Connected only after the items are in, so filling the combo never reaches setPin.
        connectRow(axis);
    }

    updateTimer = new QTimer(this);
    updateTimer->setObjectName(QStringLiteral("updateTimer"));
    connect(updateTimer, &QTimer::timeout, this, &AnalogConfigDialog::updateUI);
    // Polls rather than waiting for signals: each tick reads whatever the link holds at that
    // moment.
    updateTimer->start(kUpdateIntervalMs);
    notificationTimer = new QTimer(this);
    notificationTimer->setObjectName(QStringLiteral("notificationTimer"));
    notificationTimer->setSingleShot(true);
    connect(notificationTimer, &QTimer::timeout, this,
            &AnalogConfigDialog::exportimportnotification);

    // Draws once at once, so the rows do not show the designer's values for the first 20 ms.
    updateUI();

    settingsFilePath = offeredFile();
    qCDebug(lcAnalog) << "analog settings file:" << settingsFilePath;
    ui->exportimportsuccessLabel->clear();
    ui->exportimportsuccessLabel->setStyleSheet(QStringLiteral("QLabel {color: blue}"));

    chooseSettingsFile = [this](bool exporting) {
        const QString filter = tr("Settings files (*.ini);;All files (*)");
        return exporting ? QFileDialog::getSaveFileName(this, tr("Export analog axis settings"),
                                                        settingsFilePath, filter)
                         : QFileDialog::getOpenFileName(this, tr("Import analog axis settings"),
                                                        settingsFilePath, filter);
    };
}

AnalogConfigDialog::~AnalogConfigDialog()
{
    // Taken down with its window: games must not be left with raw values.
    revert();
    delete ui;
}

void AnalogConfigDialog::connectRow(int axis)
{
    const AxisRow &row = rows[size_t(axis)];
    // The lambdas keep a reference into data.analogSettings, so after the whole struct is assigned
    // (revert, import, reset) they still write into the live entry.
    AnalogAxisEntry &entry = data.analogSettings.axes[axis];
    connect(row.input, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, axis](int index) { setPin(axis, index); });
    connect(row.min, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [&entry](int value) { entry.min = uint16_t(value); });
    connect(row.max, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [&entry](int value) { entry.max = uint16_t(value); });
    connect(row.invert, &QCheckBox::toggled, this,
            [&entry](bool checked) { entry.invert = checked ? 1 : 0; });
    connect(row.learn, &QCheckBox::toggled, this,
            [this, axis](bool checked) { setLearning(axis, checked); });
    connect(row.reset, &QPushButton::clicked, this, [this, axis] { resetAxis(axis); });
}

void AnalogConfigDialog::updateUI()
{
    // wheelInputSerial changes with each report, and the report held at open still carries
    // calibrated values, so raw display and learning wait until a newer report has come in.
    const bool rawValuesIn = link.wheelInputSerial != wheelInputAtOpen;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const AxisRow &row = rows[size_t(axis)];
        AnalogAxisEntry &entry = data.analogSettings.axes[axis];
        const bool learning = row.learn->isChecked();
        // In raw mode the joystick report carries the converter values.
        const uint16_t raw = link.wheelInput.axes[axis];
        // Each tick widens the learner's range and recomputes both limits; raw values seen from
        // 2000 to 60000 give 2100 and 59900.
        if (learning && rawValuesIn) {
            RangeLearner &learner = learners[size_t(axis)];
            learner.observe(raw);
            entry.min = learner.limits().min;
            entry.max = learner.limits().max;
        }
        showIndex(row.input, entry.pin);
        if (rawValuesIn) {
            // The value games will see with the current entry: with min 2100, max 59900 and raw
            // 31000 it is 28900 * 65535 / 57800 = 32767.5, truncated to 32767.
            const uint16_t value = calibratedAxisValue(raw, entry);
            row.position->setValue(value);
            showText(row.calibrated, axisValueText(value));
            showText(row.raw, axisValueText(raw));
        }
        // Learned limits reach the boxes through the blocked setter, so showing them never writes
        // back into the entry.
        showValue(row.min, entry.min);
        showValue(row.max, entry.max);
        // While learning, the travel sets the limits: typing there would be undone.
        showEnabled(row.min, !learning);
        showEnabled(row.max, !learning);
        showChecked(row.invert, entry.invert != 0);
    }
}

void AnalogConfigDialog::setPin(int axis, int index)
{
    // QComboBox reports -1 when it has no current item; that is not a pin to route.
    if (index < 0)
        return;
    // What was learned belongs to the other input.
    showChecked(rows[size_t(axis)].learn, false);
    data.analogSettings.axes[axis].pin = uint8_t(index);
    // Routing goes to the device at once, together with any min, max and invert edits made so far.
    setAnalogData(link, data.analogSettings);
}

void AnalogConfigDialog::resetAxis(int axis)
{
    showChecked(rows[size_t(axis)].learn, false);
    // Pin 0, not inverted, with min 100 and max 65435.
    data.analogSettings.axes[axis] = defaultAxisEntry();
    setAnalogData(link, data.analogSettings);
    // Redrawn now, so the boxes show the defaults without waiting for the next tick.
    updateUI();
}

void AnalogConfigDialog::setLearning(int axis, bool on)
{
    // Turning learning off keeps the limits learned so far in the entry; turning it on again drops
    // the old range.
    if (on)
        learners[size_t(axis)].start();
}

void AnalogConfigDialog::stopLearning()
{
    for (const AxisRow &row : rows)
        showChecked(row.learn, false);
}

void AnalogConfigDialog::on_buttonBox_accepted()
{
    // Set first, so the revert run by the destructor when the dialog is deleted does nothing
    // afterwards.
    finished = true;
    updateTimer->stop();
    // If the user ends with what was there at open, the device may be told again that its settings
    // are unchanged, under the conditions in markSettingsUnchanged.
    const bool unchanged =
        std::memcmp(&data.analogSettings, &savedSettings, sizeof savedSettings) == 0;
    setAnalogData(link, data.analogSettings);
    // The settings go out while the device is still in raw mode, then calibrated mode is restored.
    setCalibratedAnalogMode(link);
    if (unchanged)
        markSettingsUnchanged();
    accept();
}

void AnalogConfigDialog::on_buttonBox_rejected()
{
    reject();
}

// Cancel, Escape, the title bar's close and the main window closing the
// dialog all end here.
void AnalogConfigDialog::reject()
{
    // Runs before QDialog::reject, so the old settings and calibrated mode are back before the
    // window closes.
    revert();
    QDialog::reject();
}

void AnalogConfigDialog::revert()
{
    // Both reject and the destructor call this; only the first call sends anything, and none does
    // after OK.
    if (finished)
        return;
    finished = true;
    updateTimer->stop();
    // Also undoes what was already sent while the dialog was open: routing, resets and imports.
    data.analogSettings = savedSettings;
    setAnalogData(link, data.analogSettings);
    markSettingsUnchanged();
    setCalibratedAnalogMode(link);
}

void AnalogConfigDialog::markSettingsUnchanged()
{
    // Settings that were unsaved at open keep that flag. So do settings that were saved at open
    // but saved to flash again while the dialog was open, since flashSavesSent then no longer
    // matches.
    if (!unsavedAtOpen && link.flashSavesSent == savesAtOpen)
        sendCommand(link, Command::SetSettingsNotChanged);
}

QString AnalogConfigDialog::askForFile(bool exporting)
{
    // With no chooser set, it behaves as if the user cancelled.
    QString path = chooseSettingsFile ? chooseSettingsFile(exporting) : QString();
    // Only a chosen path is remembered, both for this dialog and in the session-wide slot for the
    // next one.
    if (!path.isEmpty())
        settingsFilePath = lastUsedFile() = path;
    return path;
}

void AnalogConfigDialog::on_savetofilepushButton_clicked()
{
    const QString path = askForFile(true);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    QString problem;
    // Exports what the dialog shows, including min, max and invert edits not yet sent to the
    // device.
    if (writeAnalogSettingsFile(path, data.analogSettings, &problem))
        showResult(tr("Exported to %1").arg(name));
    else
        showResult(tr("Failed to export %1: %2").arg(name, problem));
}

void AnalogConfigDialog::on_loadfromfilepushButton_clicked()
{
    const QString path = askForFile(false);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    AnalogSettings loaded;
    // On failure `loaded` is left alone and nothing is applied; the current settings and any
    // learning go on unchanged.
    if (!readAnalogSettingsFile(path, loaded)) {
        showResult(tr("Failed to load %1").arg(name));
        return;
    }
    // Learning stops first, or the next tick would replace the imported min and max with learned
    // ones.
    stopLearning();
    data.analogSettings = loaded;
    setAnalogData(link, data.analogSettings);
    showResult(tr("Loaded from %1").arg(name));
    updateUI();
}

void AnalogConfigDialog::showResult(const QString &text)
{
    ui->exportimportsuccessLabel->setText(text);
    // Restarting the single-shot timer gives a second message within five seconds its full time.
    notificationTimer->start(kNotificationMs);
}

void AnalogConfigDialog::exportimportnotification()
{
    // Called when the single-shot notification timer runs out.
    ui->exportimportsuccessLabel->clear();
}

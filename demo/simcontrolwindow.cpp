/*
 * Builds the virtual wheel base's control window and keeps it in step with the model. Controls
 * write straight into the model: sliders into its inputs, and checkboxes and buttons through its
 * setters. The drive and game controls also emit driveStateChanged or pretendGamesChanged. The
 * model's change callback, clicks and combo choices all go through refreshSoon to refresh, which
 * reads every control back from the model with signals blocked and refreshes the firmware panel
 * and the motor group. Two more timers call refresh: one for a moving wheel, and one for when an
 * effect's recently-changed mark expires.
 */
#include "simcontrolwindow.h"

#include "firmwarepanel.h"
#include "motorsetupgroup.h"
#include "settingtexts.h"
#include "statustexts.h"
#include "virtualwheelbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// A wheel under Swing or Sweep moves by itself, so the slider is redrawn four times a second while
// it does.
constexpr int kMotionRefreshMs = 250; // the slider follows a moving wheel
// Raw inputs span the full 16-bit range; the centre is 65535 / 2 rounded down.
constexpr int kRawMax = 65535;
constexpr int kRawCentre = 32767;
constexpr double kSwingPeriodMs = 6000;
// The swing stays within a quarter of the range either side of the centre, about 16383 to 49151.
constexpr double kSwingAmplitude = 0.25 * kRawMax;
// The sweep runs from lock to lock and back, short of the bump stops, at
// one steady speed: 20 s there and back.
constexpr qint64 kSweepPeriodMs = 20000;
// 5% and 95% of the range, about 3277 to 62258.
constexpr double kSweepLow = 0.05 * kRawMax;
constexpr double kSweepHigh = 0.95 * kRawMax;
// An effect ticked here keeps its recently-changed bit for 30 s of the wheel base's clock.
constexpr qint64 kRecentlyChangedMs = 30000;
constexpr int kGridColumns = 2;
constexpr int kAxisSliderMinWidth = 140;

struct ModeName
{
    int mode;
    const char *name;
};
// Each mode is shown as "number name", with the number as item data, which refreshDrive looks up
// with findData.
const ModeName kModes[] = {
    {kBootingMode, "Booting"},
    {kInitialisingDriveMode, "Initialising drive"},
    {kDriveInitialisedMode, "Drive initialised"},
    {kFindingIndexMode, "Finding index point"},
    {kDriveConnectionErrorMode, "Reconnecting to drive"},
    {kEstopWaitMode, "Waiting for faults to clear"},
    {kWaitingForDriveMode, "Waiting for drive"},
    {kDriveFirmwareUpdateMode, "Updating drive firmware"},
    {kNeedsMotorSetupMode, "Not configured"},
    {kInitialisingParametersMode, "Initialising parameters"},
    {kOperationalMode, "Operational"},
    {kSavingToFlashMode, "Saving to flash"},
    {kResettingSettingsMode, "Resetting settings"},
    {kFlashFaultMode, "Flash memory fault"},
    {kDriveUsbConfigMode, "Drive USB configuration"},
    {kApplyingDrcMode, "Applying DRC settings"},
    {kDrcErrorMode, "DRC settings error"},
    {kDriveFirmwareUpdateErrorMode, "Drive update error"},
    {kPausedForWizardMode, "Paused for wizard"},
};

// From bit 0x2 up; the drive leaves bit 0x1 unused.
const char *const kFaultNames[SimControlWindow::kFaultBitCount] = {
    "Tracking error", "Over current", "Communication", "Encoder",         "Over temperature",
    "Undervoltage",   "Overvoltage",  "Program",       "Hardware",        "Overvelocity",
    "Initialisation", "Motion",       "Motion range",  "Power stage off", "Host communication",
};

// Maps a list index to its fault bit, skipping 0x1: index 0 gives 0x2, and index 14 gives 0x8000.
uint32_t faultBit(int index)
{
    return 1u << (index + 1);
}

// The name effectsInMemory reports for a mask holding only this bit; value(0) keeps an empty list
// from being indexed.
QString effectName(int bit)
{
    return effectsInMemory(1u << bit, 0).value(0).name;
}

// A sine around the centre with a 6 s period: at 1500 ms it gives lround(32767 + 16383.75) =
// 49151, and at 4500 ms it gives 16383.
uint16_t swingAt(qint64 ms)
{
    constexpr double kTwoPi = 6.283185307179586;
    return uint16_t(
        std::lround(kRawCentre + kSwingAmplitude * std::sin(kTwoPi * ms / kSwingPeriodMs)));
}

// A triangle wave, so the speed stays steady. At 5000 ms the phase is 0.25 and the share 0.5,
// giving 32768; at 10000 ms the share is 1, giving 62258, the far lock.
uint16_t sweepAt(qint64 ms)
{
    const double phase = double(ms % kSweepPeriodMs) / kSweepPeriodMs;
    const double share = phase < 0.5 ? 2 * phase : 2 - 2 * phase;
    return uint16_t(std::lround(kSweepLow + share * (kSweepHigh - kSweepLow)));
}

// The pin an axis reads, or 0 when it reads none the firmware has.
int routedPin(const VirtualWheelBase &wheelBase, int axis)
{
    const int pin = wheelBase.settings.working.analog.axes[axis].pin;
    // Pin 0 is the answer for no pin, so an axis routed to pin 0, or past the end of the pin list,
    // counts as unrouted.
    return pin < int(wheelBase.inputs.pins.size()) ? pin : 0;
}

// "X11 upper 1 (brake)" -> "X11 upper 1": the usual pedal would widen the column.
QString pinLabel(const QString &pinName)
{
    // Strips a parenthesised hint at the end along with the whitespace before it; the expression
    // is built once, as a static.
    static const QRegularExpression hint(QStringLiteral("\\s*\\(.*\\)$"));
    return QString(pinName).remove(hint);
}

QString stateLine(const VirtualWheelBase &wheelBase)
{
    QStringList parts;
    // Exactly one of unplugged, boot loader or the mode comes first.
    if (!wheelBase.pluggedIn())
        parts << QStringLiteral("Unplugged");
    else if (wheelBase.inBootloader())
        parts << QStringLiteral("Boot loader");
    else
        parts << QStringLiteral("Mode %1").arg(wheelBase.reportedOperatingMode());
    // For example "profile 1 of 3 (default 2)" when the default differs from the active profile.
    QString profile = QStringLiteral("profile %1 of %2")
                          .arg(wheelBase.settings.activeProfile)
                          .arg(wheelBase.settings.working.profileCount);
    if (wheelBase.settings.working.defaultProfile != wheelBase.settings.activeProfile)
        profile += QStringLiteral(" (default %1)").arg(wheelBase.settings.working.defaultProfile);
    parts << profile;
    if (wheelBase.centreShift != 0)
        parts << QStringLiteral("centre moved");
    if (wheelBase.settings.unsaved())
        parts << QStringLiteral("unsaved settings");
    if (wheelBase.analogRawMode)
        parts << QStringLiteral("raw analog mode");
    if (wheelBase.accessDenied())
        parts << QStringLiteral("no permission");
    // Silence is listed only while the base is plugged in.
    if (wheelBase.pluggedIn() && !wheelBase.isAnswering())
        parts << QStringLiteral("not answering");
    if (wheelBase.usbTrouble())
        parts << QStringLiteral("USB trouble");
    // The parts are joined with a middle dot, e.g. "Unplugged · profile … · USB trouble".
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Setters for refresh: a control is only touched when the model moved, and
// never reports the change back as if a person made it.
void showValue(QSlider *slider, int value)
{
    if (slider->value() == value)
        return;
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
}

void showChecked(QAbstractButton *button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// QLabel has no change signal to block; the comparison only avoids an unneeded setText.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

QString plugButtonText(bool pluggedIn)
{
    return pluggedIn ? SimControlWindow::tr("Pull the plug") : SimControlWindow::tr("Plug in");
}

QSlider *rawSlider(const QString &objectName)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectName);
    slider->setRange(0, kRawMax);
    // An arrow key moves 256 raw steps and Page Up or Page Down moves 4096, about a sixteenth of
    // the range.
    slider->setSingleStep(256);
    slider->setPageStep(4096);
    return slider;
}
} // namespace

SimControlWindow::SimControlWindow(VirtualWheelBase &base, QWidget *parent)
    : QWidget(parent), wheelBase(base)
{
    // -1 marks an effect not ticked in this window; refreshEffects expires only the entries that
    // hold a time.
    effectCheckedAtMs.fill(-1);
    setWindowTitle(QStringLiteral("Virtual wheel base"));

    auto *left = new QVBoxLayout;
    left->addWidget(createWheelGroup());
    left->addWidget(createAnalogGroup());
    left->addWidget(createButtonsGroup());
    left->addWidget(createUsbGroup());
    left->addWidget(firmwarePanel = new SimFirmwarePanel(wheelBase));
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(createDriveGroup());
    right->addWidget(createEffectsGroup());
    right->addWidget(motorSetupGroup = new MotorSetupGroup(wheelBase));
    right->addWidget(createGameGroup());
    right->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    stateLabel = new QLabel;
    stateLabel->setObjectName(QStringLiteral("stateLabel"));
    stateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(stateLabel);

    // refreshSoon starts this single-shot timer with 0 ms, which merges a burst of change notices
    // into one refresh once control returns to the event loop.
    changeTimer = new QTimer(this);
    changeTimer->setSingleShot(true);
    connect(changeTimer, &QTimer::timeout, this, &SimControlWindow::refresh);
    motionTimer = new QTimer(this);
    connect(motionTimer, &QTimer::timeout, this, &SimControlWindow::refresh);
    expiryTimer = new QTimer(this);
    expiryTimer->setSingleShot(true);
    // Precise, so an expiry fires close to the millisecond it is due.
    expiryTimer->setTimerType(Qt::PreciseTimer);
    connect(expiryTimer, &QTimer::timeout, this, &SimControlWindow::refresh);
    // The callback captures this; the destructor clears it before the window goes.
    wheelBase.setOnChange([this] { refreshSoon(); });
    // What a person does here may show elsewhere in the window: the state
    // line, the motor's stage. (Sliders move the inputs alone.)
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::clicked, this, &SimControlWindow::refreshSoon);
    // activated, unlike currentIndexChanged, fires only on a person's choice, so refresh's own
    // setCurrentIndex calls schedule nothing. These loops come after every group is built because
    // findChildren sees only widgets that already exist.
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                &SimControlWindow::refreshSoon);
    // Fills every control from the model once all of them exist.
    refresh();
}

SimControlWindow::~SimControlWindow()
{
    wheelBase.setOnChange(nullptr);
    // The motion function writes into this window.
    if (swingCheckBox->isChecked() || sweepCheckBox->isChecked())
        wheelBase.setWheelMotion(nullptr);
}

QWidget *SimControlWindow::createWheelGroup()
{
    wheelSlider = rawSlider(QStringLiteral("wheelSlider"));
    // Writes the wheel position on every move; refresh's setter blocks this signal, so showing the
    // model's value does not write it back.
    connect(wheelSlider, &QSlider::valueChanged, this,
            [this](int value) { wheelBase.turnWheelTo(uint16_t(value)); });

    centreButton = new QPushButton(tr("Centre"));
    centreButton->setObjectName(QStringLiteral("centreButton"));
    // Moving the slider to the centre goes through its valueChanged handler, which turns the
    // wheel.
    connect(centreButton, &QPushButton::clicked, this,
            [this] { wheelSlider->setValue(kRawCentre); });

    swingCheckBox = new QCheckBox(tr("Swing"));
    swingCheckBox->setObjectName(QStringLiteral("swingCheckBox"));
    sweepCheckBox = new QCheckBox(tr("Sweep"));
    sweepCheckBox->setObjectName(QStringLiteral("sweepCheckBox"));
    sweepCheckBox->setToolTip(tr("Turns the wheel slowly from lock to lock and back, at one "
                                 "speed, 20 s there and back"));
    // One motion at a time: ticking one unticks the other.
    const auto follow = [this](QCheckBox *box, QCheckBox *other, uint16_t (*motion)(qint64)) {
        connect(box, &QCheckBox::toggled, this, [this, other, motion](bool moving) {
            // The other box is unticked with its signals blocked, so its handler does not stop the
            // motion in between before this box starts the new one.
            if (moving && other->isChecked()) {
                const QSignalBlocker blocker(other);
                other->setChecked(false);
            }
            setAutomaticMotion(moving ? motion : nullptr);
        });
    };
    // Plain function pointers: both motions depend only on the time they are given.
    follow(swingCheckBox, sweepCheckBox, swingAt);
    follow(sweepCheckBox, swingCheckBox, sweepAt);

    auto *group = new QGroupBox(tr("Wheel"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(wheelSlider, 1);
    layout->addWidget(centreButton);
    layout->addWidget(swingCheckBox);
    layout->addWidget(sweepCheckBox);
    return group;
}

QWidget *SimControlWindow::createAnalogGroup()
{
    // Built in analogPinItems' order, so a pin number indexes its label in refreshAnalog.
    for (const QString &name : analogPinItems())
        pinLabels << pinLabel(name);
    auto *group = new QGroupBox(tr("Analog inputs"));
    auto *grid = new QGridLayout(group);
    const QStringList names = analogAxisNames();
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        QSlider *slider = rawSlider(QStringLiteral("axisSlider%1").arg(axis));
        slider->setMinimumWidth(kAxisSliderMinWidth);
        connect(slider, &QSlider::valueChanged, this,
                [this, axis](int value) { moveAnalogInput(axis, value); });
        axisSliders[size_t(axis)] = slider;

        auto *route = new QLabel;
        route->setObjectName(QStringLiteral("axisRouteLabel%1").arg(axis));
        routeLabels[size_t(axis)] = route;

        grid->addWidget(new QLabel(names.value(axis)), axis, 0);
        grid->addWidget(slider, axis, 1);
        grid->addWidget(route, axis, 2);
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget *SimControlWindow::createButtonsGroup()
{
    auto *group = new QGroupBox(tr("Buttons"));
    auto *grid = new QGridLayout(group);
    grid->setSpacing(2);
    // Two rows of kButtonCount / 2: button index i sits at row i / kPerRow, column i % kPerRow.
    constexpr int kPerRow = kButtonCount / 2;
    for (int index = 0; index < kButtonCount; ++index) {
        auto *button = new QToolButton;
        button->setText(QString::number(index + 1));
        button->setObjectName(QStringLiteral("buttonBox%1").arg(index + 1));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::toggled, this, [this, index](bool pressed) {
            // The button labelled 4 has index 3 and toggles bit 0x8 of the buttons mask.
            const uint32_t bit = 1u << index;
            uint32_t &state = wheelBase.inputs.buttons;
            state = pressed ? state | bit : state & ~bit;
        });
        buttons[size_t(index)] = button;
        grid->addWidget(button, index / kPerRow, index % kPerRow);
    }
    return group;
}

QWidget *SimControlWindow::createDriveGroup()
{
    estopButton = new QPushButton(tr("E-stop pressed"));
    estopButton->setObjectName(QStringLiteral("estopButton"));
    estopButton->setCheckable(true);
    // Each drive control writes the model first and then emits driveStateChanged.
    connect(estopButton, &QPushButton::toggled, this, [this](bool pressed) {
        wheelBase.pressEstop(pressed);
        emit driveStateChanged();
    });

    modeComboBox = new QComboBox;
    modeComboBox->setObjectName(QStringLiteral("modeComboBox"));
    for (const ModeName &mode : kModes)
        modeComboBox->addItem(QStringLiteral("%1 %2").arg(mode.mode).arg(mode.name), mode.mode);
    connect(modeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // Ignores -1, which comes when the box has no current item.
                if (index < 0)
                    return;
                wheelBase.setOperatingMode(modeComboBox->itemData(index).toInt());
                emit driveStateChanged();
            });

    auto *top = new QHBoxLayout;
    top->addWidget(estopButton);
    top->addWidget(new QLabel(tr("Mode")));
    top->addWidget(modeComboBox, 1);

    auto *faults = new QGridLayout;
    faults->setVerticalSpacing(2);
    for (int index = 0; index < kFaultBitCount; ++index) {
        const uint32_t bit = faultBit(index);
        auto *box = new QCheckBox(QLatin1String(kFaultNames[index]));
        // Named by its bit in four hex digits: index 0 gives faultCheckBox_0x0002.
        box->setObjectName(QStringLiteral("faultCheckBox_0x%1").arg(bit, 4, 16, QLatin1Char('0')));
        connect(box, &QCheckBox::toggled, this, [this, bit](bool raised) {
            uint32_t &state = wheelBase.firmware.driveFaults;
            state = raised ? state | bit : state & ~bit;
            emit driveStateChanged();
        });
        faultBoxes[size_t(index)] = box;
        faults->addWidget(box, index / kGridColumns, index % kGridColumns);
    }

    auto *group = new QGroupBox(tr("E-stop and drive"));
    auto *layout = new QVBoxLayout(group);
    layout->addLayout(top);
    layout->addWidget(new QLabel(tr("Drive faults:")));
    layout->addLayout(faults);
    return group;
}

QWidget *SimControlWindow::createEffectsGroup()
{
    auto *group = new QGroupBox(tr("Force-feedback effects"));
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    for (int bit = 0; bit < kEffectTypeCount; ++bit) {
        auto *box = new QCheckBox(effectName(bit));
        box->setObjectName(QStringLiteral("effectCheckBox%1").arg(bit));
        // setEffect both updates the model and records the time of the tick for its expiry.
        connect(box, &QCheckBox::toggled, this,
                [this, bit](bool inMemory) { setEffect(bit, inMemory); });
        effectBoxes[size_t(bit)] = box;
        grid->addWidget(box, bit / kGridColumns, bit % kGridColumns);
    }
    return group;
}

QWidget *SimControlWindow::createUsbGroup()
{
    // Labelled by what a click does next, like a person's hand on the cable.
    plugButton = new QPushButton;
    plugButton->setObjectName(QStringLiteral("plugButton"));
    // As wide as the wider text, so the window keeps its shape when it changes.
    int width = 0;
    for (bool pluggedIn : {false, true}) {
        plugButton->setText(plugButtonText(pluggedIn));
        width = qMax(width, plugButton->sizeHint().width());
    }
    plugButton->setMinimumWidth(width);
    connect(plugButton, &QPushButton::clicked, this, [this] {
        if (wheelBase.pluggedIn())
            wheelBase.unplug();
        else
            wheelBase.replug();
        // Refreshed at once, so the button's text flips with the click.
        refresh();
    });

    accessDeniedCheckBox = new QCheckBox(tr("No permission"));
    accessDeniedCheckBox->setObjectName(QStringLiteral("accessDeniedCheckBox"));
    accessDeniedCheckBox->setToolTip(
        tr("As without the udev rule: the tool sees the wheel base on USB but cannot open "
           "it. An open connection keeps working: pull the plug and plug it in again to "
           "see it."));
    connect(accessDeniedCheckBox, &QCheckBox::toggled, this,
            [this](bool denied) { wheelBase.setAccessDenied(denied); });

    silentCheckBox = new QCheckBox(tr("Not answering"));
    silentCheckBox->setObjectName(QStringLiteral("silentCheckBox"));
    silentCheckBox->setToolTip(
        tr("As a hung firmware or a USB hub browning out: the wheel base stays on USB and "
           "opens, but answers no request until this is unticked."));
    connect(silentCheckBox, &QCheckBox::toggled, this, [this](bool silent) {
        wheelBase.setAnswering(!silent);
        // Refreshed so the state line shows or drops "not answering" at once.
        refresh();
    });

    usbTroubleCheckBox = new QCheckBox(tr("USB trouble"));
    usbTroubleCheckBox->setObjectName(QStringLiteral("usbTroubleCheckBox"));
    usbTroubleCheckBox->setToolTip(
        tr("As on a busy USB hub or with a poor cable: the wheel base's reports stall now and "
           "then for 11 to 40 ms, and short bursts of them are lost on the way."));
    connect(usbTroubleCheckBox, &QCheckBox::toggled, this,
            [this](bool trouble) { wheelBase.setUsbTrouble(trouble); });

    auto *group = new QGroupBox(tr("USB"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(plugButton);
    layout->addWidget(accessDeniedCheckBox);
    layout->addWidget(silentCheckBox);
    layout->addWidget(usbTroubleCheckBox);
    layout->addStretch();
    return group;
}

QWidget *SimControlWindow::createGameGroup()
{
    pretendGameEdit = new QLineEdit;
    pretendGameEdit->setObjectName(QStringLiteral("pretendgamelineEdit"));
    pretendGameEdit->setPlaceholderText(tr("acgame.exe"));
    pretendGameEdit->setToolTip(tr("The program name of a game; several games at once: "
                                   "separate them with commas (acgame.exe, rally)"));
    pretendGameButton = new QPushButton(tr("Start"));
    pretendGameButton->setObjectName(QStringLiteral("pretendgamepushButton"));
    pretendGameButton->setCheckable(true);
    connect(pretendGameButton, &QPushButton::toggled, this, [this](bool running) {
        pretendGameEdit->setEnabled(!running);
        pretendGameButton->setText(running ? tr("Stop") : tr("Start"));
        QStringList names;
        // Names are read only when the game starts: "acgame.exe, rally , ," gives acgame.exe and
        // rally. Stop sends an empty list.
        if (running) {
            for (const QString &name : pretendGameEdit->text().split(QLatin1Char(',')))
                if (!name.trimmed().isEmpty())
                    names << name.trimmed();
        }
        emit pretendGamesChanged(names);
    });

    auto *group = new QGroupBox(tr("Game"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(tr("Pretend a game runs:")));
    layout->addWidget(pretendGameEdit, 1);
    layout->addWidget(pretendGameButton);
    return group;
}

void SimControlWindow::setAutomaticMotion(uint16_t (*motion)(qint64 ms))
{
    // A moving wheel takes the slider and the Centre button out of a person's hands.
    wheelSlider->setEnabled(!motion);
    centreButton->setEnabled(!motion);
    if (motion)
        motionTimer->start(kMotionRefreshMs);
    else
        motionTimer->stop();
    if (motion) {
        // Seeded with the current position, so the slider holds still until the motion first
        // computes a position.
        swingPosition = wheelBase.inputs.wheelPosition;
        // The motion function stores each position it returns in swingPosition, which refreshWheel
        // shows on motionTimer's ticks.
        wheelBase.setWheelMotion([this, motion](qint64 ms) { return swingPosition = motion(ms); });
        return;
    }
    // The wheel stays where it was last seen rather than jumping back.
    wheelBase.setWheelMotion(nullptr);
    // The slider's handler writes the wheel only when its value changes, so the position is also
    // written directly.
    wheelSlider->setValue(swingPosition);
    wheelBase.inputs.wheelPosition = swingPosition;
}

void SimControlWindow::moveAnalogInput(int axis, int value)
{
    // Looked up now: the tool may have re-routed the axis since the last refresh.
    if (const int pin = routedPin(wheelBase, axis))
        wheelBase.inputs.pins[size_t(pin)] = uint16_t(value);
}

void SimControlWindow::setEffect(int bit, bool inMemory)
{
    const uint32_t mask = 1u << bit;
    const VirtualWheelBase::Firmware &firmware = wheelBase.firmware;
    // The wheel base's clock, so the 30 s run on virtual time in tests.
    effectCheckedAtMs[size_t(bit)] = inMemory ? wheelBase.timeBase().nowMs() : -1;
    if (inMemory)
        refreshEffects(); // looks out for the mark's expiry
    // Ticking sets the bit in both the in-memory and the recently-changed masks; unticking clears
    // it from both.
    if (inMemory)
        wheelBase.setEffects(firmware.effectsInMemory | mask,
                             firmware.effectsRecentlyChanged | mask);
    else
        wheelBase.setEffects(firmware.effectsInMemory & ~mask,
                             firmware.effectsRecentlyChanged & ~mask);
}

void SimControlWindow::refreshSoon()
{
    // A pending refresh is not restarted; later notices join it.
    if (!changeTimer->isActive())
        changeTimer->start(0);
}

void SimControlWindow::refresh()
{
    refreshWheel();
    refreshAnalog();
    refreshButtons();
    refreshDrive();
    refreshEffects();
    if (plugButton->text() != plugButtonText(wheelBase.pluggedIn()))
        plugButton->setText(plugButtonText(wheelBase.pluggedIn()));
    showChecked(accessDeniedCheckBox, wheelBase.accessDenied());
    showChecked(silentCheckBox, !wheelBase.isAnswering());
    showChecked(usbTroubleCheckBox, wheelBase.usbTrouble());
    // The two panels hold their own controls and refresh them here along with the rest.
    firmwarePanel->refresh();
    motorSetupGroup->refresh();
    showText(stateLabel, stateLine(wheelBase));
}

void SimControlWindow::refreshWheel()
{
    // While a motion runs, the slider shows swingPosition, the last position the motion function
    // computed.
    const bool moving = swingCheckBox->isChecked() || sweepCheckBox->isChecked();
    showValue(wheelSlider, moving ? swingPosition : wheelBase.inputs.wheelPosition);
}

void SimControlWindow::refreshAnalog()
{
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        QSlider *slider = axisSliders[size_t(axis)];
        const int pin = routedPin(wheelBase, axis);
        // An unrouted axis has nothing to move, so its slider is disabled and labelled as not
        // routed; pinLabels.value gives an empty label for a pin past the end of its list.
        slider->setEnabled(pin != 0);
        showText(routeLabels[size_t(axis)], pin ? pinLabels.value(pin) : tr("not routed"));
        if (pin)
            showValue(slider, wheelBase.inputs.pins[size_t(pin)]);
    }
}

void SimControlWindow::refreshButtons()
{
    // Bit i of the buttons mask checks the button with index i.
    for (int index = 0; index < kButtonCount; ++index)
        showChecked(buttons[size_t(index)], wheelBase.inputs.buttons & (1u << index));
}

void SimControlWindow::refreshDrive()
{
    const VirtualWheelBase::Firmware &firmware = wheelBase.firmware;
    showChecked(estopButton, firmware.estopPressed);
    for (int index = 0; index < kFaultBitCount; ++index)
        showChecked(faultBoxes[size_t(index)], firmware.driveFaults & faultBit(index));

    // Modes without an item (1, 15, 17, 20, ...) leave the box blank.
    const int modeIndex = modeComboBox->findData(firmware.operatingMode);
    // Blocked so that showing the mode does not call setOperatingMode through currentIndexChanged.
    if (modeComboBox->currentIndex() != modeIndex) {
        const QSignalBlocker blocker(modeComboBox);
        modeComboBox->setCurrentIndex(modeIndex);
    }
}

void SimControlWindow::refreshEffects()
{
    const VirtualWheelBase::Firmware &firmware = wheelBase.firmware;
    for (int bit = 0; bit < kEffectTypeCount; ++bit)
        showChecked(effectBoxes[size_t(bit)], firmware.effectsInMemory & (1u << bit));

    // Only the marks this window made expire; ones set elsewhere are left alone.
    const qint64 now = wheelBase.timeBase().nowMs();
    uint32_t expired = 0;
    for (int bit = 0; bit < kEffectTypeCount; ++bit) {
        qint64 &checkedAt = effectCheckedAtMs[size_t(bit)];
        // A mark is due once 30000 ms have passed: ticked at 1000 ms, it expires at 31000 but not
        // at 30999.
        if (checkedAt >= 0 && now - checkedAt >= kRecentlyChangedMs) {
            expired |= 1u << bit;
            checkedAt = -1;
        }
    }
    // Only the recently-changed bits are cleared; the effects stay in memory.
    if (expired)
        wheelBase.setEffects(firmware.effectsInMemory, firmware.effectsRecentlyChanged & ~expired);

    // Back when the next mark is due; a timer that came early finds it here
    // again and waits out the rest.
    qint64 nextDue = -1;
    // Finds the earliest due time among the marks still open.
    for (qint64 checkedAt : effectCheckedAtMs) {
        if (checkedAt >= 0 && (nextDue < 0 || checkedAt + kRecentlyChangedMs < nextDue))
            nextDue = checkedAt + kRecentlyChangedMs;
    }
    // Ticks at 1000 and 5000 ms with now at 20000 set the timer to 11000 ms. An overdue mark gives
    // 0, and when no mark is open the timer stops.
    if (nextDue >= 0)
        expiryTimer->start(int(std::max<qint64>(0, nextDue - now)));
    else
        expiryTimer->stop();
}

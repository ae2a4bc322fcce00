/*
 * Drives the analog axis dialog through the main window of a WindowFixture whose simulated wheel
 * base starts with a user-set brake axis. Each test checks both the widgets and the reports the
 * virtual wheel base receives. Each test gets a fresh fixture from init() and opens the dialog
 * with openDialog(). It clears the recorded reports just before the step under test, then compares
 * command codes with codesSent() and analog blocks byte for byte with blockSent() and sameBytes().
 * The dialog is deleted on close, so tests call settle() before checking that the window's dialog
 * pointer is gone.
 */
#include "analogconfigdialog.h"
#include "commands.h"
#include "simcontrolwindow.h"
#include "toolpaths.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <vector>

namespace {
// Index of the brake in AnalogSettings::axes. The dialog's widgets for it carry the "brake"
// prefix, and the demo's slider for it is "axisSlider2".
constexpr int kBrake = 2;

// Collects the command codes of every report received since the last clearReceivedReports(), in
// arrival order, so a whole sequence can be checked with one QCOMPARE.
std::vector<int> codesSent(const WindowFixture &f)
{
    std::vector<int> codes;
    for (const auto &report : f.sim.wheelBase.receivedReports())
        codes.push_back(report.code());
    return codes;
}

// The analog block a set report carried.
AnalogSettings blockSent(const VirtualWheelBase::ReceivedReport &report)
{
    AnalogSettings block;
    // The block starts after the five header bytes of the set report. It is copied raw, so
    // AnalogSettings must have the same layout as the payload.
    std::memcpy(&block, report.bytes.data() + 5, sizeof block);
    return block;
}

bool sameBytes(const AnalogSettings &a, const AnalogSettings &b)
{
    // Compares every byte of the objects, so two blocks match only if each pin, invert flag and
    // limit agrees.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

AnalogConfigDialog *openDialog(WindowFixture &f)
{
    // Presses the main window's configure button and takes whatever the window's analogDialog now
    // points to. The result is null when no dialog opened, as when raw mode could not be set. Only
    // a dialog that opened is snapshotted.
    f.find<QPushButton>("configureanalogspushbutton")->click();
    auto *dialog = qobject_cast<AnalogConfigDialog *>(f.window->analogDialog.data());
    if (dialog)
        snapshot(dialog, QStringLiteral("analogdialog"));
    return dialog;
}

template <typename Widget> Widget *child(QWidget *dialog, const char *name)
{
    // Looks the widget up by object name and aborts the whole run with qFatal if it is absent, so
    // a renamed widget fails at once instead of being dereferenced as null.
    auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QString text(QWidget *dialog, const char *label)
{
    return child<QLabel>(dialog, label)->text();
}

void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    // Clicks a standard button of the dialog's "buttonBox", taking the same clicked path as a
    // user.
    child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
}

// Lets a closed delete-on-close dialog go.
void settle()
{
    // Delivers only deferred-delete events, for all objects. This is what destroys a closed dialog
    // without running the full event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool analogDialogShown()
{
    // Scans every top-level widget rather than the window's pointer, so it also catches a dialog
    // still visible after the window has dropped it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<AnalogConfigDialog *>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

// The brake as the user left it: routed, inverted, its own range.
const AnalogAxisEntry kUserBrake{1, 1, 3000, 60000};
} // namespace

// The analog axis dialog on the virtual wheel base, opened from the main
// window, with the demo's pedals.
class AnalogDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsRawValuesWhileOpen();
    void editsAndWhatTheySend();
    void okSendsSettingsNotChangedOnlyWithoutNetChange_data();
    void okSendsSettingsNotChangedOnlyWithoutNetChange();
    void cancelRestoresTheSettingsOfTheStart();
    void closingWithoutButtonsIsCancel_data();
    void closingWithoutButtonsIsCancel();
    void closingKeepsUnsavedSettingsUnsaved_data();
    void closingKeepsUnsavedSettingsUnsaved();
    void closesWhenTheDeviceStopsBeingOperational_data();
    void closesWhenTheDeviceStopsBeingOperational();
    void nothingShownWhenRawModeFails();
    void learnRangeCalibratesAPedal();
    void exportAndImport();

private:
    // Rebuilt for each test by init(), so no device or window state carries over between tests.
    std::unique_ptr<WindowFixture> fixture;
};

void AnalogDialogTest::initTestCase()
{
    // Qt's test mode points QStandardPaths at test locations, so anything the tool stores during
    // the run stays out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void AnalogDialogTest::init()
{
    // Resets first, so the old fixture and its simulated device are destroyed before the new one
    // is built.
    fixture.reset();
    fixture = std::make_unique<WindowFixture>();
    // Written into the device's working settings before startUp(), so the window reads this brake
    // when it connects. cancelRestoresTheSettingsOfTheStart confirms that min 3000 arrives.
    fixture->sim.wheelBase.settings.working.analog.axes[kBrake] = kUserBrake;
    fixture->startUp();
}

void AnalogDialogTest::showsRawValuesWhileOpen()
{
    WindowFixture &f = *fixture;
    // A second window on the same virtual wheel base; moving its slider changes the raw brake
    // input the device reports.
    SimControlWindow demo(f.sim.wheelBase);
    auto *brakePedal = child<QSlider>(&demo, "axisSlider2");
    // Cleared so that only what opening the dialog sends is counted.
    f.sim.wheelBase.clearReceivedReports();

    AnalogConfigDialog *dialog = openDialog(f);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString("Analog axis configuration"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    // Opening sends exactly one report, the switch to raw analog values, and the device is then in
    // raw mode.
    QCOMPARE(codesSent(f), std::vector<int>{Command::SetRawAnalogMode});
    QVERIFY(f.sim.wheelBase.analogRawMode);
    // A second press brings the open dialog forward rather than a second one.
    f.find<QPushButton>("configureanalogspushbutton")->click();
    // The same dialog comes forward, and the count stays at one, so the raw-mode request is not
    // repeated.
    QCOMPARE(f.window->analogDialog.data(), dialog);
    QCOMPARE(codesSent(f).size(), size_t(1));

    // Pin 1 from kUserBrake shows as the combo's entry for that pin; min, max and invert come from
    // the same entry.
    QCOMPARE(child<QComboBox>(dialog, "brakecombobox")->currentText(),
             QString("X11 upper 1 (brake)"));
    QCOMPARE(child<QSpinBox>(dialog, "brakeminspinbox")->value(), 3000);
    QCOMPARE(child<QSpinBox>(dialog, "brakemaxspinbox")->value(), 60000);
    QVERIFY(child<QCheckBox>(dialog, "brakeinvertcheckbox")->isChecked());

    // wheelFrame() lets the window take the next input report, and updateUI() is called by hand so
    // the labels show it without waiting for the dialog's own refresh.
    brakePedal->setValue(7);
    f.wheelFrame();
    dialog->updateUI();
    // The raw value is shown zero-padded to five digits.
    QCOMPARE(text(dialog, "brakerawLabel"), QString("00007"));
    QCOMPARE(text(dialog, "brakecalibratedLabel"), QString("65535")); // below min, inverted
    QCOMPARE(child<QProgressBar>(dialog, "brakepositionprogressBar")->value(), 65535);

    child<QCheckBox>(dialog, "brakeinvertcheckbox")->click();
    brakePedal->setValue(40000);
    f.wheelFrame();
    dialog->updateUI();
    QCOMPARE(text(dialog, "brakerawLabel"), QString("40000"));
    // Invert is now off, with min 3000 and max 60000. So 40000 maps to (40000 − 3000) × 65535 /
    // (60000 − 3000) = 42540.05, shown as 42540.
    QCOMPARE(text(dialog, "brakecalibratedLabel"), QString("42540"));
    QCOMPARE(child<QProgressBar>(dialog, "brakepositionprogressBar")->value(), 42540);
}

void AnalogDialogTest::editsAndWhatTheySend()
{
    WindowFixture &f = *fixture;
    AnalogConfigDialog *dialog = openDialog(f);
    // Cleared after opening, so the raw-mode request is not in the counts below.
    f.sim.wheelBase.clearReceivedReports();

    // Routing goes to the device at once.
    child<QComboBox>(dialog, "brakecombobox")->setCurrentIndex(3);
    // A single SetAnalogSettings goes out. The block sent and the device's working copy both carry
    // pin 3.
    QCOMPARE(codesSent(f), std::vector<int>{Command::SetAnalogSettings});
    QCOMPARE(int(blockSent(f.sim.wheelBase.receivedReports()[0]).axes[kBrake].pin), 3);
    QCOMPARE(int(f.sim.wheelBase.settings.working.analog.axes[kBrake].pin), 3);

    // The calibration only changes the tool's copy until OK.
    f.sim.wheelBase.clearReceivedReports();
    child<QSpinBox>(dialog, "brakeminspinbox")->setValue(2000);
    child<QSpinBox>(dialog, "brakemaxspinbox")->setValue(50000);
    child<QCheckBox>(dialog, "brakeinvertcheckbox")->click();
    // None of these three edits reaches the device; only f.data.analogSettings, the tool's copy,
    // changes. The invert click turns kUserBrake's 1 into 0.
    QVERIFY(codesSent(f).empty());
    const AnalogAxisEntry &brake = f.data.analogSettings.axes[kBrake];
    QCOMPARE(int(brake.min), 2000);
    QCOMPARE(int(brake.max), 50000);
    QCOMPARE(int(brake.invert), 0);

    // Reset sends the axis's defaults at once.
    child<QPushButton>(dialog, "resetBrakepushButton")->click();
    QCOMPARE(codesSent(f), std::vector<int>{Command::SetAnalogSettings});
    const AnalogAxisEntry sent = blockSent(f.sim.wheelBase.receivedReports()[0]).axes[kBrake];
    // The defaults are pin 0, not inverted, and limits 100 in from each end of 0..65535. The combo
    // and spin boxes are refreshed to match.
    QCOMPARE(int(sent.pin), 0);
    QCOMPARE(int(sent.invert), 0);
    QCOMPARE(int(sent.min), 100);
    QCOMPARE(int(sent.max), 65435);
    QCOMPARE(child<QComboBox>(dialog, "brakecombobox")->currentIndex(), 0);
    QCOMPARE(child<QSpinBox>(dialog, "brakemaxspinbox")->value(), 65435);
}

void AnalogDialogTest::okSendsSettingsNotChangedOnlyWithoutNetChange_data()
{
    // One row edits Z's min and input and then sets both back; the other leaves them changed. Only
    // the first expects SetSettingsNotChanged, after the block and the return to calibrated mode.
    QTest::addColumn<bool>("editedBack");
    QTest::addColumn<std::vector<int>>("codes");
    QTest::newRow("edited and edited back")
        << true
        << std::vector<int>{Command::SetAnalogSettings, Command::SetCalibratedAnalogMode,
                            Command::SetSettingsNotChanged};
    QTest::newRow("changed") << false
                             << std::vector<int>{Command::SetAnalogSettings,
                                                 Command::SetCalibratedAnalogMode};
}

void AnalogDialogTest::okSendsSettingsNotChangedOnlyWithoutNetChange()
{
    QFETCH(bool, editedBack);
    QFETCH(std::vector<int>, codes);
    WindowFixture &f = *fixture;
    AnalogConfigDialog *dialog = openDialog(f);
    auto *min = child<QSpinBox>(dialog, "zminspinbox");
    const int before = min->value();
    min->setValue(1234);
    auto *input = child<QComboBox>(dialog, "zcomboBox");
    input->setCurrentIndex(11);
    if (editedBack) {
        min->setValue(before);
        // The row's expected SetSettingsNotChanged holds only if index 0 is Z's starting input, so
        // this undoes the routing as well as the min.
        input->setCurrentIndex(0);
    }
    // Taken after the edits, so it is what OK must send whichever row runs.
    const AnalogSettings expected = f.data.analogSettings;
    f.sim.wheelBase.clearReceivedReports();

    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(codesSent(f), codes);
    // The first report must carry that snapshot, and raw mode must be off. After settle(), the
    // dialog is gone.
    QVERIFY(sameBytes(blockSent(f.sim.wheelBase.receivedReports()[0]), expected));
    QVERIFY(!f.sim.wheelBase.analogRawMode);
    settle();
    QVERIFY(!f.window->analogDialog);
}

void AnalogDialogTest::cancelRestoresTheSettingsOfTheStart()
{
    WindowFixture &f = *fixture;
    const AnalogSettings original = f.data.analogSettings;
    QCOMPARE(int(original.axes[kBrake].min), 3000);
    AnalogConfigDialog *dialog = openDialog(f);
    child<QPushButton>(dialog, "resetBrakepushButton")->click();
    child<QComboBox>(dialog, "hatcomboBox")->setCurrentIndex(13);
    child<QSpinBox>(dialog, "ruddermaxspinbox")->setValue(7);
    f.sim.wheelBase.clearReceivedReports();

    press(dialog, QDialogButtonBox::Cancel);
    // Cancel orders the codes differently from OK: the start block first, then the not-changed
    // flag, then calibrated mode.
    QCOMPARE(codesSent(f),
             (std::vector<int>{Command::SetAnalogSettings, Command::SetSettingsNotChanged,
                               Command::SetCalibratedAnalogMode}));
    // The start block is back in three places: the report sent, the tool's copy and the device's
    // working settings. This undoes the reset, the hat routing and the rudder max together.
    QVERIFY(sameBytes(blockSent(f.sim.wheelBase.receivedReports()[0]), original));
    QVERIFY(sameBytes(f.data.analogSettings, original));
    QVERIFY(sameBytes(f.sim.wheelBase.settings.working.analog, original));
    QVERIFY(!f.sim.wheelBase.analogRawMode);
    settle();
    QVERIFY(!f.window->analogDialog);
}

void AnalogDialogTest::closingWithoutButtonsIsCancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("title bar") << false;
    QTest::newRow("Escape") << true;
}

void AnalogDialogTest::closingWithoutButtonsIsCancel()
{
    QFETCH(bool, escape);
    WindowFixture &f = *fixture;
    const AnalogSettings original = f.data.analogSettings;
    AnalogConfigDialog *dialog = openDialog(f);
    child<QSpinBox>(dialog, "brakeminspinbox")->setValue(9);
    f.sim.wheelBase.clearReceivedReports();

    // Escape and the title-bar close both take the cancel path, so the codes and block must match
    // those of an explicit Cancel.
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    QCOMPARE(codesSent(f),
             (std::vector<int>{Command::SetAnalogSettings, Command::SetSettingsNotChanged,
                               Command::SetCalibratedAnalogMode}));
    QVERIFY(sameBytes(blockSent(f.sim.wheelBase.receivedReports()[0]), original));
    QVERIFY(!f.sim.wheelBase.analogRawMode);
    settle();
    QVERIFY(!f.window->analogDialog);
}

// Closing says "nothing changed" to the device only when that is true of
// all its settings, not just of the analog block the dialog restored.
void AnalogDialogTest::closingKeepsUnsavedSettingsUnsaved_data()
{
    QTest::addColumn<bool>("unsavedBefore");
    QTest::addColumn<bool>("savedWhileOpen");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel, an edit unsaved before") << true << false << false;
    QTest::newRow("OK unchanged, an edit unsaved before") << true << false << true;
    QTest::newRow("Cancel after a save while open") << false << true << false;
}

void AnalogDialogTest::closingKeepsUnsavedSettingsUnsaved()
{
    QFETCH(bool, unsavedBefore);
    QFETCH(bool, savedWhileOpen);
    QFETCH(bool, ok);
    WindowFixture &f = *fixture;
    if (unsavedBefore) {
        // Changes a hardware setting and tells the device it changed. One pass of the window then
        // reads the status, so the tool knows of unsaved settings before the dialog opens.
        f.sim.wheelBase.settings.working.hardware.centeringSpringStrength += 1;
        f.sim.wheelBase.settings.noteChange();
        f.passes(1);
        QCOMPARE(int(f.link.deviceStatus.settingsUnsaved), 1);
    }
    AnalogConfigDialog *dialog = openDialog(f);
    if (savedWhileOpen) {
        // The save while open puts min 9 in flash. Cancel then restores 3000, so the working
        // settings no longer match flash.
        child<QSpinBox>(dialog, "brakeminspinbox")->setValue(9);
        f.find<QPushButton>("SaveToFlashButton")->click();
    }
    f.sim.wheelBase.clearReceivedReports();

    press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    // In every row the not-changed flag must stay unsent, and the device must still report unsaved
    // settings when the window polls again.
    QVERIFY(f.sim.wheelBase.receivedWithCode(Command::SetSettingsNotChanged).empty());
    QVERIFY(f.sim.wheelBase.settings.unsaved());
    f.window->flash_delay_elapsed(); // a save holds the status requests off
    f.passes(1);
    QCOMPARE(int(f.link.deviceStatus.settingsUnsaved), 1);
}

void AnalogDialogTest::closesWhenTheDeviceStopsBeingOperational_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("E-stop pressed") << false;
    QTest::newRow("unplugged") << true;
}

void AnalogDialogTest::closesWhenTheDeviceStopsBeingOperational()
{
    QFETCH(bool, unplug);
    WindowFixture &f = *fixture;
    const AnalogSettings original = f.data.analogSettings;
    AnalogConfigDialog *dialog = openDialog(f);
    // An unsaved edit, so that closing has something to restore.
    child<QSpinBox>(dialog, "brakeminspinbox")->setValue(9);
    if (unplug)
        f.sim.wheelBase.unplug();
    else
        f.sim.wheelBase.pressEstop(true);

    // One pass lets the window see the E-stop or the lost device and close the dialog; settle()
    // then deletes it.
    f.passes(1);
    settle();
    QVERIFY(!f.window->analogDialog);
    QVERIFY(!analogDialogShown());
    if (!unplug) {
        // Still reachable: it is told to report calibrated values again.
        QVERIFY(!f.sim.wheelBase.analogRawMode);
        // The brake edit is undone on the device, too.
        QVERIFY(sameBytes(f.sim.wheelBase.settings.working.analog, original));
    }
}

void AnalogDialogTest::nothingShownWhenRawModeFails()
{
    WindowFixture &f = *fixture;
    // Every SetRawAnalogMode write fails, so opening gives up. There is no dialog, the link is
    // dropped, and the device records no report.
    f.sim.wheelBase.failWritesOfCode(Command::SetRawAnalogMode);
    f.sim.wheelBase.clearReceivedReports();
    QVERIFY(!openDialog(f));
    QVERIFY(!analogDialogShown());
    QVERIFY(!f.link.connected);
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
}

// Tick the box, press the pedal through its travel, untick: the range is the
// travel less the dead zones, and once OK is pressed the device reports
// what the dialog showed.
void AnalogDialogTest::learnRangeCalibratesAPedal()
{
    WindowFixture &f = *fixture;
    SimControlWindow demo(f.sim.wheelBase);
    auto *brakePedal = child<QSlider>(&demo, "axisSlider2");
    AnalogConfigDialog *dialog = openDialog(f);
    // kUserBrake starts inverted; this click clears invert, so calibrated values rise from min.
    child<QCheckBox>(dialog, "brakeinvertcheckbox")->click();
    auto *learn = child<QCheckBox>(dialog, "brakelearncheckbox");
    learn->click();
    f.sim.wheelBase.clearReceivedReports();
    // The report the window read before the dialog opened is a calibrated
    // one (65535 for this pedal at rest): it is no part of the travel.
    QCOMPARE(int(f.link.wheelInput.axes[kBrake]), 65535);
    dialog->updateUI();
    // The travel sets the limits now, not the keyboard.
    QVERIFY(!child<QSpinBox>(dialog, "brakeminspinbox")->isEnabled());
    QVERIFY(!child<QSpinBox>(dialog, "brakemaxspinbox")->isEnabled());

    // The travel reaches 3000 and 61000 at its ends, and the learned limits 3100 and 60900 lie 100
    // in from each. With these limits, the last raw value 20000 maps to (20000 − 3100) × 65535 /
    // 57800 = 19161.5, shown as 19161.
    for (int raw : {30000, 3000, 45000, 61000, 20000}) {
        brakePedal->setValue(raw);
        f.wheelFrame();
        dialog->updateUI();
    }
    QCOMPARE(child<QSpinBox>(dialog, "brakeminspinbox")->value(), 3100);
    QCOMPARE(child<QSpinBox>(dialog, "brakemaxspinbox")->value(), 60900);
    QCOMPARE(text(dialog, "brakecalibratedLabel"), QString("19161"));
    // Learning only fills the dialog; no report goes out.
    QVERIFY(codesSent(f).empty());

    // Unticked, the range stays where the travel put it.
    learn->click();
    // 65000 is past the learned max of 60900, so the calibrated value clamps at 65535.
    brakePedal->setValue(65000);
    f.wheelFrame();
    dialog->updateUI();
    QCOMPARE(child<QSpinBox>(dialog, "brakeminspinbox")->value(), 3100);
    QCOMPARE(child<QSpinBox>(dialog, "brakemaxspinbox")->value(), 60900);
    QCOMPARE(text(dialog, "brakecalibratedLabel"), QString("65535"));
    QVERIFY(child<QSpinBox>(dialog, "brakeminspinbox")->isEnabled());
    QVERIFY(child<QSpinBox>(dialog, "brakemaxspinbox")->isEnabled());

    // Routing to another input forgets what was learned from this one.
    learn->click();
    // The brake is already on index 1, so this selects nothing new and learning stays on. Index 3
    // is a real change and unticks it.
    child<QComboBox>(dialog, "brakecombobox")->setCurrentIndex(1);
    QVERIFY(learn->isChecked());
    child<QComboBox>(dialog, "brakecombobox")->setCurrentIndex(3);
    QVERIFY(!learn->isChecked());
    child<QComboBox>(dialog, "brakecombobox")->setCurrentIndex(1);

    // Back on pin 1 before OK, which writes the entry with pin 1, not inverted, and limits 3100 to
    // 60900.
    press(dialog, QDialogButtonBox::Ok);
    const AnalogAxisEntry learned{1, 0, 3100, 60900};
    QVERIFY(std::memcmp(&f.sim.wheelBase.settings.working.analog.axes[kBrake], &learned,
                        sizeof learned) == 0);

    // The device calibrates the way the dialog showed: the overview follows.
    brakePedal->setValue(31000);
    f.wheelFrame();
    // The device applies the same mapping: (31000 − 3100) × 65535 / 57800 = 31633.7, and the main
    // window's bar and label show 31633.
    QCOMPARE(f.find<QProgressBar>("BrakeProgressBar")->value(), 31633);
    QCOMPARE(f.find<QLabel>("BrakeLabel")->text(), QString("31633"));

    // Saved, it is in the device's flash.
    f.find<QPushButton>("SaveToFlashButton")->click();
    // Only after the save does the flash copy hold the learned entry.
    QVERIFY(std::memcmp(&f.sim.wheelBase.settings.flash.analog.axes[kBrake], &learned,
                        sizeof learned) == 0);
}

void AnalogDialogTest::exportAndImport()
{
    WindowFixture &f = *fixture;
    const AnalogSettings original = f.data.analogSettings;
    // The first time it offers the documents folder, or the home folder for a
    // user without one: never the current folder.
    QTemporaryDir home;
    // HOME is pointed at an empty temporary folder, so the default path depends only on whether it
    // holds Documents. The real HOME is put back once both defaults are checked.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Without a Documents folder, the default is the home folder itself.
    QCOMPARE(openDialog(f)->settingsFilePath, home.path() + "/analogsettings.ini");
    // Closed and deleted, so the next openDialog() builds a fresh dialog that looks for the folder
    // again.
    f.window->analogDialog->close();
    settle();
    QVERIFY(QDir(home.path()).mkdir("Documents"));
    AnalogConfigDialog *dialog = openDialog(f);
    QCOMPARE(dialog->settingsFilePath, home.path() + "/Documents/analogsettings.ini");
    qputenv("HOME", realHome);

    QTemporaryDir dir;
    QString chosen = dir.filePath("analogsettings.ini");
    QList<bool> asked;
    // Replaces the file chooser. It records whether each call is an export and returns whatever
    // chosen holds at that moment, since it captures by reference. Later assignments to chosen
    // therefore steer the next load or save.
    dialog->chooseSettingsFile = [&](bool exporting) {
        asked << exporting;
        return chosen;
    };
    auto *result = child<QLabel>(dialog, "exportimportsuccessLabel");
    auto *notification = dialog->findChild<QTimer *>("notificationTimer");
    QVERIFY(result->text().isEmpty());
    // The result label starts empty and blue.
    QCOMPARE(result->styleSheet(), QString("QLabel {color: blue}"));

    child<QPushButton>(dialog, "savetofilepushButton")->click();
    QCOMPARE(asked, QList<bool>{true});
    QCOMPARE(result->text(), QString("Exported to analogsettings.ini"));
    QVERIFY(notification->isActive());
    // The success message stays for a 5000 ms notification timer, and the chosen path becomes the
    // dialog's settingsFilePath.
    QCOMPARE(notification->interval(), 5000);
    QCOMPARE(dialog->settingsFilePath, chosen);

    // Change things, then bring the file back.
    child<QComboBox>(dialog, "brakecombobox")->setCurrentIndex(5);
    child<QSpinBox>(dialog, "brakeminspinbox")->setValue(1);
    child<QCheckBox>(dialog, "zlearncheckbox")->click();
    f.sim.wheelBase.clearReceivedReports();
    child<QPushButton>(dialog, "loadfromfilepushButton")->click();
    QCOMPARE(asked, (QList<bool>{true, false}));
    QCOMPARE(result->text(), QString("Loaded from analogsettings.ini"));
    QVERIFY(sameBytes(f.data.analogSettings, original));
    // The import sends the loaded block once and refreshes the widgets, unticking learn on Z.
    QCOMPARE(codesSent(f), std::vector<int>{Command::SetAnalogSettings});
    QVERIFY(sameBytes(blockSent(f.sim.wheelBase.receivedReports()[0]), original));
    QCOMPARE(child<QComboBox>(dialog, "brakecombobox")->currentIndex(), 1);
    QCOMPARE(child<QSpinBox>(dialog, "brakeminspinbox")->value(), 3000);
    QVERIFY(!child<QCheckBox>(dialog, "zlearncheckbox")->isChecked());

    // Failures say so and change nothing.
    f.sim.wheelBase.clearReceivedReports();
    child<QSpinBox>(dialog, "brakeminspinbox")->setValue(1);
    const AnalogSettings edited = f.data.analogSettings;
    // A missing file leaves the tool's copy exactly as edited.
    chosen = dir.filePath("missing.ini");
    child<QPushButton>(dialog, "loadfromfilepushButton")->click();
    QCOMPARE(result->text(), QString("Failed to load missing.ini"));
    QVERIFY(sameBytes(f.data.analogSettings, edited));

    // A plain file named not-a-folder makes not-a-folder/pedals.ini impossible to create. The
    // export fails with a reason after the colon, and nothing goes to the device.
    QFile blocker(dir.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chosen = dir.filePath("not-a-folder/pedals.ini");
    child<QPushButton>(dialog, "savetofilepushButton")->click();
    QVERIFY2(result->text().startsWith("Failed to export pedals.ini: "),
             qPrintable(result->text()));
    QVERIFY(codesSent(f).empty());

    // The user changes their mind in the file dialog.
    chosen.clear();
    child<QPushButton>(dialog, "loadfromfilepushButton")->click();
    QVERIFY(result->text().startsWith("Failed to export pedals.ini: "));
    QCOMPARE(dialog->settingsFilePath, dir.filePath("not-a-folder/pedals.ini"));

    // Cancel still returns to the settings of the start.
    press(dialog, QDialogButtonBox::Cancel);
    // The device's working analog settings equal the block read at the start.
    QVERIFY(sameBytes(f.sim.wheelBase.settings.working.analog, original));
}

QTEST_MAIN(AnalogDialogTest)
#include "tst_analogdialog.moc"

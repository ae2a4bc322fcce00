#include "accessfix.h"
#include "actionscolumn.h"
#include "commands.h"
#include "eventlogwindow.h"
#include "liveview.h"
#include "toolpaths.h"
#include "toonewfirmwareprompt.h"
#include "wheelpicture.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Compared verbatim with the label's style sheet, so the exact spacing of this string matters.
QString red()
{
    return QStringLiteral("QLabel { color: red;}");
}

// The four areas that need a working device.
bool mainAreasEnabled(const WindowFixture &f)
{
    // True only when all four areas are enabled.
    return f.find<QWidget>("OverviewTab")->isEnabled() &&
           f.find<QWidget>("ProfilesTab")->isEnabled() &&
           f.find<QGroupBox>("hardwaresetupgroupBox")->isEnabled() &&
           f.find<QGroupBox>("advancedActionsGroupBox")->isEnabled();
}

// Not the negation of mainAreasEnabled: with some areas on and some off both return false, so each
// check demands the whole state.
bool mainAreasDisabled(const WindowFixture &f)
{
    return !f.find<QWidget>("OverviewTab")->isEnabled() &&
           !f.find<QWidget>("ProfilesTab")->isEnabled() &&
           !f.find<QGroupBox>("hardwaresetupgroupBox")->isEnabled() &&
           !f.find<QGroupBox>("advancedActionsGroupBox")->isEnabled();
}

} // namespace

// The main window on the virtual wheel base: start-up, the status loop, the
// wheel display and the event log.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Each slot builds its own fixture, so no state carries over from one test to the next.
    void startsWithoutDevice();
    void operatingModeLine_data();
    void operatingModeLine();
    void faultsAndEffects();
    void unplugAndReplug();
    void buttonsThatActAtOnceSaySo();
    void foundButNoPermission();
    void allowAccess_data();
    void allowAccess();
    void silentDeviceIsToldFromAnUnpluggedOne();
    void noStatusRequestWhileFlashBusy();
    void wheelAngle_data();
    void wheelAngle();
    void wheelPictureRepaintsFromATenthOfADegree_data();
    void wheelPictureRepaintsFromATenthOfADegree();
    void wheelPictureTurnsClockwise_data();
    void wheelPictureTurnsClockwise();
    void hiddenDisplayRestsWhileReadsGoOn();
    void buttonsAndAxes();
    void liveTabDrawsWhatTheWindowReads();
    void noWheelRequestOutsideOperation();
    void tooNewFirmwareClosesTheWindow();
    void oddDeviceValuesDoNotBreakTheWindow();
    void eventLogWindowAndVerbosity();
    void eventLogWindowKeysAndSaving();
};

void MainWindowTest::startsWithoutDevice()
{
    // Built with false, the fixture starts without a connected device, as the checks that follow
    // show.
    WindowFixture f(false);
    QVERIFY(mainAreasDisabled(f));
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));
    QCOMPARE(f.find<QLabel>("operationalLabel")->styleSheet(), red());
    // Firmware update stays available without a device.
    QVERIFY(f.find<QPushButton>("fwupdatepushButton")->isEnabled());
    QCOMPARE(f.labelText("conftoolversionLabel"), QString("0.9.2"));
    QCOMPARE(f.window->windowTitle(), QString("Quorvane Configuration Tool"));

    // A pass without a device keeps it that way and says what it knows.
    f.passes(1);
    QVERIFY(mainAreasDisabled(f));
    QCOMPARE(f.labelText("estopLabel"), QString("Unknown"));
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("???.?? °"));
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), QString("Unknown"));
    // Without a device the wheel timer does not run, so no input is read.
    QVERIFY(!f.timer("wheelTimer")->isActive());
}

void MainWindowTest::operatingModeLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");
    const QString green = "QLabel { color: green;}", orange = "QLabel { color: orange;}";
    QTest::newRow("operational") << 11 << "Operational" << green;
    // Mode 8 shows the drive update progress, set to 37 in the test before start-up.
    QTest::newRow("8 with progress") << 8 << "Autoupdating Kelva Firmware. 37%" << orange;
    // Mode 3 changes the text but keeps the green of a connected device.
    QTest::newRow("3 keeps the connected green") << 3 << "Successfully initialized drive." << green;
    // Modes 15 and 17 leave whatever the label held, here the "Operational" of start-up.
    QTest::newRow("15 leaves the label") << 15 << "Operational" << green;
    QTest::newRow("17 leaves the label") << 17 << "Operational" << green;
    QTest::newRow("1") << 1 << "Unknown operating mode!" << red();
    QTest::newRow("20") << 20 << "Unknown operating mode!" << red();
    QTest::newRow("22") << 22 << "Unknown operating mode!" << red();
    // A mode past the known ones falls back to the unknown text, as modes 1, 20 and 22 do.
    QTest::newRow("past the table") << 24 << "Unknown operating mode!" << red();
}

void MainWindowTest::operatingModeLine()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);

    WindowFixture f;
    f.sim.wheelBase.firmware.driveFwUpdateProgress = 37;
    f.startUp();
    // Every row starts from the operational display, which is what the rows for modes that leave
    // the label expect to see.
    QCOMPARE(f.labelText("operationalLabel"), QString("Operational"));
    f.sim.wheelBase.firmware.operatingMode = mode;
    f.passes(1);
    QCOMPARE(f.labelText("operationalLabel"), text);
    QCOMPARE(f.find<QLabel>("operationalLabel")->styleSheet(), styleSheet);
}

void MainWindowTest::faultsAndEffects()
{
    WindowFixture f;
    // Four fault bits at once; the expected label is the exact joined text the window builds from
    // them.
    f.sim.wheelBase.firmware.driveFaults = 0x02 | 0x40 | 0x80 | 0x400;
    // Two effect masks; the expected line shows two names, one in bold.
    f.sim.wheelBase.setEffects(0x801, 0x800);
    f.startUp();
    QCOMPARE(f.labelText("estopLabel"),
             QString("Overvoltage threshold [FOV] must be > 102% of HV BUS voltageOvervelocity! "));
    QCOMPARE(f.find<QLabel>("estopLabel")->styleSheet(), red());
    QCOMPARE(f.labelText("ffbeffectslabel"), QString(" Constantforce <b>Spring</b>"));

    // Pressing the E-stop replaces the fault text, and emptying the effects shows the empty-memory
    // text.
    f.sim.wheelBase.pressEstop(true);
    f.sim.wheelBase.setEffects(0, 0);
    f.passes(1);
    QCOMPARE(f.labelText("estopLabel"), QString("E-Stop is PRESSED."));
    QCOMPARE(f.labelText("ffbeffectslabel"), QString("(Effect memory is empty)"));
    QCOMPARE(f.labelText("qvhwversionlabel"), QString("Revision 2 (r005)"));
    QCOMPARE(f.labelText("kelvafwversionLabel"), QString("1180"));
}

void MainWindowTest::unplugAndReplug()
{
    WindowFixture f;
    f.startUp();
    QVERIFY(mainAreasEnabled(f));
    QCOMPARE(f.data.profileList.size(), size_t(4));
    QVERIFY(f.timer("wheelTimer")->isActive());

    // Called directly, so the save label shows its state without waiting for the blink timer.
    f.window->settingschangedblink();
    QVERIFY(f.labelText("savesettingslabel").contains("Settings up to date"));
    f.sim.wheelBase.unplug();
    f.passes(1);
    f.window->settingschangedblink();
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));
    QCOMPARE(f.find<QLabel>("operationalLabel")->styleSheet(), red());
    QVERIFY(mainAreasDisabled(f));
    // What is no longer known is greyed or gone.
    for (const char *fact :
         {"fwversionLabel", "kelvafwversionLabel", "qvhwversionlabel", "ffbeffectslabel"})
        QVERIFY2(!f.find<QLabel>(fact)->isEnabled(), fact);
    QCOMPARE(f.labelText("savesettingslabel"), QString());
    QCOMPARE(f.labelText("defaultProfileLabel"), QString());
    QVERIFY(f.find<QPushButton>("fwupdatepushButton")->isEnabled());
    // Unplugging drops the profile list, so a replug must read it again.
    QVERIFY(f.data.profileList.empty());
    QVERIFY(!f.timer("wheelTimer")->isActive());

    f.sim.wheelBase.replug();
    // The simulated device only enumerates after its delay, so the clock is moved past it before
    // the pass.
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    // Cleared so the counts below hold only this pass's commands.
    f.sim.wheelBase.clearReceivedReports();
    f.passes(1); // reopens, reads the profiles, back to calibrated analog values
    QVERIFY(f.link.connected);
    QCOMPARE(f.data.profileList.size(), size_t(4));
    // Eight profile data requests for four profiles on this pass; analog mode goes back to
    // calibrated once.
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestProfileData).size(), size_t(8));
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::SetCalibratedAnalogMode).size(), size_t(1));

    f.sim.wheelBase.clearReceivedReports();
    // The next pass reads everything again: another eight profile requests plus the hardware and
    // analog settings once each.
    f.passes(1); // and then everything afresh
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestProfileData).size(), size_t(8));
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestHardwareSettings).size(), size_t(1));
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestAnalogSettings).size(), size_t(1));
    QVERIFY(mainAreasEnabled(f));
    QCOMPARE(f.labelText("operationalLabel"), QString("Operational"));
    QVERIFY(f.timer("wheelTimer")->isActive());
    // The full reload is done, so the request flag is cleared.
    QVERIFY(!f.link.reloadAllRequested);
    QVERIFY(f.find<QLabel>("fwversionLabel")->isEnabled());
    QCOMPARE(f.labelText("defaultProfileLabel"), QString("This is the default profile."));
}

// "Reset FFB device state" and "Restart everything from scratch" change
// nothing else on screen: the status bar says what they did.
void MainWindowTest::buttonsThatActAtOnceSaySo()
{
    WindowFixture f;
    f.startUp();
    f.sim.wheelBase.clearReceivedReports();
    // The reset sends exactly one command and says so in the status bar.
    f.find<QPushButton>("resetFFBpushbutton")->click();
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::ResetFfbState).size(), size_t(1));
    QCOMPARE(f.window->statusBar()->currentMessage(),
             QString("Force feedback reset: the effects the game had created are gone."));

    // Restart reconnects; the status bar message is the only visible sign.
    f.find<QPushButton>("RestartEverythingFromScratchButton")->click();
    QVERIFY(f.link.connected);
    QCOMPARE(f.window->statusBar()->currentMessage(),
             QString("Restarted: reconnected to the Quorvane; its profiles and settings are read "
                     "afresh."));
    snapshot(f.window.get(), "restarted");
}

void MainWindowTest::foundButNoPermission()
{
    WindowFixture f;
    // Denied access only affects later opens; the connection open already stays.
    f.sim.wheelBase.setAccessDenied(true);
    f.passes(1); // the open connection is not affected
    QVERIFY(f.link.connected);

    f.sim.wheelBase.unplug();
    f.passes(1);
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));

    // Plugged in again, still without permission: found, not opened, and why.
    f.sim.wheelBase.replug();
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.passes(1);
    QVERIFY(!f.link.connected);
    QVERIFY(mainAreasDisabled(f));
    QCOMPARE(f.labelText("operationalLabel"),
             QString("Wheel base found but it cannot be opened (no permission): \"Allow "
                     "access...\" installs the udev rule 60-quorvane-config.rules."));
    QCOMPARE(f.find<QLabel>("operationalLabel")->styleSheet(), red());

    // The rule in place and the wheel base replugged: it connects.
    f.sim.wheelBase.setAccessDenied(false);
    // With access back, two passes bring the window to operational.
    f.passes(2);
    QVERIFY(mainAreasEnabled(f));
    QCOMPARE(f.labelText("operationalLabel"), QString("Operational"));

    // A window opened after a start-up that could not open the device says why at once.
    f.sim.wheelBase.setAccessDenied(true);
    // The failed open happens outside any window, so the new window below must show the reason as
    // soon as it is built, before any pass.
    QVERIFY(!f.link.openDevice());
    MW second(f.sim.session);
    QVERIFY(second.findChild<QLabel *>("operationalLabel")
                ->text()
                .startsWith("Wheel base found but it cannot be opened"));
}

void MainWindowTest::allowAccess_data()
{
    // What the stand-in for pkexec does: its exit code (none: there is no
    // pkexec) and what it says on its error output.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("why"); // the start of the message; none: it connects
    // An empty reason means the install succeeds and the window connects with no dialog.
    QTest::newRow("authorised") << 0 << ""
                                << "";
    QTest::newRow("dialog dismissed")
        << 126 << "Error executing command as another user: Request dismissed"
        << "The authorisation was cancelled. (Error executing command as another user: Request "
           "dismissed)";
    QTest::newRow("not authorised")
        << 127 << "Error executing command as another user: Not authorized"
        << "The authorisation was refused, or no authorisation dialog could be shown.";
    QTest::newRow("copy failed") << 1 << "cp: cannot create regular file: Read-only file system"
                                 << "Installing the udev rule failed. (cp: cannot create regular "
                                    "file: Read-only file system)";
    QTest::newRow("no pkexec") << -1 << ""
                               << "pkexec, which asks for the administrator's password, is not "
                                  "installed.";
}

// "Allow access..." where the wheel base is found but cannot be opened: the
// shipped rule goes in through pkexec and the window reconnects; where that
// cannot be done, the two commands to run instead are shown.
void MainWindowTest::allowAccess()
{
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, why);

    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // PATH is restored whenever the test function returns, including an early return from a failed
    // check.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    if (exitCode >= 0) {
        QFile pkexec(bin.filePath("pkexec"));
        QVERIFY(pkexec.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line into the arguments file, prints the
        // row's text on its error output and exits with the row's code.
        pkexec.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\necho '%2' >&2\nexit %3\n")
                         .arg(bin.filePath("arguments"), said)
                         .arg(exitCode)
                         .toUtf8());
        pkexec.close();
        // Without the owner execute bit the script could not be run from PATH.
        QVERIFY(pkexec.setPermissions(pkexec.permissions() | QFile::ExeOwner));
        // Put before the existing PATH so this pkexec is found first.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    } else {
        // PATH holds only the empty folder, so no pkexec can be found.
        qputenv("PATH", QFile::encodeName(bin.path()));
    }

    WindowFixture f;
    f.startUp();
    auto *allow = f.find<QPushButton>("allowaccesspushButton");
    // While connected the button is hidden.
    QVERIFY(allow->isHidden());
    f.sim.wheelBase.setAccessDenied(true);
    f.sim.wheelBase.unplug();
    f.passes(1);
    // A device that is not there at all is not a permission matter, so the button stays hidden.
    QVERIFY(allow->isHidden()); // not there at all is no matter of permission
    f.sim.wheelBase.replug();
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.passes(1);
    // Found but denied: now the button is offered.
    QVERIFY(!allow->isHidden());
    QCOMPARE(allow->text(), QString("Allow access..."));
    snapshot(f.window.get(), "allowaccess-offered");

    // The rule takes effect as udev reloads it; the button's own pass connects.
    if (why.isEmpty())
        f.sim.wheelBase.setAccessDenied(false);
    QStringList messages;
    QTimer answer;
    // Polls every 20 ms for a visible commands dialog; each one found is grabbed, its reason and
    // commands are kept as one text, and it is rejected.
    connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<AccessCommandsDialog *>(widget); box && box->isVisible()) {
                snapshot(box, QString("allowaccess-%1").arg(QTest::currentDataTag()));
                messages << box->findChild<QLabel *>("accessreasonlabel")->text() + '\n' +
                                box->findChild<QPlainTextEdit *>("accesscommandstextEdit")
                                    ->toPlainText();
                box->reject();
            }
        }
    });
    answer.start(20);
    allow->click();
    // Waits up to 20 s for the button to come back with either a connection or a captured dialog.
    QTRY_VERIFY_WITH_TIMEOUT(allow->isEnabled() && (f.link.connected || !messages.isEmpty()),
                             20000);

    // The rule is taken from the share folder next to the application's own folder and must exist
    // there.
    const QString rule = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         "/../share/quorvane-config/60-quorvane-config.rules");
    QVERIFY(QFileInfo(rule).isFile());
    QFile arguments(bin.filePath("arguments"));
    if (exitCode >= 0) {
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QString script =
            "cp -- \"$1\" /etc/udev/rules.d/60-quorvane-config.rules && udevadm control "
            "--reload-rules && udevadm trigger --subsystem-match=hidraw --action=change";
        // pkexec runs /bin/sh -c with the script; "sh" becomes $0 and the rule path $1, which is
        // what cp copies.
        QCOMPARE(QString::fromUtf8(arguments.readAll()).split('\n', Qt::SkipEmptyParts),
                 QStringList({"/bin/sh", "-c", script, "sh", rule}));
    }
    // On success no dialog was shown, the window connected and the button is hidden again.
    if (why.isEmpty()) {
        QCOMPARE(messages, QStringList());
        QVERIFY(f.link.connected);
        QVERIFY(mainAreasEnabled(f));
        QVERIFY(allow->isHidden());
        return;
    }
    // Exactly one dialog, starting with the row's reason and ending with the two sudo commands to
    // run by hand.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(why), qPrintable(messages[0]));
    QVERIFY2(messages[0].endsWith("\nsudo cp " + rule +
                                  " /etc/udev/rules.d/60-quorvane-config.rules\n"
                                  "sudo udevadm control --reload-rules && sudo udevadm trigger "
                                  "--subsystem-match=hidraw --action=change"),
             qPrintable(messages[0]));
    // After a failure the window stays disconnected and keeps offering the button.
    QVERIFY(!f.link.connected);
    QVERIFY(!allow->isHidden());
}

// A device that still opens but stops answering is as gone as an unplugged
// one: the window must not go on showing it operational.
// A wheel base that opens but does not answer shows the disconnected
// display, but says what it is: unplugging it would not help.
void MainWindowTest::silentDeviceIsToldFromAnUnpluggedOne()
{
    WindowFixture f;
    f.startUp();
    QCOMPARE(f.labelText("operationalLabel"), QString("Operational"));

    // The device stays plugged but gives no answers.
    f.sim.wheelBase.setAnswering(false);
    // Four passes in a row must each show the same not-answering display, so it does not drift
    // back to connected or to unknown.
    for (int pass = 0; pass < 4; ++pass) {
        f.passes(1);
        QVERIFY(!f.link.connected);
        QCOMPARE(f.labelText("operationalLabel"),
                 QString("Wheel base connected but not answering: turn it off and on again. If "
                         "this keeps happening, save a support report (Diagnose)."));
        QCOMPARE(f.find<QLabel>("operationalLabel")->styleSheet(), red());
        QCOMPARE(f.labelText("estopLabel"), QString("Unknown"));
        QCOMPARE(f.labelText("WheelDegreesLabel"), QString("???.?? °"));
        QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), QString("Unknown"));
        QVERIFY(mainAreasDisabled(f));
        QVERIFY(f.find<QPushButton>("fwupdatepushButton")->isEnabled());
        QVERIFY(!f.timer("wheelTimer")->isActive());
    }

    // Pulled out meanwhile: that is a disconnection.
    f.sim.wheelBase.unplug();
    f.passes(1);
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));
    f.sim.wheelBase.replug();
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);

    f.sim.wheelBase.setAnswering(true);
    f.sim.wheelBase.clearReceivedReports();
    // Sixteen profile data requests are eight on each of the two passes, as on a replug.
    f.passes(2); // reconnects, then reads everything afresh
    QVERIFY(f.link.connected);
    QCOMPARE(f.data.profileList.size(), size_t(4));
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestProfileData).size(), size_t(16));
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestHardwareSettings).size(), size_t(1));
    QVERIFY(mainAreasEnabled(f));
    QCOMPARE(f.labelText("operationalLabel"), QString("Operational"));
    // The E-stop state and active profile are known again, not "Unknown".
    QCOMPARE(f.labelText("estopLabel"), QString("E-Stop is released."));
    QVERIFY(f.labelText("activeprofilestatusfieldlabel") != QString("Unknown"));
    QVERIFY(f.timer("wheelTimer")->isActive());
}

void MainWindowTest::noStatusRequestWhileFlashBusy()
{
    WindowFixture f;
    f.startUp();
    f.sim.wheelBase.clearReceivedReports();
    // While flash is busy three passes send nothing and the wheel timer is stopped.
    f.link.setFlashBusy(true);
    f.passes(3);
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    QVERIFY(!f.timer("wheelTimer")->isActive());

    // Ending the flash delay clears busy; the next pass sends one status request and restarts the
    // wheel timer.
    f.window->flash_delay_elapsed();
    QVERIFY(!f.link.flashBusy());
    f.passes(1);
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::RequestStatus).size(), size_t(1));
    QVERIFY(f.timer("wheelTimer")->isActive());
}

void MainWindowTest::wheelAngle_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("angle");
    // The active profile spans 900 degrees, so the ends of 0 to 65535 read minus and plus 450.
    QTest::newRow("full left") << 0 << "-450.00 °";
    QTest::newRow("full right") << 65535 << "450.00 °";
    // 32767 lies half a count left of the middle of 0 to 65535, so it reads just below zero.
    QTest::newRow("just left of centre") << 32767 << "-0.01 °";
}

void MainWindowTest::wheelAngle()
{
    QFETCH(int, position);
    QFETCH(QString, angle);
    WindowFixture f; // the active profile has a 900 degree range
    f.startUp();
    f.sim.wheelBase.inputs.wheelPosition = uint16_t(position);
    f.wheelFrame();
    QCOMPARE(f.labelText("WheelDegreesLabel"), angle);
    // The picture follows to within the step it repaints at.
    const float drawn = f.find<WheelPicture>("wheelLabel")->drawnAngle();
    // The picture may lag the label by less than its 0.1 degree repaint step.
    QVERIFY2(qAbs(drawn - angle.section(' ', 0, 0).toFloat()) < 0.1f, qPrintable(angle));
}

void MainWindowTest::wheelPictureRepaintsFromATenthOfADegree_data()
{
    QTest::addColumn<float>("to");
    QTest::addColumn<float>("drawn"); // the angle drawn after turning from 10 degrees
    // Turns under a tenth of a degree from 10 keep the drawn angle at 10; a tenth or more redraws
    // at the new angle.
    QTest::newRow("a twentieth") << 10.05f << 10.0f;
    QTest::newRow("just short of a tenth") << 9.91f << 10.0f;
    QTest::newRow("a tenth right") << 10.1f << 10.1f;
    QTest::newRow("a tenth left") << 9.9f << 9.9f;
    QTest::newRow("a turn") << -200.0f << -200.0f;
}

void MainWindowTest::wheelPictureRepaintsFromATenthOfADegree()
{
    QFETCH(float, to);
    QFETCH(float, drawn);
    WheelPicture picture;
    picture.resize(170, 170);
    picture.show();
    // Waits until the picture is on screen, so paint events are really delivered.
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    picture.showAngle(10.0f);
    // The first angle is painted before the filter is installed, so that paint is not counted.
    QCoreApplication::processEvents();
    int paints = 0;
    struct PaintCount : QObject
    {
        int *paints;
        explicit PaintCount(int *count) : paints(count) {}
        // Counts paint events and returns false, so painting itself still happens.
        bool eventFilter(QObject *, QEvent *event) override
        {
            *paints += event->type() == QEvent::Paint;
            return false;
        }
    } count(&paints);
    picture.installEventFilter(&count);
    picture.showAngle(to);
    QCoreApplication::processEvents();
    QCOMPARE(picture.drawnAngle(), drawn);
    // No repaint when the drawn angle stays at 10, one otherwise.
    QCOMPARE(paints, drawn == 10.0f ? 0 : 1);
}

void MainWindowTest::wheelPictureTurnsClockwise_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<QPoint>("mark"); // where the mark at the top ends up, in a 100 x 100 picture
    // The 400-pixel image scales to 100, putting the mark at (50, 10); turned clockwise about (50,
    // 50) it goes to about (90, 50) for 90 degrees, (10, 50) for -90 and (50, 90) for 180.
    QTest::newRow("upright") << 0.0f << QPoint(50, 10);
    QTest::newRow("quarter right") << 90.0f << QPoint(89, 50);
    QTest::newRow("quarter left") << -90.0f << QPoint(10, 50);
    QTest::newRow("half") << 180.0f << QPoint(50, 89);
}

// A picture with one mark at the top: turned clockwise, scaled to the
// label and drawn about its centre.
void MainWindowTest::wheelPictureTurnsClockwise()
{
    QFETCH(float, degrees);
    QFETCH(QPoint, mark);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // A 40 by 40 red square centred across the top of the image, from x 180 to 219 and y 20 to 59.
    for (int y = 20; y < 60; ++y)
        for (int x = 180; x < 220; ++x)
            image.setPixelColor(x, y, Qt::red);
    WheelPicture picture;
    picture.setFixedSize(100, 100);
    picture.setWheelImage(QPixmap::fromImage(image));
    picture.showAngle(degrees);
    const QImage drawn = picture.grab().toImage();
    QCOMPARE(drawn.size(), QSize(100, 100));
    QCOMPARE(drawn.pixelColor(mark), QColor(Qt::red));
    // The centre stays white, so the image is drawn about the centre, not swept over it.
    QCOMPARE(drawn.pixelColor(50, 50), QColor(Qt::white));
    // The mark is drawn once, not also where it stood.
    if (degrees != 0.0f)
        QCOMPARE(drawn.pixelColor(50, 10), QColor(Qt::white));
}

// Behind another tab, minimised or hidden nothing is formatted, but every
// report is still read; what came meanwhile shows when the overview is back.
void MainWindowTest::hiddenDisplayRestsWhileReadsGoOn()
{
    WindowFixture f;
    f.startUp();
    f.sim.wheelBase.inputs.buttons = 1;
    f.sim.wheelBase.inputs.wheelPosition = 65535;
    // The ring's end before the frame, to count the reports that frame adds.
    const quint64 before = f.link.inputReports.end();
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000000"));

    auto *tabs = f.find<QTabWidget>("tabWidget");
    tabs->setCurrentWidget(f.find<QWidget>("ProfilesTab"));
    f.wheelFrame();
    // One wheel frame adds 40 reports even while the Profiles tab is shown, but the labels keep
    // their old text.
    QCOMPARE(f.link.inputReports.end(), before + 40);
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000000"));
    tabs->setCurrentWidget(f.find<QWidget>("OverviewTab"));
    // Going back to the overview shows the latest read at once, without another frame.
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000001"));
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("450.00 °"));

    f.sim.wheelBase.inputs.buttons = 2;
    // Minimised the labels rest too, and catch up when the window is shown normally.
    f.window->showMinimized();
    f.wheelFrame();
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000001"));
    f.window->showNormal();
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000010"));

    // Gone while hidden: the pass's "???.?? °" stays once shown again.
    f.sim.wheelBase.inputs.buttons = 4;
    // The frame reads buttons 4 while hidden, then the pass after the unplug sets the angle
    // unknown; both show when the window comes back.
    f.window->hide();
    f.wheelFrame();
    f.sim.wheelBase.unplug();
    f.passes(1);
    f.window->show();
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000100"));
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("???.?? °"));
}

void MainWindowTest::buttonsAndAxes()
{
    WindowFixture f;
    // Buttons 5 is binary 101, shown as the label's 16 digits.
    f.sim.wheelBase.inputs.buttons = 5;
    f.sim.wheelBase.inputs.pins[1] = 42; // the brake pedal, raw
    f.startUp();
    f.wheelFrame();
    QCOMPARE(f.labelText("buttonsLabel"), QString("0000000000000101"));
    QCOMPARE(f.labelText("yLabel"), QString("disabled")); // Y is not routed
    QCOMPARE(f.find<QProgressBar>("yProgressBar")->value(), 0);
    // A raw 42 is under the calibrated dead zone, so the brake shows zero.
    QCOMPARE(f.labelText("BrakeLabel"), QString("00000")); // calibrated: below the dead zone
    QCOMPARE(f.find<QProgressBar>("BrakeProgressBar")->format(), QString("%p%"));

    // Route Y to an input and it shows up with its value.
    f.sim.wheelBase.settings.working.analog.axes[0] = {3, 0, 0, 65535};
    f.data.analogSettings.axes[0] = {3, 0, 0, 65535};
    f.sim.wheelBase.inputs.pins[3] = 1234;
    // Bit 16 set makes the label grow to 17 digits.
    f.sim.wheelBase.inputs.buttons = 0x10001;
    f.wheelFrame();
    QCOMPARE(f.labelText("yLabel"), QString("01234"));
    QCOMPARE(f.find<QProgressBar>("yProgressBar")->value(), 1234);
    QCOMPARE(f.labelText("buttonsLabel"), QString("10000000000000001"));
}

void MainWindowTest::liveTabDrawsWhatTheWindowReads()
{
    WindowFixture f;
    f.startUp();
    auto *tabs = f.find<QTabWidget>("tabWidget");
    QCOMPARE(tabs->tabText(tabs->count() - 1), QString("Live"));
    // The live view is only made when its tab is first opened.
    QVERIFY(!f.window->findChild<LiveView *>()); // built when first opened
    // Ten frames are read before the tab exists; the view must still show them.
    for (int i = 0; i < 10; ++i)
        f.wheelFrame();

    f.window->show();
    tabs->setCurrentIndex(tabs->count() - 1);
    auto *live = f.window->findChild<LiveView *>();
    QVERIFY(live && live->isVisible());
    // The reports read before the tab was opened are there, and each wheel
    // frame the window keeps running while the tab shows brings the new ones.
    f.sim.wheelBase.inputs.wheelPosition = 40000;
    for (int i = 0; i < 5; ++i)
        f.wheelFrame();
    const InputReportRing &ring = f.link.inputReports;
    // Over 400 reports were read across the frames, and the view shows as many as the ring holds.
    QVERIFY(ring.size() > 400);
    QCOMPARE(live->shownTrace().reports.size(), ring.size());
    const uint16_t newest = live->shownTrace().reports.back().input.wheelPosition; // packed: a copy
    QCOMPARE(newest, uint16_t(40000));
    QCOMPARE(live->endUs(), ring.at(ring.end() - 1).timeUs);
    snapshot(f.window.get(), "live-tab");
}

void MainWindowTest::noWheelRequestOutsideOperation()
{
    WindowFixture f;
    f.startUp();
    // Position 0 reads the full left of -450 degrees.
    f.sim.wheelBase.inputs.wheelPosition = 0;
    f.wheelFrame();
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("-450.00 °"));

    // The stream moves on, the display does not ask while not operational...
    f.sim.wheelBase.inputs.wheelPosition = 65535;
    // Mode 10 is not operational: after the pass the frame does not read, so the link still holds
    // the old position 0.
    f.sim.wheelBase.firmware.operatingMode = 10;
    f.passes(1);
    f.wheelFrame();
    QCOMPARE(uint16_t(f.link.wheelInput.wheelPosition), uint16_t(0));

    // ...nor in drive USB configuration mode.
    f.sim.wheelBase.firmware.operatingMode = kOperationalMode;
    f.passes(1);
    // Operational again, but in drive USB configuration mode the frame still leaves the position
    // at 0.
    f.view<ActionsColumn>()->showKelvaConfigMode(true);
    f.wheelFrame();
    QCOMPARE(uint16_t(f.link.wheelInput.wheelPosition), uint16_t(0));

    f.view<ActionsColumn>()->showKelvaConfigMode(false);
    // Leaving configuration mode, the next frame reads the 65535 waiting and shows the full right.
    f.wheelFrame();
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("450.00 °"));
}

void MainWindowTest::tooNewFirmwareClosesTheWindow()
{
    WindowFixture f;
    // The minor version is set above what the window accepts before the first pass.
    f.sim.wheelBase.firmware.fwMinor = 10;
    f.window->show();
    bool prompted = false;
    // Registered before the pass, since the prompt opens during it; accepting checks the title and
    // lets the window close.
    whenShown<toonewfirmwareprompt>([&](toonewfirmwareprompt *prompt) {
        prompted = prompt->windowTitle() == "Too new firmware detected";
        prompt->accept();
    });
    f.passes(1);
    QVERIFY(prompted);
    QVERIFY(!f.window->isVisible());
    // A closed window stops both the status and the wheel timers.
    QVERIFY(!f.timer("statusTimer")->isActive());
    QVERIFY(!f.timer("wheelTimer")->isActive());
}

void MainWindowTest::oddDeviceValuesDoNotBreakTheWindow()
{
    WindowFixture f;
    f.startUp();
    // An active profile past the list, a mode and a revision nobody knows.
    f.sim.wheelBase.overrideStatusBytes(19, QByteArray("\x09\x00", 2));
    f.sim.wheelBase.overrideStatusBytes(5, QByteArray("\x63\x00\x00\x00", 4));
    f.sim.wheelBase.overrideStatusBytes(25, QByteArray("\xC8", 1));
    f.passes(1);
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), QString());
    QCOMPARE(f.labelText("operationalLabel"), QString("Unknown operating mode!"));
    QCOMPARE(f.labelText("qvhwversionlabel"), QString("Unknown hardware version"));
    // Redraws the wheel display directly on these values; the test passes if nothing fails.
    f.window->wheelUIUpdate();

    // A profile count no wheel base can have: nothing is read, nothing hangs.
    f.sim.wheelBase.clearStatusOverrides();
    // A profile count far above any real one; with a full reload asked, three passes must send no
    // profile requests and leave the list empty.
    f.sim.wheelBase.overrideStatusBytes(23, QByteArray("\x60\xEA", 2)); // 60000
    f.link.reloadAllRequested = true;
    f.sim.wheelBase.clearReceivedReports();
    f.passes(3);
    QVERIFY(f.sim.wheelBase.receivedWithCode(Command::RequestProfileData).empty());
    QVERIFY(f.data.profileList.empty());
    // Both updates run on the empty list and must return normally.
    f.window->wheelUIUpdate();
    f.window->autoApplySettings();
}

void MainWindowTest::eventLogWindowAndVerbosity()
{
    WindowFixture f;
    f.startUp();
    QStringList shown;
    // Records the title and each line of the log, then closes with the Close button.
    whenShown<EventLogWindow>([&](EventLogWindow *window) {
        shown << window->windowTitle()
              << window->findChild<QPlainTextEdit *>()->toPlainText().split('\n');
        window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    });
    f.sim.wheelBase.clearReceivedReports();
    // Downloading shows the log window and, as the last command sent, resumes event logging.
    f.find<QPushButton>("downloadeventlogpushButton")->click();
    QCOMPARE(shown.value(0), QString("Event Log"));
    QCOMPARE(shown.value(1), QString("Quorvane Boot : 0"));
    QVERIFY(shown.contains("Command: Request hardware settings : 0"));
    QCOMPARE(f.sim.wheelBase.receivedReports().back().code(), uint8_t(Command::ResumeEventLogging));

    // Choosing level 2 and pressing set sends it to the device.
    f.find<QComboBox>("selectverbositycomboBox")->setCurrentIndex(2);
    f.find<QPushButton>("setverbositypushButton")->click();
    QCOMPARE(f.sim.wheelBase.firmware.eventLogVerbosity, uint8_t(2));

    // The choice shows what the device reports after a full refresh.
    f.sim.wheelBase.firmware.eventLogVerbosity = 1;
    f.link.reloadAllRequested = true;
    f.passes(1);
    QCOMPARE(f.find<QComboBox>("selectverbositycomboBox")->currentIndex(), 1);
}

void MainWindowTest::eventLogWindowKeysAndSaving()
{
    QStringList lines;
    // Three hundred entries, more than the text area can show at once, so scrolling can be
    // checked.
    for (int i = 0; i < 300; ++i)
        lines << QString("Command: Request hardware settings : %1").arg(i);
    EventLogWindow window(lines);
    window.show();
    auto *text = window.findChild<QPlainTextEdit *>("eventlogtextEdit");
    // The entries at the top and at the bottom of the text area.
    const auto topEntry = [&] { return text->cursorForPosition(QPoint(4, 4)).blockNumber(); };
    const auto bottomEntry = [&] {
        return text->cursorForPosition(QPoint(4, text->viewport()->height() - 4)).blockNumber();
    };
    // The window opens scrolled to the newest entry.
    QCOMPARE(bottomEntry(), 299); // the newest
    QVERIFY(topEntry() > 0);
    // Ctrl+Home shows the first entry, so the last is out of view; Ctrl+End scrolls back.
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(topEntry(), 0);
    QVERIFY(bottomEntry() < 299);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bottomEntry(), 299);
    // Typed keys must leave the text unchanged.
    QTest::keyClicks(text, "x");
    QCOMPARE(text->toPlainText(), lines.join('\n'));
    snapshot(&window, "eventlogwindow");

    // Saved one entry a line; a folder that is not there is said, not ignored.
    QTemporaryDir dir;
    QVERIFY(window.saveTo(dir.filePath("log.txt")));
    QFile saved(dir.filePath("log.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // One entry a line, with a newline after the last.
    QCOMPARE(QString::fromUtf8(saved.readAll()), lines.join('\n') + '\n');
    // A file in a folder that does not exist cannot be written.
    const QString missing = dir.filePath("gone/log.txt");
    QString warning;
    // The warning box is caught and accepted so the failed save returns false.
    whenShown<QMessageBox>([&](QMessageBox *box) {
        warning = box->text();
        box->accept();
    });
    QVERIFY(!window.saveTo(missing));
    QVERIFY2(warning.startsWith("The event log was not saved: could not write " + missing),
             qPrintable(warning));

    // "Save as text..." offers the documents folder; cancelled, nothing is written.
    QString offered;
    // The dialog's preset file is kept and the dialog rejected, so nothing is saved.
    whenShown<QFileDialog>([&](QFileDialog *fileDialog) {
        offered = fileDialog->selectedFiles().value(0);
        fileDialog->reject();
    });
    auto *save = window.findChild<QPushButton *>("saveeventlogpushButton");
    QCOMPARE(save->text(), QString("Save as text..."));
    save->click();
    // The offered name is in the documents folder and starts with the log prefix.
    QCOMPARE(QFileInfo(offered).absolutePath(), documentsDir());
    QVERIFY2(QFileInfo(offered).fileName().startsWith("quorvane-event-log-"), qPrintable(offered));
    // After the cancel the documents folder holds no files.
    QCOMPARE(QDir(documentsDir()).entryList(QDir::Files), QStringList());

    // Close hides the window.
    window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"

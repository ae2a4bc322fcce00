/*
 * Tests the tray companion in two layers. The first is the plain functions that turn a snapshot of
 * wheel base facts into a tray state, a tool tip, an icon and a list of notices. The second is the
 * companion wired to the main window, the simulated wheel base and a tray host that records what
 * it is given. Data rows start from one operational snapshot and change a field or two through
 * with(), so each row reads as a difference from the normal case. TrayWindow sets up the host and
 * the pretend process list before it builds the companion and starts the window, and takes them
 * down in reverse. The autostart desktop entry, starting hidden and the local-socket request that
 * brings a running copy forward are checked as well.
 */
#include "fwupdatewizard.h"
#include "gameprofilesgroupbox.h"
#include "gamerules.h"
#include "processlist.h"
#include "showrequest.h"
#include "traycompanion.h"
#include "trayhost.h"
#include "trayicons.h"
#include "traysettings.h"
#include "traystatus.h"
#include "windowfixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

Q_DECLARE_METATYPE(TrayFacts)
Q_DECLARE_METATYPE(TrayState)

namespace {
// Offscreen there is no tray: this one is there or not as a test says, and
// keeps what the companion shows.
struct RecordingTrayHost : TrayHost
{
    // What available() reports; TrayWindow(false) clears it before the companion is built, so the
    // companion sees no tray from the start.
    bool there = true;
    QIcon icon;
    QString toolTip;
    QStringList messages; // "title: body"
    // Whatever setMenu received; the tests reach the same menu through tray->menu().
    QMenu *menu = nullptr;

    bool available() const override { return there; }
    void setIcon(const QIcon &i) override { icon = i; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(QMenu *m) override { menu = m; }
    void show() override {}
    // The bool argument is ignored; each balloon is kept in the same "title: body" form that
    // notices() builds, so both tests compare like strings.
    void showMessage(const QString &title, const QString &body, bool) override
    {
        messages << title + QStringLiteral(": ") + body;
    }
};

// The baseline every row changes: connected, known and operational, with the E-Stop released and
// the given profile active. Every flag it does not set keeps its default.
TrayFacts operational(const QString &profile = QStringLiteral("GT3"))
{
    TrayFacts facts;
    facts.known = true;
    facts.connected = true;
    facts.operational = true;
    facts.modeText = QStringLiteral("Operational");
    facts.faultText = QStringLiteral("E-Stop is released.");
    facts.activeProfile = profile;
    return facts;
}

TrayFacts with(TrayFacts facts, const std::function<void(TrayFacts &)> &change)
{
    change(facts);
    return facts;
}

// The window on the virtual wheel base with the companion on a tray that
// records, notices going to its balloon.
struct TrayWindow : WindowFixture
{
    PretendProcessList processes;
    RecordingTrayHost host;
    std::unique_ptr<TrayCompanion> tray;

    explicit TrayWindow(bool trayThere = true)
    {
        // Set before the companion exists, because a test may check how the companion behaves when
        // no tray was there at construction.
        host.there = trayThere;
        // Installed before the companion and startUp, so the game watcher polls the names a test
        // pretends from the start.
        setProcessList(&processes);
        tray = std::make_unique<TrayCompanion>(*window, sim.session, host);
        tray->desktopNotify = nullptr;
        tray->showIcon();
        startUp();
    }
    // The companion goes first because it was given the window, session and host, which the
    // fixture still owns. The process list is unhooked after it, before the fixture's own members
    // are destroyed.
    ~TrayWindow()
    {
        tray.reset();
        setProcessList(nullptr);
    }
    // The close a person makes with the title bar: a close event from the
    // window system, and the hide Qt follows an accepted one with.
    bool closeByHand()
    {
        QCloseEvent event;
        // Marked spontaneous so the window treats it like a title-bar close rather than a close()
        // from code.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(window.get(), &event); // sendEvent would unmark it
        // Qt hides a window after an accepted spontaneous close itself; calling notify directly
        // skips that, so it is done here.
        if (event.isAccepted())
            window->hide();
        // False means the window refused the close and went to the tray instead.
        return event.isAccepted();
    }
    // An entry of the menu or its submenus, as a person finds it.
    QAction *action(const QString &name, QMenu *menu = nullptr) const
    {
        // Depth-first through the entries and their submenus, returning the first entry with that
        // object name, or nullptr if none has it. With no menu given it starts at the companion's
        // menu.
        for (QAction *entry : (menu ? menu : tray->menu())->actions()) {
            if (entry->objectName() == name)
                return entry;
            if (entry->menu())
                if (QAction *inner = action(name, entry->menu()))
                    return inner;
        }
        return nullptr;
    }
};

// The Exec key's program as a launcher reads it: the string escapes of the
// desktop entry, then the quoting of the Exec key.
QString execProgram(const QString &entry)
{
    // If several Exec= lines exist, the last one wins.
    QString exec;
    for (const QString &line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    QString unescaped;
    // First pass: only a doubled backslash becomes one, undoing the desktop entry's string escape.
    // Any other backslash stays for the quoting pass.
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('\\'))
            ++i;
        unescaped += exec[i];
    }
    // Only a quoted program is accepted; anything else yields an empty string, which fails the
    // comparison with the program in the test.
    if (!unescaped.startsWith(QLatin1Char('"')))
        return QString();
    QString program;
    // Inside the quotes a backslash or a percent takes the next character literally, e.g. a\"b
    // gives a"b and %%f gives %f. The first unescaped quote ends the program.
    for (int i = 1; i < unescaped.size(); ++i) {
        if (unescaped[i] == QLatin1Char('"'))
            return program;
        if (unescaped[i] == QLatin1Char('\\') && i + 1 < unescaped.size())
            ++i;
        else if (unescaped[i] == QLatin1Char('%') && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    // No closing quote was found.
    return QString();
}
} // namespace

class TrayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // The decisions, as plain functions.
    void states_data();
    void states();
    void toolTipNamesTheProfile();
    void iconShowsTheStateAtEverySize();
    void notices_data();
    void notices();
    void autostartEntryIsValid_data();
    void autostartEntryIsValid();

    // The companion on the window and the virtual wheel base.
    void closeGoesToTheTrayAndHiddenRunsNoWheelFrames();
    void closeQuitsWithoutATrayOrFromTheTool();
    void hidingEndsTheAnalogDialogAndSendsPendingEdits();
    void trayMenuChoosesAProfile();
    void noticesFollowTheWheelBase();
    void wheelBaseLostInAWheelFrameIsTold();
    void noticeKindsCanBeSwitchedOff();
    void firmwareUpdateShowsAsUpdating();
    void startHidden();
    void secondStartBringsTheWindowForward();
    void showRequestsFromOtherPeersAreDropped();

private:
    QTemporaryDir home;
};

void TrayTest::initTestCase()
{
    QVERIFY(home.isValid());
    // Redirects the config and runtime folders into the temporary folder. The socket test checks
    // that the show-request socket lands there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
}

void TrayTest::init()
{
    // Each test starts with no saved tray settings, game rules or autostart entry, so a flag saved
    // by one test, such as closeNoticeShown, cannot change the next.
    QFile::remove(traySettingsPath());
    QFile::remove(gameRulesPath());
    QFile::remove(autostartEntryPath());
}

void TrayTest::states_data()
{
    QTest::addColumn<TrayFacts>("facts");
    QTest::addColumn<TrayState>("state");
    QTest::newRow("operational") << operational() << TrayState::Operational;
    // Connected but not operational reads as NotReady.
    QTest::newRow("waiting") << with(operational(), [](TrayFacts &f) { f.operational = false; })
                             << TrayState::NotReady;
    // These rows fix the ranking: E-Stop over drive fault, not connected over remembered faults,
    // and updating over not connected.
    QTest::newRow("E-stop over a fault")
        << with(operational(), [](TrayFacts &f) { f.estopPressed = f.driveFault = true; })
        << TrayState::EstopPressed;
    QTest::newRow("drive fault") << with(operational(), [](TrayFacts &f) { f.driveFault = true; })
                                 << TrayState::DriveFault;
    QTest::newRow("gone, faults remembered")
        << with(operational(), [](TrayFacts &f) { f.connected = false, f.estopPressed = true; })
        << TrayState::NotConnected;
    QTest::newRow("updating, away in its boot loader")
        << with(operational(), [](TrayFacts &f) { f.connected = false, f.updating = true; })
        << TrayState::Updating;
}

void TrayTest::states()
{
    QFETCH(TrayFacts, facts);
    QFETCH(TrayState, state);
    // trayState takes only the facts, so each row needs no window.
    QCOMPARE(trayState(facts), state);
}

void TrayTest::toolTipNamesTheProfile()
{
    // While operational the second line is the mode text, not faultText. Only the E-Stop row
    // further down shows its fault text there instead.
    QCOMPARE(trayToolTip(operational()),
             QString("Quorvane Configuration Tool\nOperational\nProfile: GT3"));
    TrayFacts game = operational();
    game.autoSwitch = true;
    // The "(for acgame.exe)" suffix needs both autoSwitch and an InForce game.
    game.game = {GameWatchStatus::InForce, "acgame.exe", "GT3"};
    QCOMPARE(trayToolTip(game),
             QString("Quorvane Configuration Tool\nOperational\nProfile: GT3 (for acgame.exe)"));
    TrayFacts estop = with(operational(), [](TrayFacts &f) {
        f.estopPressed = true;
        f.faultText = "E-Stop is PRESSED.";
    });
    QCOMPARE(trayToolTip(estop),
             QString("Quorvane Configuration Tool\nE-Stop is PRESSED.\nProfile: GT3"));
    // Not connected drops the profile line entirely.
    QCOMPARE(trayToolTip(with(operational(), [](TrayFacts &f) { f.connected = false; })),
             QString("Quorvane Configuration Tool\nWheel base not connected"));
}

// Drawn when asked, at the size asked: the wheel, and the state's badge in
// the lower right quarter.
void TrayTest::iconShowsTheStateAtEverySize()
{
    const TrayState states[] = {TrayState::Operational, TrayState::EstopPressed,
                                TrayState::DriveFault,  TrayState::NotConnected,
                                TrayState::Updating,    TrayState::NotReady};
    for (const TrayState state : states) {
        const QIcon icon = trayIcon(state);
        // Six sizes are stored for every state. The loop asks for sizes that may not be among
        // them, such as 100, and the pixmap must still come back at exactly the side asked for.
        QCOMPARE(icon.availableSizes().size(), 6);
        const QColor badge = trayBadgeColour(state);
        for (const int side : {16, 22, 48, 64, 100}) {
            const QString where = QString("state %1, %2 px").arg(int(state)).arg(side);
            const QImage picture = icon.pixmap(QSize(side, side)).toImage();
            QVERIFY2(picture.size() == QSize(side, side), qPrintable(where));
            int badgePixels = 0, wheelPixels = 0;
            const int half = side / 2;
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x) {
                    // A badge pixel must be fully opaque and within 16 of the badge colour on each
                    // channel.
                    const QColor lowerRight = picture.pixelColor(half + x, half + y);
                    badgePixels += qAbs(lowerRight.red() - badge.red()) < 16 &&
                                   qAbs(lowerRight.green() - badge.green()) < 16 &&
                                   qAbs(lowerRight.blue() - badge.blue()) < 16 &&
                                   lowerRight.alpha() == 255;
                    // The wheel is checked in the upper left quarter: any pixel that is not fully
                    // transparent counts.
                    wheelPixels += picture.pixelColor(x, y).alpha() > 0;
                }
            // At 16 px the badge is 8 px across, most of it ring and mark.
            QVERIFY2(badgePixels * 32 >= half * half, qPrintable(where));
            QVERIFY2(wheelPixels * 10 >= half * half, qPrintable(where));
        }
    }
}

void TrayTest::notices_data()
{
    QTest::addColumn<TrayFacts>("before");
    QTest::addColumn<TrayFacts>("now");
    QTest::addColumn<QStringList>("expected"); // "title: body"

    const TrayFacts ok = operational();
    const TrayFacts gone = with(ok, [](TrayFacts &f) { f.connected = false; });
    const TrayFacts estop = with(ok, [](TrayFacts &f) {
        f.estopPressed = true;
        f.faultText = "E-Stop is PRESSED.";
    });
    const TrayFacts fault = with(ok, [](TrayFacts &f) {
        f.driveFault = true;
        // The trailing blank of the fault text does not reach the notice body.
        f.faultText = f.driveFaultText = "Motor Faults: Over Current! ";
    });
    const TrayFacts game = with(ok, [](TrayFacts &f) {
        f.autoSwitch = true;
        f.game = {GameWatchStatus::InForce, "acgame.exe", "GT3"};
    });

    // Before the first known snapshot nothing is announced, even an E-Stop that is already
    // pressed.
    QTest::newRow("first look") << with(ok, [](TrayFacts &f) { f.known = false; }) << estop
                                << QStringList();
    QTest::newRow("nothing new") << estop << estop << QStringList();
    QTest::newRow("lost") << ok << gone
                          << QStringList{"Wheel base lost: The Quorvane is no longer connected."};
    QTest::newRow("back") << gone << ok
                          << QStringList{"Wheel base back: The Quorvane is connected again."};
    // Disconnecting while updating is not told as lost.
    QTest::newRow("away for an update")
        << with(ok, [](TrayFacts &f) { f.updating = true; })
        << with(gone, [](TrayFacts &f) { f.updating = true; }) << QStringList();
    QTest::newRow("E-stop") << ok << estop << QStringList{"E-Stop pressed: E-Stop is PRESSED."};
    // An E-Stop still pressed after a reconnect is told again, after the reconnect notice.
    QTest::newRow("E-stop still pressed after a replug")
        << with(estop, [](TrayFacts &f) { f.connected = false; }) << estop
        << QStringList{"Wheel base back: The Quorvane is connected again.",
                       "E-Stop pressed: E-Stop is PRESSED."};
    QTest::newRow("drive fault") << ok << fault
                                 << QStringList{"Drive fault: Motor Faults: Over Current!"};
    // Unlike the E-Stop, the same drive fault text is not repeated after a reconnect. Only a
    // different text, as in the next row, makes a new notice.
    QTest::newRow("same fault again after a replug")
        << with(fault, [](TrayFacts &f) { f.connected = false; }) << fault
        << QStringList{"Wheel base back: The Quorvane is connected again."};
    QTest::newRow("another fault") << fault << with(fault, [](TrayFacts &f) {
        f.faultText = f.driveFaultText = "Motor Faults: Over Temperature! ";
    }) << QStringList{"Drive fault: Motor Faults: Over Temperature!"};
    QTest::newRow("game profile") << ok << game
                                  << QStringList{"Game profile: GT3 profile active for acgame.exe"};
    QTest::newRow("the same game") << game << game << QStringList();
    QTest::newRow("another game") << game << with(game, [](TrayFacts &f) {
        f.game = {GameWatchStatus::InForce, "rally.exe", "Drift"};
    }) << QStringList{"Game profile: Drift profile active for rally.exe"};
    // Before has no game and now has one, but with autoSwitch off no game notice is made.
    QTest::newRow("switching off")
        << ok << with(game, [](TrayFacts &f) { f.autoSwitch = false; }) << QStringList();
}

void TrayTest::notices()
{
    QFETCH(TrayFacts, before);
    QFETCH(TrayFacts, now);
    QFETCH(QStringList, expected);
    QStringList said;
    // Built the same way as RecordingTrayHost builds its messages.
    for (const TrayNotice &notice : trayNotices(before, now))
        said << notice.title + ": " + notice.body;
    QCOMPARE(said, expected);
}

void TrayTest::autostartEntryIsValid_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << "/usr/bin/quorvane-config";
    QTest::newRow("blanks") << "/home/a b/Quorvane Tool/quorvane-config";
    // Quotes, backticks, $( ), a backslash, a percent and a semicolon must all come back out of
    // Exec as one literal path.
    QTest::newRow("what a shell would read") << "/opt/q\"uo`r$(v)\\ane%f/quorvane-config; rm -rf ~";
}

// desktop-file-validate comes with scripts/install-deps.sh.
void TrayTest::autostartEntryIsValid()
{
    QFETCH(QString, program);
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    QVERIFY2(!validate.isEmpty(), "desktop-file-validate is missing: scripts/install-deps.sh");

    QString error;
    // init removed any entry, so autostart starts off.
    QVERIFY(!autostartEnabled());
    QVERIFY(setAutostart(true, program, &error));
    QVERIFY(autostartEnabled());
    QFile file(autostartEntryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    // The program line must end with the --hidden argument.
    QVERIFY(entry.contains("\nExec=") && entry.contains(" --hidden\n"));
    QCOMPARE(execProgram(entry), program);

    QProcess check;
    check.start(validate, {autostartEntryPath()});
    QVERIFY(check.waitForFinished(10000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    // Any output from the validator fails the test, warnings included, and the text it printed
    // becomes the failure message.
    QVERIFY2(check.exitCode() == 0 && said.isEmpty(), said.constData());

    QVERIFY(setAutostart(false, program, &error));
    QVERIFY(!QFile::exists(autostartEntryPath()));
    // Turning autostart off again when no entry exists must still succeed.
    QVERIFY(setAutostart(false, program, &error)); // already off
}

void TrayTest::closeGoesToTheTrayAndHiddenRunsNoWheelFrames()
{
    TrayWindow f;
    f.window->show();
    QVERIFY(f.timer("wheelTimer")->isActive());
    QSignalSpy shown(f.window.get(), &MW::shownChanged);

    // Refused: the window goes to the tray instead of closing.
    QVERIFY(!f.closeByHand());
    QVERIFY(!f.window->isVisible());
    // The first shownChanged after the close carries false.
    QCOMPARE(shown.takeFirst().at(0).toBool(), false);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY(f.host.messages[0].startsWith("Quorvane Configuration Tool is still running"));
    // While the window is hidden, closing a dialog opened from the tray must not end the
    // application.
    QVERIFY(!QApplication::quitOnLastWindowClosed()); // a dialog from the tray does not end it

    // Hidden: the status pass and the game watcher, nothing else.
    for (const char *name : {"wheelTimer", "blinkTimer", "autoApplyTimer"})
        QVERIFY2(!f.timer(name)->isActive(), name);
    QVERIFY(f.timer("statusTimer")->isActive());
    QVERIFY(f.timer("gameWatchTimer")->isActive());
    f.passes(3); // operational: the pass would start the wheel frames when shown
    QVERIFY(!f.timer("wheelTimer")->isActive());

    // Opening from the tray restarts the timers a shown window runs and restores
    // quit-on-last-window.
    f.action("trayOpenAction")->trigger();
    QVERIFY(f.window->isVisible());
    QVERIFY(QApplication::quitOnLastWindowClosed());
    for (const char *name : {"wheelTimer", "blinkTimer", "autoApplyTimer"})
        QVERIFY2(f.timer(name)->isActive(), name);

    // Said once, also after a restart.
    QVERIFY(!f.closeByHand());
    QCOMPARE(f.host.messages.size(), 1);
    // The flag is stored in the tray settings file, which a new run reads.
    QVERIFY(loadTraySettings().closeNoticeShown);
}

void TrayTest::closeQuitsWithoutATrayOrFromTheTool()
{
    {
        TrayWindow f(false);
        f.window->show();
        // With no tray the close is accepted and no balloon is shown.
        QVERIFY(f.closeByHand());
        QVERIFY(f.host.messages.isEmpty());
        QVERIFY(QApplication::quitOnLastWindowClosed()); // the last window closing ends it
    }
    {
        // The window's own close (after a firmware update) still ends the
        // tool, also from the tray, where Qt sees no last window closing.
        TrayWindow f;
        f.window->hideToTray();
        QSignalSpy quit(f.tray.get(), &TrayCompanion::quitAsked);
        // close() from code is not spontaneous, so it is accepted even while the window is in the
        // tray.
        QVERIFY(f.window->close());
        // QSignalSpy::wait counts only emissions after it starts, so quitAsked has to arrive from
        // the event loop after close() returns.
        QVERIFY(quit.wait(1000));
        QVERIFY(f.host.messages.isEmpty());
    }
}

void TrayTest::hidingEndsTheAnalogDialogAndSendsPendingEdits()
{
    TrayWindow f;
    f.window->show();
    f.find<QPushButton>("configureanalogspushbutton")->click();
    QVERIFY(f.window->analogDialog);
    // Changes the profile data and marks it unsaved, then clears the log of received reports so
    // that only what the hide sends is counted.
    f.sim.data.profileList[f.link.deviceStatus.activeProfile]->dxsinegain = 40;
    f.window->settingsModel.settingsChanged = true;
    f.sim.wheelBase.clearReceivedReports();

    // Hiding closes the analog dialog and sends both the analog mode and the pending profile data,
    // which clears settingsChanged.
    QVERIFY(!f.closeByHand());
    QVERIFY(!f.window->analogDialog);
    QVERIFY(!f.window->settingsModel.settingsChanged);
    QVERIFY(!f.sim.wheelBase.receivedWithCode(Command::SetCalibratedAnalogMode).empty());
    QVERIFY(!f.sim.wheelBase.receivedWithCode(Command::SetProfileData).empty());
}

void TrayTest::trayMenuChoosesAProfile()
{
    TrayWindow f;
    auto *choice = f.find<QComboBox>("selectprofilecomboBox");
    // The profile entries are filled when the menu is about to show, so the signal is emitted by
    // hand.
    emit f.tray->menu()->aboutToShow();
    QAction *gt3 = f.action("trayProfileAction2");
    QVERIFY(gt3 && gt3->isEnabled());
    QCOMPARE(gt3->text(), QString("GT3"));
    // Entries are numbered by profile index; profile 1 is active at start.
    QVERIFY(f.action("trayProfileAction1")->isChecked());

    gt3->trigger();
    QCOMPARE(int(f.link.deviceStatus.activeProfile), 2); // a copy: the record is packed
    QCOMPARE(choice->currentIndex(), 2);                 // as the profile box would have chosen it
    // The tool tip follows the new profile at once, without a status pass.
    QVERIFY(f.host.toolTip.endsWith("Profile: GT3"));
    QVERIFY(f.action("trayProfileAction2")->isChecked());

    // Not under a dialog that has the device.
    f.timer("statusTimer")->stop();
    f.tray->refresh();
    QVERIFY(!f.action("trayProfileAction3")->isEnabled());
    f.action("trayProfileAction3")->trigger();
    QCOMPARE(int(f.link.deviceStatus.activeProfile), 2);
}

void TrayTest::noticesFollowTheWheelBase()
{
    // Saved before the window exists, so the rule and automatic switching are loaded at start.
    QVERIFY(saveGameRules(gameRulesPath(), {{{"acgame.exe", "GT3"}}, true}));
    TrayWindow f;
    f.window->hideToTray();
    auto *group = f.window->gameProfilesGroup();

    f.processes.setPretendNames({"acgame.exe"});
    // The poll finds the game; a status pass then brings the switch to the tray.
    group->pollGames();
    f.passes(1);
    QCOMPARE(f.host.messages, QStringList{"Game profile: GT3 profile active for acgame.exe"});
    QVERIFY(f.host.toolTip.endsWith("Profile: GT3 (for acgame.exe)"));

    f.sim.wheelBase.pressEstop(true);
    f.passes(1);
    QCOMPARE(f.host.messages.last(), QString("E-Stop pressed: E-Stop is PRESSED."));
    QCOMPARE(f.tray->facts().estopPressed, true);
    // Releasing the E-Stop makes no notice; the count of four below depends on it.
    f.sim.wheelBase.pressEstop(false);
    f.passes(1);

    f.sim.wheelBase.unplug();
    f.passes(1);
    QCOMPARE(f.host.messages.last(),
             QString("Wheel base lost: The Quorvane is no longer connected."));
    QVERIFY(f.host.toolTip.endsWith("Wheel base not connected"));
    f.sim.wheelBase.replug();
    // The replugged base is seen only after the clock passes its re-enumeration delay, and then
    // two passes.
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.passes(2);
    QCOMPARE(f.host.messages.last(), QString("Wheel base back: The Quorvane is connected again."));
    QCOMPARE(f.host.messages.size(), 4);

    emit f.tray->menu()->aboutToShow();
    QAction *autoSwitch = f.action("trayAutoSwitchAction");
    QVERIFY(autoSwitch->isEnabled() && autoSwitch->isChecked());
    autoSwitch->trigger();
    QVERIFY(!group->switchesAutomatically());
    // Switching automatic changes off from the tray is also written to the game rules file.
    QVERIFY(!loadGameRules(gameRulesPath()).autoSwitch);
}

// With the window up (shown or minimised) the wheel frame finds an unplugged
// wheel base before the status pass does; the tray must hear it all the same.
void TrayTest::wheelBaseLostInAWheelFrameIsTold()
{
    TrayWindow f;
    QCOMPARE(trayState(f.tray->facts()), TrayState::Operational);

    f.sim.wheelBase.unplug();
    // The wheel frame meets the unplug first; the following pass must still tell the tray.
    f.wheelFrame();
    f.passes(1);
    QCOMPARE(trayState(f.tray->facts()), TrayState::NotConnected);
    QVERIFY(f.host.toolTip.endsWith("Wheel base not connected"));
    QCOMPARE(f.host.messages.last(),
             QString("Wheel base lost: The Quorvane is no longer connected."));
}

void TrayTest::noticeKindsCanBeSwitchedOff()
{
    TrayWindow f;
    QMenu *settings = f.tray->menu()->findChild<QMenu *>("traySettingsMenu");
    // Matched by its visible text, as a person finds it.
    for (QAction *action : settings->actions())
        if (action->text() == "Notify when the E-Stop is pressed")
            action->trigger();
    QVERIFY(!loadTraySettings().noticeEstop);
    f.sim.wheelBase.pressEstop(true);
    f.passes(1);
    // No balloon is shown, but the facts, and so the icon, still record the pressed E-Stop.
    QVERIFY(f.host.messages.isEmpty());
    QCOMPARE(f.tray->facts().estopPressed, true); // the icon still says so
}

// The update stops the status loop: the wizard itself tells the tray.
void TrayTest::firmwareUpdateShowsAsUpdating()
{
    TrayWindow f;
    QCOMPARE(trayState(f.tray->facts()), TrayState::Operational);
    auto *wizard = new fwupdatewizard(fwupdatewizard::Variant::Normal, QString(), f.sim.session,
                                      f.window.get());
    // Polishing the wizard is enough for the tray to report Updating; no status pass runs in
    // between.
    wizard->ensurePolished();
    QCOMPARE(trayState(f.tray->facts()), TrayState::Updating);
    QVERIFY(f.host.toolTip.contains("\nFirmware update"));
    delete wizard;
    // Deleting the wizard brings the state back to Operational at once.
    QCOMPARE(trayState(f.tray->facts()), TrayState::Operational);
}

void TrayTest::startHidden()
{
    TraySettings settings;
    settings.startHidden = true;
    QVERIFY(saveTraySettings(settings));
    {
        TrayWindow f;
        // With a tray and startHidden saved, the window starts hidden whichever argument is
        // passed.
        QVERIFY(f.tray->startsHidden(false));
        QVERIFY(f.tray->startsHidden(true));
    }
    {
        // Hidden with no tray to come back from only when asked for by name.
        TrayWindow f(false);
        // Without a tray only an explicit request hides it.
        QVERIFY(!f.tray->startsHidden(false));
        QVERIFY(f.tray->startsHidden(true));
    }
    {
        TrayWindow f;
        emit f.tray->menu()->aboutToShow();
        QAction *autostart = f.action("trayAutostartAction");
        // Each trigger writes or removes the autostart entry, and the action's check mark follows
        // it.
        autostart->trigger();
        QVERIFY(autostartEnabled());
        QVERIFY(autostart->isChecked());
        autostart->trigger();
        QVERIFY(!autostartEnabled());
    }
}

void TrayTest::secondStartBringsTheWindowForward()
{
    const QString name = showRequestSocketName(QStringLiteral("QuorvaneTrayTest"));
    // Under XDG_RUNTIME_DIR, set in initTestCase.
    QVERIFY(name.startsWith(home.path())); // the user's runtime folder
    {
        // Left behind as by a copy that crashed.
        ShowRequestServer crashed;
        QVERIFY(crashed.listen(name));
    }
    QFile stale(name);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    ShowRequestServer server;
    // listen must still succeed over the file left at that name.
    QVERIFY(server.listen(name));
    // The socket must give no read or write permission to group or others.
    QCOMPARE(QFile(name).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QSignalSpy asked(&server, &ShowRequestServer::showRequested);
    // The system takes the connection and the bytes; the server reads them
    // once its event loop turns.
    QVERIFY(askRunningCopyToShow(name));
    // QTRY_COMPARE runs the event loop until the server has read the request.
    QTRY_COMPARE(asked.count(), 1);
}

void TrayTest::showRequestsFromOtherPeersAreDropped()
{
    const QString name = showRequestSocketName(QStringLiteral("QuorvaneTrayTestPeers"));
    ShowRequestServer server;
    QVERIFY(server.listen(name));
    QSignalSpy asked(&server, &ShowRequestServer::showRequested);
    for (const QByteArray &message :
         {QByteArray("hello"), QByteArray("SHOW\n"), QByteArray(100000, 'x'), QByteArray("sho")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
        socket.write(message);
        socket.flush();
        // Lets the server read each message before the socket is closed and the next one connects.
        QTest::qWait(50);
    }
    QTest::qWait(1200); // a peer that stopped short is dropped after a second
    QCOMPARE(asked.count(), 0);

    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(1000));
    // Only lower-case show followed by a newline is accepted.
    socket.write("show\n");
    socket.flush();
    QTRY_COMPARE(asked.count(), 1);
}

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"

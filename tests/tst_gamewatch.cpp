/*
 * Tests the game-profile feature without a window: turning process names into game keys, reading a
 * /proc-like folder, loading and editing the rules file, and the watch and games commands run
 * against a simulated wheel base. The watch tests swap in a ScriptedProcessList through
 * setProcessList, so each poll first changes the simulated device and then hands the watcher a
 * process list. runScript records the poll number at which every activate-profile report arrives,
 * and the expected "poll:profile" lists are checked against that record. Every test reads and
 * writes its rules file under a temporary home that initTestCase sets up, and init deletes the
 * file before each test.
 */
#include "cli.h"
#include "gamecommands.h"
#include "gamerules.h"
#include "gamewatcher.h"
#include "processlist.h"
#include "procprocesslist.h"
#include "profilefields.h"
#include "simfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {
// One poll of a scripted run: something happens to the device (the device
// link reads its state again at the next poll), then the watcher sees the
// processes.
struct Step
{
    // Executable names the watcher gets back at this poll; an empty list means no game is running.
    QStringList processes;
    // Runs before the names are returned, and only on the step's own poll, never on the extra
    // polls that replay the last step.
    std::function<void(SimulatedDevice &)> action = nullptr;
};
using Script = QVector<Step>;

// Plays a script, one step per poll, and stops the watch after the last.
class ScriptedProcessList : public ProcessList
{
public:
    ScriptedProcessList(SimulatedDevice &device, Script steps)
        : sim(device), script(std::move(steps))
    {
    }
    // On poll N (counted from 0 before the increment) this runs step N's action, returns its names
    // and leaves poll at N+1, the 1-based number the report callback reads. Polls past the end
    // replay the last step's names without its action. Stopping is asked for on the last step's
    // poll, so the watcher still acts on that list before the watch returns.
    QStringList executableNames() override
    {
        const Step &step = script[qMin(poll, script.size() - 1)];
        if (poll < script.size() && step.action)
            step.action(sim);
        ++poll;
        if (poll >= script.size())
            requestWatchStop();
        return step.processes;
    }
    int poll = 0; // the poll under way, counted from 1

private:
    // The process list keeps a reference, so the device must outlive it; in runScript both live
    // for the whole watch.
    SimulatedDevice &sim;
    Script script;
};

struct WatchRun
{
    // Set to -1 first, so a watch that never returns a code cannot pass as 0.
    int exitCode;
    QStringList activations; // "poll:profile" for every activate command the device received
    QString out;
    QString err;
};

// Profiles on the virtual wheel base: 0 Safe profile, 1 Road car (active),
// 2 GT3, 3 Drift.
WatchRun runScript(SimulatedDevice &sim, const Script &script)
{
    // The process list is a local whose address is installed globally, so setProcessList(nullptr)
    // must run before it goes out of scope.
    ScriptedProcessList processes(sim, script);
    setProcessList(&processes);
    WatchRun run{-1, {}, {}, {}};
    // The callback captures run and processes by reference. It is cleared below before both locals
    // die. The third report byte is the profile number that the expected lists give, for example
    // "2:2" for GT3 at poll 2.
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::ActivateProfile)
            run.activations << QStringLiteral("%1:%2").arg(processes.poll).arg(report.bytes[2]);
    });
    CliRequest request;
    request.command = QStringLiteral("watch");
    QTextStream out(&run.out), err(&run.err);
    run.exitCode = runCliCommand(sim.session, request, out, err);
    // Flushing moves the text the streams still buffer into run.out and run.err before they are
    // compared.
    out.flush();
    err.flush();
    sim.wheelBase.setOnReportReceived(nullptr);
    setProcessList(nullptr);
    return run;
}

void writeRules(const QVector<GameRule> &rules)
{
    // A QVERIFY failure here only returns from this helper. The test is still marked failed, but
    // its own code keeps running.
    QVERIFY(saveGameRules(gameRulesPath(), {rules, true}));
}

void renameProfile(SimulatedDevice &sim, int index, const char *name)
{
    // Edits the working settings directly, the way a profile rename on the device would show up at
    // the link's next read.
    setProfileName(sim.wheelBase.settings.working.profiles[size_t(index)], QString(name));
}

struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

CliRun runCli(SimulatedDevice &sim, const QStringList &arguments)
{
    CliRun run{-1, {}, {}};
    const auto parsed = parseCliArguments(arguments);
    // A parse error stops here with the usage-error code and the parser's message as err, and no
    // command runs.
    if (const QString *error = std::get_if<QString>(&parsed))
        return {CliUsageError, {}, *error};
    QTextStream out(&run.out), err(&run.err);
    run.exitCode = runCliCommand(sim.session, std::get<CliRequest>(parsed), out, err);
    out.flush();
    err.flush();
    return run;
}
} // namespace

// Needed so that QTest::addColumn<Script> and QFETCH can carry a whole script as one data cell.
Q_DECLARE_METATYPE(Script)

// Game profiles without the window: the rules file, the process list, and
// the watcher switching the virtual wheel base's profile as quorvane-cli
// watch runs it.
class GameWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void gameKeys_data();
    void gameKeys();
    void cutProcessNames_data();
    void cutProcessNames();
    void procTree();
    void ownProgramsInProcTree_data();
    void ownProgramsInProcTree();
    void rulesFileWithBadEntries();
    void rulesFileKeepsTheOtherProgramsEdits();
    void unwritableRulesFile();

    void watch_data();
    void watch();
    void deviceLostForGood();
    void deviceAbsentAtStart();
    void watchOnce();
    void gamesCommands();
    void watchBinaryEndsOnSigterm();

private:
    // Config and data of every test go under this folder, so nothing outside the test's temporary
    // folders is read or written.
    QTemporaryDir home;
};

void GameWatchTest::initTestCase()
{
    QVERIFY(home.isValid());
    // The rules file, and the demo flash of the binary, live here.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    // Confirms that the environment change took effect before any test writes a rules file.
    QVERIFY(gameRulesPath().startsWith(home.path()));
}

void GameWatchTest::init()
{
    // Each test starts with no rules file; the ones that need rules write them first.
    QFile::remove(gameRulesPath());
}

void GameWatchTest::gameKeys_data()
{
    // Expected keys are lowercase, without any folder (either slash), and without a trailing
    // ".exe". A name that is nothing but ".exe" or blanks gives an empty key.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("native") << "acgame"
                            << "acgame";
    QTest::newRow("wine") << "ACGame.EXE"
                          << "acgame";
    QTest::newRow("windows path") << "C:\\Games\\AC\\acgame.exe"
                                  << "acgame";
    QTest::newRow("unix path") << "/opt/ac/acgame.exe"
                               << "acgame";
    QTest::newRow("exe inside the name") << "game.exe.bak"
                                         << "game.exe.bak";
    QTest::newRow("only .exe") << ".exe"
                               << "";
    QTest::newRow("blank") << "  "
                           << "";
}

void GameWatchTest::gameKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(gameKey(name), key);
}

void GameWatchTest::cutProcessNames_data()
{
    // comm holds the kernel's short name with its newline, exe is the target of the exe link, and
    // argv0 is the first command-line argument.
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<QByteArray>("exe");
    QTest::addColumn<QByteArray>("argv0");
    QTest::addColumn<QString>("name");
    // Each 15-character comm is completed from the exe path (with " (deleted)" dropped) or from
    // the Windows-style argv0. A shorter comm is kept as it is. The last row is 15 characters, but
    // neither path extends it, so comm stands.
    QTest::newRow("short name") << QByteArray("acgame.exe\n") << QByteArray("/usr/bin/wine64")
                                << QByteArray("C:\\acgame.exe") << "acgame.exe";
    QTest::newRow("cut native") << QByteArray("assettoracing_g\n")
                                << QByteArray("/opt/game/assettoracing_game") << QByteArray()
                                << "assettoracing_game";
    QTest::newRow("cut native, deleted binary")
        << QByteArray("assettoracing_g\n") << QByteArray("/opt/assettoracing_game (deleted)")
        << QByteArray() << "assettoracing_game";
    QTest::newRow("cut under wine")
        << QByteArray("AssettoCorsa.ex\n") << QByteArray("/usr/bin/wine64-preloader")
        << QByteArray("Z:\\games\\AC\\AssettoCorsa.exe") << "AssettoCorsa.exe";
    QTest::newRow("unrelated paths")
        << QByteArray("kworker/0:1-eve\n") << QByteArray() << QByteArray("sh") << "kworker/0:1-eve";
}

void GameWatchTest::cutProcessNames()
{
    QFETCH(QByteArray, comm);
    QFETCH(QByteArray, exe);
    QFETCH(QByteArray, argv0);
    QFETCH(QString, name);
    QCOMPARE(procExecutableName(comm, exe, argv0), name);
}

namespace {
// A folder laid out like /proc: kernel threads (no executable), root's and
// two users' programs, a program under Wine, and entries that are no process.
struct FakeProc
{
    QTemporaryDir dir;

    FakeProc()
    {
        // The length is given because cmdline separates arguments with NULs: 10 + 1 + 6 + 1 = 18.
        // Built from a plain C string, the array would stop at the first NUL.
        add("1", "systemd\n", "/usr/lib/systemd/systemd", QByteArray("/sbin/init\0splash\0", 18),
            0);
        add("2", "kthreadd\n", {}, {}, 0);
        add("31", "kworker/0:1-eve\n", {}, {}, 0);
        // 6 + 16 + 1 + 5 + 1 = 29 bytes: the path, NUL, "-dx11", NUL.
        add("4242", "AssettoCorsa.ex\n", "/usr/bin/wine64-preloader",
            QByteArray("Z:\\AC\\AssettoCorsa.exe\0-dx11\0", 29), 1000);
        add("77", "F1_23_track_day\n", "/opt/f1/F1_23_track_day_x64", {}, 1000);
        add("80", "bash\n", "/usr/bin/bash", {}, 1001);
        add("81", "ended_game\n", {}, {}, 1000);            // a zombie has no executable either
        add("82", "unknown\n", "/usr/bin/unknown", {}, -1); // whose it is cannot be read
        QDir(dir.path()).mkpath("self");                    // not a process number
        // An empty folder without comm stands for a process that ended between listing the folder
        // and reading its files.
        QDir(dir.path()).mkpath("999");                     // ended while the list was read
    }

    void add(const char *pid, const QByteArray &comm, const QByteArray &exe,
             const QByteArray &cmdline, int uid)
    {
        QDir(dir.path()).mkpath(pid);
        const QString process = dir.filePath(QString(pid)) + '/';
        const auto write = [&](const char *name, const QByteArray &bytes) {
            QFile file(process + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("comm", comm);
        // An empty cmdline is still written, so the file exists as it would for a kernel thread.
        write("cmdline", cmdline);
        // Without a status file the owner cannot be read; -1 asks for that case.
        if (uid >= 0)
            write("status", QStringLiteral("Name:\t%1\nUmask:\t0022\nUid:\t%2\t%2\t%2\t%2\n"
                                           "Gid:\t100\t100\t100\t100\n")
                                .arg(QString(comm.trimmed()))
                                .arg(uid)
                                .toUtf8());
        // Like /proc, exe is a symbolic link; processes without an executable get none.
        if (!exe.isEmpty())
            QVERIFY(QFile::link(exe, process + "exe"));
    }
};
} // namespace

void GameWatchTest::procTree()
{
    // The watcher sees every process by name.
    FakeProc proc;
    QStringList names = ProcProcessList(proc.dir.path()).executableNames();
    names.sort();
    // All eight processes are listed: those without an exe link or a readable owner too, with cut
    // names completed. "self" and "999" are left out.
    QCOMPARE(names, QStringList({"AssettoCorsa.exe", "F1_23_track_day_x64", "bash", "ended_game",
                                 "kthreadd", "kworker/0:1-eve", "systemd", "unknown"}));

    // And the machine's own lists hold this test.
    QVERIFY(ProcProcessList().executableNames().contains("tst_gamewatch"));
    // With default arguments, the lists are read from the real /proc, and this test's own process
    // must appear in both.
    QVERIFY(ProcProcessList().programNames().contains("tst_gamewatch"));
}

void GameWatchTest::ownProgramsInProcTree_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<QStringList>("programs");
    // Only processes with an executable and a readable owner equal to the given uid count. The
    // zombie of uid 1000 and the process with no status file drop out.
    QTest::newRow("user") << 1000u << QStringList({"AssettoCorsa.exe", "F1_23_track_day_x64"});
    QTest::newRow("another user") << 1001u << QStringList({"bash"});
    // Kernel threads are root's too: they have no executable.
    QTest::newRow("root") << 0u << QStringList({"systemd"});
    QTest::newRow("nobody's") << 4242u << QStringList();
}

void GameWatchTest::ownProgramsInProcTree()
{
    QFETCH(uint, owner);
    QFETCH(QStringList, programs);
    FakeProc proc;
    QStringList names = ProcProcessList(proc.dir.path(), owner).programNames();
    names.sort();
    QCOMPARE(names, programs);
}

void GameWatchTest::rulesFileWithBadEntries()
{
    QDir().mkpath(QFileInfo(gameRulesPath()).path());
    QFile file(gameRulesPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // INI array layout with an escaped path. size=2 is ignored: every numbered group is read, and
    // problems come in numeric order, 2, 3, 10.
    file.write("[General]\n"
               "autoSwitch=false\n"
               "[rules]\n"
               "1\\game=acgame.exe\n"
               "1\\profile=GT3\n"
               "2\\game=\n"
               "2\\profile=Drift\n"
               "3\\game=rally\n"
               "10\\game=ACGAME\n" // the same game as entry 1
               "10\\profile=Drift\n"
               "4\\game=C:\\\\Games\\\\Kart.exe\n"
               "4\\profile=Road car\n"
               "size=2\n");
    file.close();

    const GameRulesLoad load = loadGameRules(gameRulesPath());
    QCOMPARE(load.autoSwitch, false);
    // Entry 4 keeps only the file part of its path, with its case and ".exe" kept. Entry 10 gives
    // the key of entry 1, so the first rule wins.
    QCOMPARE(load.rules, QVector<GameRule>({{"acgame.exe", "GT3"}, {"Kart.exe", "Road car"}}));
    QCOMPARE(load.problems.size(), 3);
    QVERIFY(load.problems[0].contains("entry 2: no game"));
    QVERIFY(load.problems[1].contains("entry 3 (rally): no profile"));
    QVERIFY(load.problems[2].contains("entry 10: a second rule for ACGAME, left out"));

    // Read once; told once.
    GameRulesFile rules;
    QStringList problems;
    // The first read reports the three problems. The second finds the file unchanged and returns
    // false, so they are not reported again.
    QVERIFY(rules.reloadIfChanged(&problems));
    QCOMPARE(problems.size(), 3);
    QVERIFY(!rules.reloadIfChanged(&problems));
}

void GameWatchTest::rulesFileKeepsTheOtherProgramsEdits()
{
    // Two objects on one path, as two programs would be. Each edit reads the file again first, so
    // the window's removal keeps the rally rule the CLI added.
    GameRulesFile window, cli;
    QVERIFY(window.edit([](GameRules &rules) { addGameRule(rules.rules, "acgame.exe", "GT3"); }));
    QVERIFY(cli.edit([](GameRules &rules) { addGameRule(rules.rules, "rally", "Drift"); }));
    // Removal goes by game key, so "ACGAME.EXE" removes "acgame.exe".
    QVERIFY(window.edit([](GameRules &rules) { removeGameRule(rules.rules, "ACGAME.EXE"); }));
    QVERIFY(cli.reloadIfChanged());
    QCOMPARE(cli.current().rules, QVector<GameRule>({{"rally", "Drift"}}));
}

void GameWatchTest::unwritableRulesFile()
{
    // A folder that cannot exist: its parent is a file (root cannot help there).
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // mkpath cannot make a folder inside a regular file, so saving fails for any user.
    GameRulesFile rules(dir.filePath("blocker/gameprofiles.ini"));
    QVERIFY(!rules.edit([](GameRules &r) { addGameRule(r.rules, "acgame.exe", "GT3"); }));
    QVERIFY(rules.current().rules.isEmpty()); // not shown as if it were kept
}

void GameWatchTest::watch_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("activations");

    const auto unplug = [](SimulatedDevice &sim) { sim.wheelBase.unplug(); };
    // After a replug, the clock moves past the re-enumeration delay so the device can be found at
    // the next poll.
    const auto replug = [](SimulatedDevice &sim) {
        sim.wheelBase.replug();
        sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    };
    // Rules in watch(): acgame.exe switches to GT3 (2) and Rally to Drift (3); Road car (1) is
    // active at the start.
    const QString a = "acgame.exe", b = "rally.exe";

    QTest::newRow("start and stop")
        << Script{{{}}, {{a}}, {{a}}, {{}}} << QStringList{"2:2", "4:1"};
    // Poll 1 matches ACGame.EXE by key and gives 1:2. Poll 2 has no game and goes back to 1.
    // rally.exe gives the key of "Rally" and 3:3. The end gives 4:1.
    QTest::newRow("case and .exe") << Script{{{"ACGame.EXE"}}, {{}}, {{"rally.exe"}}, {{}}}
                                   << QStringList{"1:2", "2:1", "3:3", "4:1"};
    // Every name gives a key that differs from "acgame", so a one-poll run sends nothing.
    QTest::newRow("near names") << Script{{{"acgame.ex", "acgame.exe.bak", "myacgame.exe"}}}
                                << QStringList{};
    // The later game wins at poll 2. When it ends, the earlier game's profile returns (3:2), and
    // Road car comes back only when no game is left.
    QTest::newRow("second game stops first")
        << Script{{{a}}, {{a, b}}, {{a}}, {{}}} << QStringList{"1:2", "2:3", "3:2", "4:1"};
    // At poll 3 the remaining game's profile is already active, so no command is sent.
    QTest::newRow("first game stops first")
        << Script{{{a}}, {{a, b}}, {{b}}, {{}}} << QStringList{"1:2", "2:3", "4:1"};
    // The profile chosen by hand stays while the game runs. When the game ends, the profile active
    // before the game (1) returns, not Drift.
    QTest::newRow("chosen by hand while the game runs")
        << Script{{{a}},
                  {{a}, [](SimulatedDevice &sim) { sim.wheelBase.settings.activate(3); }},
                  {{a}},
                  {{a}},
                  {{}}}
        << QStringList{"1:2", "5:1"};
    // Rules whose profile name no longer exists on the device send nothing.
    QTest::newRow("renamed and deleted profiles do nothing")
        << Script{{{},
                   [](SimulatedDevice &sim) {
                       renameProfile(sim, 2, "GT3 wet");
                       sim.wheelBase.settings.setProfileCount(3); // Drift goes
                   }},
                  {{}},
                  {{a, b}},
                  {{}}}
        << QStringList{};
    // "Add" names every new profile alike: the one active before comes back.
    const auto twoRoadCars = [](SimulatedDevice &sim) {
        renameProfile(sim, 3, "Road car");
        sim.wheelBase.settings.activate(3);
    };
    // Index 3 still has the name of the profile active before the game, so that index comes back,
    // not index 1.
    QTest::newRow("repeated name: back to the one active before")
        << Script{{{}, twoRoadCars}, {{a}}, {{}}} << QStringList{"2:2", "3:3"};
    // Index 3 is renamed during the game, so the first profile named "Road car" (1) is used.
    QTest::newRow("repeated name renamed meanwhile: back to the first of that name")
        << Script{{{}, twoRoadCars},
                  {{a}},
                  {{a}, [](SimulatedDevice &sim) { renameProfile(sim, 3, "Drift"); }},
                  {{}}}
        << QStringList{"2:2", "4:1"};
    // The game is seen while the device is absent (polls 3 and 4). After the replug at poll 5, the
    // switch comes at poll 6, when the link reads the device again.
    QTest::newRow("absent when the game starts, back later")
        << Script{{{}}, {{}, unplug}, {{a}}, {{a}}, {{a}, replug}, {{a}}, {{}}}
        << QStringList{"6:2", "7:1"};
    // Nothing is sent while the device is gone. At poll 6 the device is back and the game is gone,
    // so the earlier profile returns.
    QTest::newRow("gone while the game ran, back after it stopped")
        << Script{{{a}}, {{a}, unplug}, {{a}}, {{}}, {{}, replug}, {{}}}
        << QStringList{"1:2", "6:1"};
    QTest::newRow("power cycle while the game runs")
        << Script{{{a}},
                  {{a}, unplug},
                  {{a}},
                  {{a},
                   [](SimulatedDevice &sim) {
                       sim.wheelBase.replug();
                       sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
                       // The device comes back on profile 1 while the game still runs, so GT3 is
                       // sent again at poll 5.
                       sim.wheelBase.settings.activate(1); // starts on its default
                   }},
                  {{a}},
                  {{}}}
        << QStringList{"1:2", "5:2", "6:1"};
    // No switch is sent while the flash is busy. The activation comes at poll 3, the same poll
    // whose action clears the busy state.
    QTest::newRow("flash busy")
        << Script{{{}, [](SimulatedDevice &sim) { sim.link.setFlashBusy(true); }},
                  {{a}},
                  {{a}, [](SimulatedDevice &sim) { sim.link.setFlashBusy(false); }},
                  {{a}},
                  {{}}}
        << QStringList{"3:2", "5:1"};
    // Mode 6 holds the switch back. The device state set at poll 3 is read at poll 4, so the
    // activation comes then.
    QTest::newRow("not operational")
        << Script{{{}, [](SimulatedDevice &sim) { sim.wheelBase.setOperatingMode(6); }},
                  {{a}},
                  {{a}, [](SimulatedDevice &sim) { sim.wheelBase.setOperatingMode(11); }},
                  {{a}},
                  {{}}}
        << QStringList{"4:2", "5:1"};
}

void GameWatchTest::watch()
{
    QFETCH(Script, script);
    QFETCH(QStringList, activations);
    writeRules({{"acgame.exe", "GT3"}, {"Rally", "Drift"}});
    SimulatedDevice sim;

    const WatchRun run = runScript(sim, script);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.activations, activations);
    // The watch must leave the wheel base's settings marked as saved.
    QVERIFY(!sim.wheelBase.settings.unsaved());
}

void GameWatchTest::deviceLostForGood()
{
    writeRules({{"acgame.exe", "GT3"}});
    SimulatedDevice sim;
    qint64 lostAtMs = -1;
    Script script{{{"acgame.exe"}}, {{"acgame.exe"}, [&](SimulatedDevice &device) {
                                         device.wheelBase.unplug();
                                         lostAtMs = device.clock.nowMs();
                                     }}};
    // Ten more game polls after the unplug keep the watch polling until it gives up.
    script.insert(script.size(), 10, Step{{"acgame.exe"}, nullptr});

    const WatchRun run = runScript(sim, script);
    QCOMPARE(run.exitCode, int(CliDeviceError));
    QVERIFY2(run.err.contains("did not come back within 10 s"), qPrintable(run.err));
    const qint64 waited = sim.clock.nowMs() - lostAtMs;
    // It must give up no sooner than the grace time after the loss, and within two polls after
    // that.
    QVERIFY2(waited >= kWatchDeviceGraceMs &&
                 waited <= kWatchDeviceGraceMs + 2 * kGamePollIntervalMs,
             qPrintable(QString::number(waited)));
    // The only switch is the one sent before the loss; no return to Road car is tried while the
    // device is gone.
    QCOMPARE(run.activations, QStringList{"1:2"});
}

void GameWatchTest::deviceAbsentAtStart()
{
    writeRules({{"acgame.exe", "GT3"}});
    SimulatedDevice sim;
    sim.wheelBase.unplug();
    // Awaited well past the time a lost wheel base gets, then plugged in.
    Script script(8, Step{{"acgame.exe"}, nullptr});
    script << Step{{"acgame.exe"}, [](SimulatedDevice &device) { device.wheelBase.replug(); }}
           << Step{{"acgame.exe"}, nullptr} << Step{{}, nullptr};
    // Confirms that the wait really passes the grace time. A device that is missing at the start
    // is waited for without limit.
    QVERIFY(8 * kGamePollIntervalMs > kWatchDeviceGraceMs);

    const WatchRun run = runScript(sim, script);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString("quorvane-cli: no wheel base found (looked for USB id 1209:5171)\n"
                              "quorvane-cli: waiting for it to be connected; Ctrl+C stops\n"));
    QVERIFY2(run.out.contains("Found the wheel base.\n"), qPrintable(run.out));
    QCOMPARE(run.activations, QStringList({"10:2", "11:1"}));
    QVERIFY(!sim.link.deviceHandleOpen()); // closed at the end

    // A single pass does not wait.
    sim.wheelBase.unplug();
    // With --once and no device, the command fails at once with the device error.
    const CliRun once = runCli(sim, {"watch", "--once"});
    QCOMPARE(once.exitCode, int(CliDeviceError));
    QVERIFY2(once.err.startsWith("quorvane-cli: no wheel base found"), qPrintable(once.err));
}

void GameWatchTest::watchOnce()
{
    writeRules({{"acgame.exe", "GT3"}});
    SimulatedDevice sim;
    // Installed globally; it is set back to nullptr at the end, before the local goes out of
    // scope.
    PretendProcessList processes;
    setProcessList(&processes);

    CliRun run = runCli(sim, {"watch", "--once"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("No linked game is running.\n"));
    QVERIFY(sim.wheelBase.receivedWithCode(Command::ActivateProfile).empty());

    processes.setPretendNames({"bash", "AcGame.exe"});
    run = runCli(sim, {"watch", "--once"});
    QCOMPARE(run.exitCode, 0);
    // The messages use the rule's spelling "acgame.exe", not the process's "AcGame.exe".
    QCOMPARE(run.out, QString("acgame.exe started\n"
                              "Profile GT3 activated for acgame.exe\n"
                              "GT3 profile active for acgame.exe\n"));
    // Profile 2 is GT3; exactly one activate command has arrived so far.
    QCOMPARE(sim.wheelBase.settings.activeProfile, uint16_t(2));
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::ActivateProfile).size(), size_t(1));

    // Nothing to return to in a single pass: a second one changes nothing.
    run = runCli(sim, {"watch", "--once"});
    QCOMPARE(run.out, QString("acgame.exe started\nGT3 profile active for acgame.exe\n"));
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::ActivateProfile).size(), size_t(1));

    sim.wheelBase.setOperatingMode(6);
    run = runCli(sim, {"watch", "--once"});
    QCOMPARE(run.exitCode, int(CliDeviceError));
    QVERIFY2(run.err.contains("not ready to switch profiles (operating mode 6: Waiting for faults"),
             qPrintable(run.err));

    // An extra argument to watch, and --once on another command, are usage errors.
    QCOMPARE(runCli(sim, {"watch", "now"}).exitCode, int(CliUsageError));
    QCOMPARE(runCli(sim, {"status", "--once"}).exitCode, int(CliUsageError));
    setProcessList(nullptr);
}

void GameWatchTest::gamesCommands()
{
    SimulatedDevice sim;
    sim.wheelBase.unplug(); // the rules need no device

    // Only the file part of the Windows path is stored and shown.
    CliRun run = runCli(sim, {"games", "add", "C:\\Games\\acgame.exe", "GT3"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("acgame.exe now switches to profile GT3\n"));
    run = runCli(sim, {"games", "add", "Rally", "Road car"});
    QCOMPARE(run.exitCode, 0);
    // Same key as acgame.exe: the rule is replaced in place under the new spelling, and the
    // message names the old profile.
    run = runCli(sim, {"games", "add", "ACGAME", "Drift"});
    QCOMPARE(run.out, QString("ACGAME now switches to profile Drift (was GT3)\n"));

    run = runCli(sim, {"games", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // ACGAME is still listed first, in the place of the rule it replaced.
    QCOMPARE(json["rules"].toArray(),
             QJsonArray({QJsonObject{{"game", "ACGAME"}, {"profile", "Drift"}},
                         QJsonObject{{"game", "Rally"}, {"profile", "Road car"}}}));

    run = runCli(sim, {"games", "remove", "acgame.exe"});
    QCOMPARE(run.exitCode, 0);
    // Removal by key finds ACGAME and reports the stored spelling.
    QCOMPARE(run.out, QString("ACGAME no longer switches profiles\n"));
    run = runCli(sim, {"games"});
    // The columns are padded to the longest game name plus two spaces: "Rally" is 5, so 7 columns.
    QCOMPARE(run.out, QString("Game   Profile\nRally  Road car\n"));

    run = runCli(sim, {"games", "remove", "acgame.exe"});
    QCOMPARE(run.exitCode, int(CliUsageError));
    QVERIFY(run.err.contains("no game named acgame.exe"));
    // Rejected: add without a profile, a name that gives an empty key, and an unknown subcommand.
    QCOMPARE(runCli(sim, {"games", "add", "x.exe"}).exitCode, int(CliUsageError));
    QCOMPARE(runCli(sim, {"games", "add", ".exe", "GT3"}).exitCode, int(CliUsageError));
    QCOMPARE(runCli(sim, {"games", "rename", "a", "b"}).exitCode, int(CliUsageError));
    // Longer than the device's name field: no profile could ever match.
    run = runCli(sim, {"games", "add", "kart", "Twenty-five characters!!!"});
    QCOMPARE(run.exitCode, int(CliUsageError));
    QVERIFY2(run.err.contains("at most 24 characters"), qPrintable(run.err));
    // Exactly 24 characters is accepted.
    QCOMPARE(runCli(sim, {"games", "add", "kart", "Twenty-four characters!!"}).exitCode, 0);
    QCOMPARE(loadGameRules(gameRulesPath()).rules,
             QVector<GameRule>({{"Rally", "Road car"}, {"kart", "Twenty-four characters!!"}}));

    // With a wheel base there, a rule without its profile is marked.
    sim.wheelBase.replug();
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    run = runCli(sim, {"games"});
    QCOMPARE(run.out, QString("Game   Profile\n"
                              "Rally  Road car\n"
                              "kart   Twenty-four characters!! (no such profile)\n"));
    run = runCli(sim, {"games", "--json"});
    const QJsonArray marked = QJsonDocument::fromJson(run.out.toUtf8())["rules"].toArray();
    // Only the rule whose profile the device lacks is marked.
    QCOMPARE(marked[0]["profileMissing"], QJsonValue(false));
    QCOMPARE(marked[1]["profileMissing"], QJsonValue(true));
    // Listing the rules with a device present leaves its handle closed.
    QVERIFY(!sim.link.deviceHandleOpen());
}

void GameWatchTest::watchBinaryEndsOnSigterm()
{
    writeRules({{"acgame.exe", "GT3"}});
    QProcess process;
    // The child inherits the XDG variables set in initTestCase, so it reads the rules written just
    // above.
    process.start(QStringLiteral(QUORVANE_CLI_PATH), {"--simulate", "watch"});
    QVERIFY(process.waitForReadyRead(20000));
    QVERIFY(process.readAllStandardOutput().startsWith("Watching for linked games"));
    // On Unix, terminate() sends SIGTERM. The child must answer with a normal exit, code 0 and
    // "Stopped." rather than being killed by the signal.
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("Stopped."));
}

QTEST_GUILESS_MAIN(GameWatchTest)
#include "tst_gamewatch.moc"

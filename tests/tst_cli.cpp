/*
 * Runs quorvane-cli commands against a simulated wheel base. Most runs happen in-process through
 * parseCliArguments() and runCliCommand(), with output captured in strings; a few launch the built
 * binary through QProcess. Each test sets up a SimulatedDevice and runs one or more argument
 * lists. It then checks the exit code (0 done, 1 device missing or lost, 2 bad usage or value),
 * the exact text or JSON, and which reports the device received. Callbacks on received reports
 * unplug the device part way, to show that nothing partial is printed or written.
 */
#include "analogfile.h"
#include "cli.h"
#include "commands.h"
#include "recording.h"
#include "simfixture.h"
#include "udevrule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
struct CliRun
{
    // Exit code and everything written to stdout and stderr by one run.
    int exitCode;
    QString out;
    QString err;
};

CliRun runInProcess(SimulatedDevice &sim, const QStringList &arguments)
{
    // Starts at -1 and is overwritten only once parsing succeeds and the command runs.
    CliRun run{-1, {}, {}};
    QTextStream out(&run.out), err(&run.err);
    const auto parsed = parseCliArguments(arguments);
    // A parse failure yields a message instead of a request. It comes back as stderr text with
    // CliUsageError, and the device is never touched.
    if (std::holds_alternative<QString>(parsed))
        return {CliUsageError, {}, std::get<QString>(parsed)};
    run.exitCode = runCliCommand(sim.session, std::get<CliRequest>(parsed), out, err);
    // Flushed so that the QTextStream buffers reach the strings before they are returned.
    out.flush();
    err.flush();
    return run;
}

CliRun runBinary(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUORVANE_CLI_PATH), arguments);
    // Waits up to 20 s. A process still running then gives exit code -1 and a note on stderr, so a
    // hang fails the test instead of blocking it.
    if (!process.waitForFinished(20000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
} // namespace

// quorvane-cli as a user runs it: what it prints and how it exits.
class CliTest : public QObject
{
    Q_OBJECT

private slots:
    void recordWritesWhatTheViewOpens();
    void linkFiguresWithUsbTrouble();
    void statusAsText();
    void statusAsJson();
    void statusNamesTheActiveProfile_data();
    void statusNamesTheActiveProfile();
    void noDevice();
    void foundButNoPermission();
    void udevCommandsKeepThePathWhole_data();
    void udevCommandsKeepThePathWhole();
    void deviceLostDuringTheRequest();
    void profiles();
    void profileDetailAndSelect();
    void hardwareNotConfigured();
    void analogAndEventLog();
    void analogExportAndImport();
    void verbosity();
    void diagnoseEstopAndEncoderFault();
    void diagnoseSilentWheelBase();
    void supportReport();
    void noPartialListingWhenTheDeviceGoesAway_data();
    void noPartialListingWhenTheDeviceGoesAway();
    void usageErrors_data();
    void usageErrors();
    void binaryEndToEnd();
};

void CliTest::statusAsText()
{
    SimulatedDevice sim;
    auto &firmware = sim.wheelBase.firmware;
    // fwMinor 8 shows as firmware 0.8.2, and driveFwVersion 0 shows as Unknown. The two bits set
    // in driveFaults each add one message to the E-stop line.
    firmware.fwMinor = 8;
    firmware.driveFwVersion = 0;
    firmware.driveFaults = 0x0006;
    // Two effects are in memory and only one of them was changed recently, so only that one gets
    // the asterisk.
    firmware.effectsInMemory = 0x801;
    firmware.effectsRecentlyChanged = 0x800;
    sim.wheelBase.settings.activate(2);
    firmware.eventLogVerbosity = 1;

    const CliRun run = runInProcess(sim, {"status"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out,
             QString("Firmware version:    0.8.2\n"
                     "Hardware revision:   Revision 2 (r005)\n"
                     "Drive firmware:      Unknown\n"
                     "Operating mode:      Operational\n"
                     "E-stop and faults:   Motor Faults: Tracking Error! Over Current! \n"
                     "Active profile:      2 (GT3)\n"
                     "Default profile:     1\n"
                     "Profile count:       4\n"
                     "Effects in memory:   Constantforce, Spring*   (* changed by the game in the "
                     "last 30 s)\n"
                     "Bus error counter:   1\n"
                     "Event log verbosity: 1 (FFB effect creation, deletion and activation)\n"));
    QVERIFY(!sim.link.deviceHandleOpen()); // the CLI closes what it opened
}

void CliTest::statusAsJson()
{
    SimulatedDevice sim;
    // With the E-stop pressed, the JSON gives operating mode 6 as a number and as text, next to
    // the E-stop text and flag.
    sim.wheelBase.firmware.estopPressed = true;
    sim.wheelBase.firmware.effectsInMemory = 0x1;

    const CliRun run = runInProcess(sim, {"status", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json["firmwareVersion"].toString(), QString("0.9.2"));
    QCOMPARE(json["operatingMode"].toInt(), 6);
    QCOMPARE(json["operatingModeText"].toString(),
             QString("Waiting for faults to clear. Release E-stop?"));
    QCOMPARE(json["estopFaultText"].toString(), QString("E-Stop is PRESSED."));
    QCOMPARE(json["estopPressed"].toBool(), true);
    QCOMPARE(json["effects"].toArray().size(), 1);
    QCOMPARE(json["effects"].toArray()[0].toObject()["name"].toString(), QString("Constantforce"));
    QCOMPARE(json["busErrorCounter"].toInt(), 1);
}

void CliTest::statusNamesTheActiveProfile_data()
{
    QTest::addColumn<QByteArray>("activeProfile"); // as the status carries it; empty: as stored
    QTest::addColumn<QString>("line");
    QTest::addColumn<QJsonValue>("name");
    QTest::newRow("stored") << QByteArray() << "1 (Road car)" << QJsonValue("Road car");
    QTest::newRow("safe profile") << QByteArray("\x00\x00", 2) << "0 (Safe profile)"
                                  << QJsonValue("Safe profile");
    // Nothing to read: the number alone, said to be missing, and no request for it.
    QTest::newRow("past the list")
        << QByteArray("\x09\x00", 2) << "9 (no such profile; the wheel base has 4)" << QJsonValue();
}

void CliTest::statusNamesTheActiveProfile()
{
    QFETCH(QByteArray, activeProfile);
    QFETCH(QString, line);
    QFETCH(QJsonValue, name);
    SimulatedDevice sim;
    // An empty row leaves the status as the device builds it. Otherwise overrideStatusBytes(19, …)
    // puts the row's two bytes into it; the rows pair those bytes with profiles 0 and 9.
    if (!activeProfile.isEmpty())
        sim.wheelBase.overrideStatusBytes(19, activeProfile);

    CliRun run = runInProcess(sim, {"status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("\nActive profile:      " + line + "\n"), qPrintable(run.out));
    run = runInProcess(sim, {"status", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["activeProfileName"], name);
    // For a number past the list, activeProfileName is null and no profile data is requested.
    if (name.isNull())
        QVERIFY(sim.wheelBase.receivedWithCode(Command::RequestProfileData).empty());
}

void CliTest::noDevice()
{
    SimulatedDevice sim;
    sim.wheelBase.unplug();
    const CliRun run = runInProcess(sim, {"status"});
    // Unplugged before the run gives exit 1, nothing on stdout, and one line naming the id looked
    // for, 1209:5171 by default. After setIds the message follows the new id, in lower-case hex
    // padded to four digits (00ab).
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString("quorvane-cli: no wheel base found (looked for USB id 1209:5171)\n"));

    sim.link.setIds(DeviceIds{0x1234, 0x00AB});
    QCOMPARE(runInProcess(sim, {"status"}).err,
             QString("quorvane-cli: no wheel base found (looked for USB id 1234:00ab)\n"));
}

void CliTest::foundButNoPermission()
{
    SimulatedDevice sim;
    sim.wheelBase.setAccessDenied(true);
    const CliRun run = runInProcess(sim, {"status"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // The commands install the copy of the rule shipped with the tool.
    const QString rule = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         "/../share/quorvane-config/60-quorvane-config.rules");
    // The rule file must exist at that path, so the printed cp command names a real file.
    QVERIFY(QFileInfo(rule).isFile());
    QCOMPARE(
        run.err,
        QString("quorvane-cli: a wheel base was found (USB id 1209:5171) but cannot be opened: "
                "this user has no permission to use it.\n"
                "To allow access, install the udev rule that comes with the tool:\n"
                "  sudo cp %1 /etc/udev/rules.d/60-quorvane-config.rules\n"
                "  sudo udevadm control --reload-rules && sudo udevadm trigger "
                "--subsystem-match=hidraw --action=change\n")
            .arg(rule));
    // Missing permission is detected before any report is sent.
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CliTest::udevCommandsKeepThePathWhole_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("word");
    // One path with nothing to quote, one with a space, and one with shell metacharacters. word is
    // the single shell word expected in the cp command.
    QTest::newRow("plain") << "/usr/share/quorvane-config/60-quorvane-config.rules"
                           << "/usr/share/quorvane-config/60-quorvane-config.rules";
    QTest::newRow("blank") << "/home/ann/my build/share/60-quorvane-config.rules"
                           << "'/home/ann/my build/share/60-quorvane-config.rules'";
    QTest::newRow("quote, dollar, semicolon")
        << "/home/o'neil/$(reboot);x/60-quorvane-config.rules"
        << "'/home/o'\\''neil/$(reboot);x/60-quorvane-config.rules'";
}

// The commands shown to be pasted into a terminal copy exactly that file.
void CliTest::udevCommandsKeepThePathWhole()
{
    QFETCH(QString, rule);
    QFETCH(QString, word);
    const QString copy = udevRuleCommands(rule).value(0);
    QCOMPARE(copy, "sudo cp " + word + " /etc/udev/rules.d/60-quorvane-config.rules");
    QProcess shell;
    // A real shell expands word, and printf %s prints its argument unchanged. Getting the exact
    // path back shows that word is one argument and that nothing in it runs.
    shell.start("/bin/sh", {"-c", "printf %s " + word});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), rule);
}

void CliTest::deviceLostDuringTheRequest()
{
    SimulatedDevice sim;
    // Unplugging as the status request arrives makes the request fail part way. The run must exit
    // 1 with a single error line and no partial JSON.
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::RequestStatus)
            sim.wheelBase.unplug();
    });
    const CliRun run = runInProcess(sim, {"status", "--json"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("quorvane-cli: lost the wheel base (USB id 1209:5171)"),
             qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
}

void CliTest::profiles()
{
    SimulatedDevice sim;
    // Profile 3 becomes default while profile 1 stays active, so both markers appear, on different
    // rows.
    sim.wheelBase.settings.setDefault(3);
    CliRun run = runInProcess(sim, {"profiles"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("  0  Safe profile\n"
                              "  1  Road car                 active\n"
                              "  2  GT3\n"
                              "  3  Drift                    default\n"));

    run = runInProcess(sim, {"profiles", "--json"});
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["profiles"].toArray().size(), 4);
    QCOMPARE(json["profiles"].toArray()[3].toObject()["default"].toBool(), true);
}

void CliTest::profileDetailAndSelect()
{
    SimulatedDevice sim;
    // A copy of profile 2 is changed and written back through writeProfile, so the CLI reads the
    // new values.
    ProfileRecord gt3 = sim.wheelBase.settings.working.profiles[2];
    gt3.bumbstoprange = 15;
    gt3.dxdampinggain = int8_t(200);
    gt3.kelva_inertia = 10000;
    // Three values packed into one word; the CLI shows them on one line as frequency, Q and gain.
    gt3.kelva_peakingnotchfilter = (500u << 16) | (7u << 8) | 195u;
    sim.wheelBase.settings.writeProfile(2, gt3);

    CliRun run = runInProcess(sim, {"profile", "2"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Profile 2: GT3\n"));
    QVERIFY(run.out.contains("  Bumpstop range               15 ° (510 ° lock-to-lock)\n"));
    QVERIFY(run.out.contains("  Peaking and notch filter     50.0 Hz, Q 0.7, -6.0 dB\n"));
    QVERIFY(run.out.contains("  Drive inertia                100.00 %\n"));
    QVERIFY(run.out.contains("  Damping effect               200 %\n"));

    // With 4 profiles the numbers run 0 to 3, so 4 is a bad value. It gives exit 2, and the
    // message states the range.
    run = runInProcess(sim, {"profile", "4"});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err,
             QString("quorvane-cli: there is no profile 4: the wheel base has 4 (0 to 3)\n"));

    run = runInProcess(sim, {"select", "3"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("Active profile: 3 (Drift)\n"));
    // select changes the device's active profile, not just the printed line.
    QCOMPARE(sim.wheelBase.settings.activeProfile, uint16_t(3));
}

void CliTest::hardwareNotConfigured()
{
    SimulatedDevice sim;
    // Indexing mode 0 makes the output open with the not-set-up note, and torque constant 0 is
    // shown as missing rather than as a number.
    sim.wheelBase.settings.working.hardware.indexingMode = 0;
    sim.wheelBase.settings.working.hardware.torqueConstant = 0;
    const CliRun run = runInProcess(sim, {"hardware"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("The motor is not set up yet (indexing mode 0)"));
    QVERIFY(run.out.contains("  Indexing mode                  Manual indexing\n"));
    QVERIFY(run.out.contains("  Torque constant                Torque Constant missing\n"));
}

void CliTest::analogAndEventLog()
{
    SimulatedDevice sim;
    // Axis 6 is the Hat row. Pin 13 shows as External Pot 3, and invert 1 as "yes".
    sim.wheelBase.settings.working.analog.axes[6] = {13, 1, 7, 65000};
    CliRun run = runInProcess(sim, {"analog"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("  Hat       External Pot 3           yes            7    65000\n"));

    run = runInProcess(sim, {"eventlog"});
    QCOMPARE(run.exitCode, 0);
    // The whole log is printed, from the boot entry through the entry for the download request
    // itself.
    QVERIFY(run.out.startsWith("Quorvane Boot : 0\n"));
    QVERIFY(run.out.endsWith("Command: Event log download request : 0\n"));
    // Logging resumes once the log is read.
    QCOMPARE(sim.wheelBase.receivedReports().back().code(), uint8_t(Command::ResumeEventLogging));
}

void CliTest::analogExportAndImport()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    const QString path = dir.filePath("pedals.ini");
    // A reference, so assigning to onDevice later changes the device's analog block directly.
    AnalogSettings &onDevice = sim.wheelBase.settings.working.analog;
    onDevice.axes[6] = {13, 1, 7, 65000};
    const AnalogSettings exported = onDevice;

    CliRun run = runInProcess(sim, {"analog", "export", path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "Exported to " + path + "\n");
    AnalogSettings inFile;
    QVERIFY(readAnalogSettingsFile(path, inFile));
    // The file must hold exactly the device's block.
    QVERIFY(std::memcmp(&inFile, &exported, sizeof inFile) == 0);

    // Cleared on the device, so the import has to write the whole block back.
    onDevice = AnalogSettings();
    run = runInProcess(sim, {"analog", "import", path, "--json"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(std::memcmp(&onDevice, &exported, sizeof onDevice) == 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["loadedFrom"].toString(), path);
    QCOMPARE(json["axes"].toArray()[6].toObject()["input"].toString(), QString("External Pot 3"));

    // A file that is not one sends nothing; a place that cannot be written fails.
    sim.wheelBase.clearReceivedReports();
    run = runInProcess(sim, {"analog", "import", dir.filePath("missing.ini")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("quorvane-cli: could not load "));
    QVERIFY(sim.wheelBase.receivedWithCode(Command::SetAnalogSettings).empty());
    // path is a file, so a file below it cannot be created, and the run exits 2.
    run = runInProcess(sim, {"analog", "export", path + "/below-a-file.ini"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("quorvane-cli: could not write "));

    // The device going away mid-import is not reported as done.
    sim.wheelBase.failWritesOfCode(Command::SetAnalogSettings);
    run = runInProcess(sim, {"analog", "import", path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
}

void CliTest::verbosity()
{
    SimulatedDevice sim;
    // Verbosity 2 is set on the device and echoed with its description. 3 is rejected as a bad
    // value with exit 2.
    const CliRun run = runInProcess(sim, {"verbosity", "2"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(
        run.out,
        QString("Event log verbosity: 2 (FFB effect value data (warning: fills log very fast))\n"));
    QCOMPARE(sim.wheelBase.firmware.eventLogVerbosity, uint8_t(2));
    QCOMPARE(runInProcess(sim, {"verbosity", "3"}).exitCode, 2);
}

// One that opens but does not answer: the finding says so, with its advice,
// and a support report can still be written.
void CliTest::diagnoseSilentWheelBase()
{
    SimulatedDevice sim;
    // The device opens but does not reply. The diagnosis still exits 0, because the finding is its
    // result. Its advice points to the report command and says nothing of the USB cable.
    sim.wheelBase.setAnswering(false);
    CliRun run = runInProcess(sim, {"diagnose"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("1 problem\n\nProblem: The wheel base is connected but not "
                                "answering\n"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("Turn the wheel base off and on again."));
    QVERIFY(run.out.contains("From the command line: quorvane-cli report FILE"));
    QVERIFY(!run.out.contains("USB cable"));

    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    run = runInProcess(sim, {"report", path});
    QCOMPARE(run.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    // The written report marks the device as opened but not answering, and lists the not-answering
    // finding first.
    QCOMPARE(report["device"].toObject()["openedButNotAnswering"].toBool(), true);
    QCOMPARE(report["findings"].toArray()[0].toObject()["key"].toString(),
             QString("not-answering"));
}

void CliTest::diagnoseEstopAndEncoderFault()
{
    SimulatedDevice sim;
    sim.wheelBase.pressEstop(true);
    // An E-stop press plus an encoder drive fault gives two findings, E-stop first.
    sim.wheelBase.firmware.driveFaults = 0x10;

    CliRun run = runInProcess(sim, {"diagnose", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QJsonParseError error;
    QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json["summary"].toString(), QString("2 problems"));
    // Without --eventlog the log is not read, and the JSON says so.
    QCOMPARE(json["eventLogIncluded"].toBool(), false);
    const QJsonArray findings = json["findings"].toArray();
    QCOMPARE(findings.size(), 2);
    const QJsonObject estop = findings[0].toObject();
    QCOMPARE(estop["key"].toString(), QString("estop-pressed"));
    QCOMPARE(estop["severity"].toString(), QString("problem"));
    QCOMPARE(estop["title"].toString(), QString("The E-stop is pressed"));
    QVERIFY(estop["advice"].toString().startsWith("Take your hands off the wheel"));
    QCOMPARE(findings[1].toObject()["key"].toString(), QString("fault-encoder"));
    QVERIFY(findings[1].toObject()["explanation"].toString().contains("\"Encoder Fault!\""));

    run = runInProcess(sim, {"diagnose"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("2 problems\n\nProblem: The E-stop is pressed\n  The wheel base "
                                "reports its E-stop as pressed"),
             qPrintable(run.out));
    QVERIFY(run.out.contains("\nProblem: The drive cannot read the motor's position\n"));
    // Every line of the text output fits in 78 characters.
    for (const QString &line : run.out.split('\n'))
        QVERIFY2(line.size() <= 78, qPrintable(line));

    // The event log adds what the firmware recorded while the E-stop was pressed.
    json = QJsonDocument::fromJson(
               runInProcess(sim, {"diagnose", "--eventlog", "--json"}).out.toUtf8())
               .object();
    QCOMPARE(json["eventLogIncluded"].toBool(), true);
    QCOMPARE(json["findings"].toArray().last().toObject()["key"].toString(),
             QString("log-fault-waits"));
    // Reading the log pauses logging, and the last report sent resumes it.
    QCOMPARE(sim.wheelBase.receivedReports().back().code(), uint8_t(Command::ResumeEventLogging));

    // Released and cleared, there is nothing to say.
    sim.wheelBase.pressEstop(false);
    sim.wheelBase.firmware.driveFaults = 0;
    QCOMPARE(runInProcess(sim, {"diagnose"}).out, QString("Nothing wrong found.\n"));

    // Where a command does what the advice asks of a window button, the text names it.
    QCOMPARE(runInProcess(sim, {"default", "2"}).exitCode, 0); // not saved yet
    // The unsaved default change produces advice that ends with the CLI command matching the
    // window's save button.
    run = runInProcess(sim, {"diagnose"});
    QVERIFY2(run.out.endsWith("saved ones.\n  From the command line: quorvane-cli save\n"),
             qPrintable(run.out));
}

void CliTest::recordWritesWhatTheViewOpens()
{
    SimulatedDevice sim;
    // Two buttons held, so the last recorded report can be checked for them.
    sim.wheelBase.inputs.buttons = 0x3;
    QTemporaryDir dir;
    const QString path = dir.filePath("lap.csv");
    CliRun run = runInProcess(sim, {"record", "2", path});
    QCOMPARE(run.exitCode, 0);
    // Two seconds at 1000 Hz. The pattern allows 1.900–1.999 s and 1900–1999 reports, since timing
    // varies, but it requires 0 gaps.
    QVERIFY2(QRegularExpression("^Recorded 1\\.9\\d\\d s \\(19\\d\\d reports, 0 gaps\\) to " +
                                QRegularExpression::escape(path) + "\n$")
                 .match(run.out)
                 .hasMatch(),
             qPrintable(run.out));
    Recording recording;
    QString error;
    QVERIFY2(loadRecording(path, recording, error), qPrintable(error));
    // A copy: the packed record's field cannot be bound to a reference.
    QCOMPARE(int(recording.trace.context.steeringRange),
             int(sim.wheelBase.settings.working.profiles[1].steeringrange));
    QCOMPARE(recording.trace.reports.back().input.buttons, 0x3u);

    // A file that cannot be written is said before the device is read.
    run = runInProcess(sim, {"record", "2", dir.filePath("no/such/folder/lap.csv")});
    QCOMPARE(run.exitCode, int(CliUsageError));
    QVERIFY2(run.err.contains("there is no folder"), qPrintable(run.err));
    QCOMPARE(runInProcess(sim, {"record", "0", path}).exitCode, int(CliUsageError));
    QCOMPARE(runInProcess(sim, {"record", "3601", path}).exitCode, int(CliUsageError));
}

void CliTest::linkFiguresWithUsbTrouble()
{
    SimulatedDevice sim;
    CliRun run = runInProcess(sim, {"link"});
    QCOMPARE(run.exitCode, 0);
    // Measured over 3 s, the simulated device gives a 1000 Hz rate with no gaps over 2 ms.
    QVERIFY2(run.out.startsWith("Over 3 s:\nReport rate:                       1000 Hz\n"
                                "Gaps over 2 ms in the last minute: 0\n"),
             qPrintable(run.out));

    // With setUsbTrouble, the JSON must show at least one gap over 2 ms and a longest gap above 2
    // ms.
    sim.wheelBase.setUsbTrouble(true);
    run = runInProcess(sim, {"link", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json["seconds"].toInt(), 3);
    QVERIFY(json["gapsOver2ms"].toInt() > 0);
    QVERIFY(json["longestGapMs"].toDouble() > 2);
    QCOMPARE(json["replies"].toInt(), 3 + 3); // both runs' status requests
    QCOMPARE(json["busErrorCounter"].toInt(), 1);
}

void CliTest::supportReport()
{
    SimulatedDevice sim;
    // The pressed E-stop gives one problem, and the summary also counts one note: two findings in
    // all.
    sim.wheelBase.pressEstop(true);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");

    CliRun run = runInProcess(sim, {"report", path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString("Support report written to %1 (1 problem, 1 note)\n").arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QCOMPARE(report["report"].toString(), QString("Quorvane support report"));
    QCOMPARE(report["tool"].toObject()["version"].toString(), QString("0.9.2"));
    QCOMPARE(report["status"].toObject()["decoded"].toObject()["operatingMode"].toInt(), 6);
    QVERIFY(report["eventLog"].toObject()["lines"].toArray().size() > 0);
    QCOMPARE(report["findings"].toArray().size(), 2);
    // created is a UTC timestamp, so it ends in Z.
    QVERIFY2(report["created"].toString().endsWith('Z'), qPrintable(report["created"].toString()));

    run = runInProcess(sim, {"report", path, "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // With --json, stdout carries only where the report went and the summary.
    QCOMPARE(json, QJsonObject({{"writtenTo", path}, {"summary", "1 problem, 1 note"}}));

    // A folder that is not there, and a folder where the file should go: said
    // before the device is read for seconds.
    const QString missing = dir.filePath("missing");
    // Each target is refused with exit 2 and its own reason. No report reaches the device, since
    // the path is checked before anything is read.
    for (const auto &[target, reason] :
         {std::pair{missing + "/report.json", "there is no folder " + missing},
          std::pair{dir.path(), QString("it is a folder")}}) {
        sim.wheelBase.clearReceivedReports();
        run = runInProcess(sim, {"report", target});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QString("quorvane-cli: Could not write %1: %2\n").arg(target, reason));
        QVERIFY(sim.wheelBase.receivedReports().empty());
    }

    // The device lost half way: no report, not even part of one.
    QVERIFY(QFile::remove(path));
    int pages = 0;
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &received) {
        // pages++ == 50 unplugs on the 51st event log page request, part way through the download.
        // No file, not even a temporary one, may remain in the folder.
        if (received.code() == Command::RequestEventLogPage && pages++ == 50)
            sim.wheelBase.unplug();
    });
    run = runInProcess(sim, {"report", path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY(run.err.startsWith("quorvane-cli: lost the wheel base"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dir.isValid(), true);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void CliTest::noPartialListingWhenTheDeviceGoesAway_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("after");
    // after counts the requests with this code already seen: the device is unplugged when request
    // number after + 1 arrives, so 0 means the first one.
    QTest::newRow("profiles") << QStringList{"profiles"} << int(Command::RequestProfileData) << 4;
    QTest::newRow("status") << QStringList{"status"} << int(Command::RequestProfileData) << 0;
    QTest::newRow("eventlog") << QStringList{"eventlog"} << int(Command::RequestEventLogPage) << 30;
    QTest::newRow("hardware") << QStringList{"hardware"} << int(Command::RequestHardwareSettings)
                              << 0;
    QTest::newRow("diagnose") << QStringList{"diagnose"} << int(Command::RequestAnalogSettings)
                              << 0;
    QTest::newRow("diagnose --eventlog")
        << QStringList{"diagnose", "--eventlog"} << int(Command::RequestEventLogPage) << 30;
}

void CliTest::noPartialListingWhenTheDeviceGoesAway()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(int, after);
    SimulatedDevice sim;
    int seen = 0;
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == code && seen++ == after)
            sim.wheelBase.unplug();
    });
    const CliRun run = runInProcess(sim, arguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    // Every command must give exactly one error line, with nothing on stdout.
    QCOMPARE(run.err.count('\n'), 1);
}

void CliTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Every row fails with exit 2 before any report is sent.
    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"--fast", "status"};
    QTest::newRow("stray argument") << QStringList{"status", "now"};
    QTest::newRow("event log option elsewhere") << QStringList{"report", "x.json", "--eventlog"};
    QTest::newRow("report without file") << QStringList{"report"};
    QTest::newRow("analog export without file") << QStringList{"analog", "export"};
    QTest::newRow("analog with unknown action") << QStringList{"analog", "save", "x.ini"};
    // "12g9" is not hex, and a device id needs both vendor and product.
    QTest::newRow("bad device id") << QStringList{"--device", "12g9:1", "status"};
    QTest::newRow("device id without product") << QStringList{"--device", "1209", "status"};
    QTest::newRow("device option without value") << QStringList{"status", "--device"};
}

void CliTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    SimulatedDevice sim;
    QCOMPARE(runInProcess(sim, arguments).exitCode, 2);
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CliTest::binaryEndToEnd()
{
    // JSON on stdout stays clean even with the device link's diagnostics on.
    CliRun run = runBinary({"--simulate", "--verbose", "status", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(run.err.contains("opened quorvane successfully"));

    // Without --verbose, stderr stays empty.
    run = runBinary({"--simulate", "status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("Operating mode:      Operational\n"));
    QCOMPARE(run.err, QString());

    // No wheel base with this id on any machine.
    run = runBinary({"--device", "0001:fffe", "status"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString("quorvane-cli: no wheel base found (looked for USB id 0001:fffe)\n"));

    // A stray argument prints the usage text and exits 2.
    run = runBinary({"status", "extra"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("Usage:"));
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"

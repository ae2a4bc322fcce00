#include "cli.h"
#include "simfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

CliRun runInProcess(const QStringList &arguments)
{
    CliRun run{-1, {}, {}};
    QTextStream out(&run.out), err(&run.err);
    const auto parsed = parseCliArguments(arguments);
    if (std::holds_alternative<QString>(parsed))
        return {CliUsageError, {}, std::get<QString>(parsed)};
    run.exitCode = runCliCommand(std::get<CliRequest>(parsed), out, err);
    out.flush();
    err.flush();
    return run;
}

CliRun runBinary(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUORVANE_CLI_PATH), arguments);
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
    void statusAsText();
    void statusAsJson();
    void noDevice();
    void deviceLostDuringTheRequest();
    void usageErrors_data();
    void usageErrors();
    void binaryEndToEnd();
};

void CliTest::statusAsText()
{
    SimulatedDevice sim;
    auto &firmware = sim.wheelBase.firmware;
    firmware.fwMinor = 8;
    firmware.driveFwVersion = 0;
    firmware.driveFaults = 0x0006;
    firmware.effectsInMemory = 0x801;
    firmware.effectsRecentlyChanged = 0x800;
    firmware.profileCount = 4;
    firmware.activeProfile = 2;
    firmware.defaultProfile = 1;
    firmware.eventLogVerbosity = 1;

    const CliRun run = runInProcess({"status"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out,
             QString("Firmware version:    0.8.2\n"
                     "Hardware revision:   Revision 2 (r005)\n"
                     "Drive firmware:      Unknown\n"
                     "Operating mode:      Operational\n"
                     "E-stop and faults:   Motor Faults: Tracking Error! Over Current! \n"
                     "Active profile:      2\n"
                     "Default profile:     1\n"
                     "Profile count:       4\n"
                     "Effects in memory:   Constantforce, Spring*   (* changed by the game in the "
                     "last 30 s)\n"
                     "Bus error counter:   1\n"
                     "Event log verbosity: 1 (FFB effect creation, deletion and activation)\n"));
    QVERIFY(!deviceHandleOpen()); // the CLI closes what it opened
}

void CliTest::statusAsJson()
{
    SimulatedDevice sim;
    sim.wheelBase.firmware.estopPressed = true;
    sim.wheelBase.firmware.effectsInMemory = 0x1;

    const CliRun run = runInProcess({"status", "--json"});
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

void CliTest::noDevice()
{
    SimulatedDevice sim;
    sim.wheelBase.unplug();
    const CliRun run = runInProcess({"status"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString("quorvane-cli: no wheel base found (looked for USB id 1209:5171)\n"));

    setDeviceIds(DeviceIds{0x1234, 0x00AB});
    QCOMPARE(runInProcess({"status"}).err,
             QString("quorvane-cli: no wheel base found (looked for USB id 1234:00ab)\n"));
}

void CliTest::deviceLostDuringTheRequest()
{
    SimulatedDevice sim;
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::RequestStatus)
            sim.wheelBase.unplug();
    });
    const CliRun run = runInProcess({"status", "--json"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith("quorvane-cli: lost the wheel base (USB id 1209:5171)"),
             qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
}

void CliTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"--fast", "status"};
    QTest::newRow("stray argument") << QStringList{"status", "now"};
    QTest::newRow("bad device id") << QStringList{"--device", "12g9:1", "status"};
    QTest::newRow("device id without product") << QStringList{"--device", "1209", "status"};
    QTest::newRow("device option without value") << QStringList{"status", "--device"};
}

void CliTest::usageErrors()
{
    QFETCH(QStringList, arguments);
    SimulatedDevice sim;
    QCOMPARE(runInProcess(arguments).exitCode, 2);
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

    run = runBinary({"--simulate", "status"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("Operating mode:      Operational\n"));
    QCOMPARE(run.err, QString());

    // No wheel base with this id on any machine.
    run = runBinary({"--device", "0001:fffe", "status"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString("quorvane-cli: no wheel base found (looked for USB id 0001:fffe)\n"));

    run = runBinary({"status", "extra"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("usage:"));
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"

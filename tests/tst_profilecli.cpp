/*
 * Runs the command-line front end's profile commands in-process against a simulated wheel base,
 * then checks exit codes, printed text and what the device received. run parses the arguments and
 * passes the request to runCliCommand with text streams that land in a CliRun, so each test
 * compares exit code, stdout and stderr as strings. json reads stdout as an object for the --json
 * forms. Each test builds its own SimulatedDevice, and the expected names rely on its starting
 * list of four profiles, 0 to 3. The last test instead starts the built binary several times in
 * simulation mode under a temporary data home.
 */
#include "cli.h"
#include "commands.h"
#include "profilefields.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "profiletransfer.h"
#include "simfixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Outcome of one command: exitCode stays -1 only until runCliCommand sets it, and out and err
// collect standard output and standard error.
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

// A parse failure returns CliUsageError with the parser's message as err and never reaches the
// device. Otherwise the command runs on sim.session, so whatever the device holds afterwards
// carries over to the next run call on the same sim.
CliRun run(SimulatedDevice &sim, const QStringList &arguments)
{
    CliRun result{-1, {}, {}};
    const auto parsed = parseCliArguments(arguments);
    if (std::holds_alternative<QString>(parsed))
        return {CliUsageError, {}, std::get<QString>(parsed)};
    QTextStream out(&result.out), err(&result.err);
    result.exitCode = runCliCommand(sim.session, std::get<CliRequest>(parsed), out, err);
    // QTextStream buffers its writes, so both streams are flushed before the strings are returned;
    // without this, out and err could miss text.
    out.flush();
    err.flush();
    return result;
}

QJsonObject json(const CliRun &run)
{
    // Output that is not a JSON object gives an empty object, so a lookup reads 0, an empty string
    // or false and the comparison fails instead of crashing.
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

QStringList deviceNames(const SimulatedDevice &sim)
{
    // Reads the names straight from the device's working settings, up to profileCount, not from
    // anything the command printed.
    const SettingsImage &working = sim.wheelBase.settings.working;
    QStringList names;
    for (int i = 0; i < working.profileCount; ++i)
        names << profileName(working.profiles[size_t(i)]);
    return names;
}

// Commands that change what the device holds.
size_t changesSent(const SimulatedDevice &sim)
{
    size_t count = 0;
    // Status requests and other reads are not counted, so a refused request must leave this at
    // zero even if it queried the device.
    for (uint8_t code :
         {Command::SetProfileData, Command::SetProfileCount, Command::ActivateProfile,
          Command::SetDefaultProfile, Command::SaveToFlash})
        count += sim.wheelBase.receivedWithCode(code).size();
    return count;
}
} // namespace

// quorvane-cli's profile commands on the virtual wheel base.
class ProfileCliTest : public QObject
{
    Q_OBJECT

private slots:
    void manageProfiles();
    void refusedRequestsChangeNothing_data();
    void refusedRequestsChangeNothing();
    void exportAndImport();
    void deviceLostMidImport();
    void saveMakesItPermanent();
    void changesLastFromOneRunToTheNext();

private:
    QTemporaryDir dir;
};

void ProfileCliTest::manageProfiles()
{
    SimulatedDevice sim;
    // The starting list holds profiles 0 to 3, so the new one lands at 4 and becomes active.
    CliRun result = run(sim, {"add", "Rain setup"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Added profile 4 (Rain setup); it is active now.\n"));
    QCOMPARE(sim.wheelBase.settings.activeProfile, uint16_t(4));

    sim.wheelBase.settings.activate(2);
    // Copy takes the active profile 2 and appends it as 5, which raises the count from 5 to 6.
    result = run(sim, {"copy", "--json"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(json(result)["profile"].toInt(), 5);
    QCOMPARE(json(result)["name"].toString(), QString("Copied profile"));
    QCOMPARE(json(result)["profileCount"].toInt(), 6);
    // The copy differs from its source only in the name: once GT3 is put back, all bytes of the
    // two records must be equal.
    ProfileRecord copy = sim.wheelBase.settings.working.profiles[5];
    setProfileName(copy, "GT3");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&copy), sizeof copy),
             QByteArray(reinterpret_cast<const char *>(&sim.wheelBase.settings.working.profiles[2]),
                        sizeof copy));

    result = run(sim, {"rename", "5", "Wet GT3"});
    QCOMPARE(result.out, QString("Renamed profile 5 (Copied profile) to Wet GT3.\n"));
    result = run(sim, {"default", "5"});
    QCOMPARE(result.out, QString("Default profile: 5 (Wet GT3)\n"));
    QCOMPARE(sim.wheelBase.settings.working.defaultProfile, uint16_t(5));

    // Deleting 2 moves profiles 3 to 5 down by one, so Wet GT3 goes from 5 to 4 and the default
    // mark follows it, while profile 0 becomes active.
    result = run(sim, {"delete", "2"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Deleted profile 2 (GT3); the safe profile 0 is active now.\n"));
    QCOMPARE(deviceNames(sim),
             QStringList({"Safe profile", "Road car", "Drift", "Rain setup", "Wet GT3"}));
    QCOMPARE(sim.wheelBase.settings.working.defaultProfile, uint16_t(4)); // moved with it
    QCOMPARE(sim.wheelBase.settings.activeProfile, uint16_t(0));
    // Nothing in this sequence saved to flash, so the working copy still differs from it.
    QVERIFY(sim.wheelBase.settings.unsaved());
}

void ProfileCliTest::refusedRequestsChangeNothing_data()
{
    // Each row is a request the tool must refuse with exit code 2 and a stderr message containing
    // message, on a device first set to hold profiles entries.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("profiles"); // on the device
    QTest::addColumn<QString>("message");
    QTest::newRow("delete the safe profile") << QStringList{"delete", "0"} << 4 << "safe profile";
    QTest::newRow("delete past the list") << QStringList{"delete", "4"} << 4 << "no profile 4";
    QTest::newRow("rename the safe profile") << QStringList{"rename", "0", "X"} << 4 << "keeps";
    QTest::newRow("name with other characters")
        << QStringList{"add", "Wet*Track"} << 4 << "wants a NAME";
    // A name longer than the tool accepts must be refused before anything is written.
    QTest::newRow("name of 25 characters")
        << QStringList{"add", QString(25, 'x')} << 4 << "wants a NAME";
    QTest::newRow("rename without a name") << QStringList{"rename", "2"} << 4 << "wants N NAME";
    // A file that cannot be read counts as empty and is refused like a bad argument.
    QTest::newRow("import a missing file")
        << QStringList{"import", "/nonexistent/profiles.ini"} << 4 << "File is empty.";
    // With kMaxProfiles on the device, neither add nor copy has room.
    QTest::newRow("add at 500") << QStringList{"add", "One more"} << kMaxProfiles << "as many";
    QTest::newRow("copy at 500") << QStringList{"copy"} << kMaxProfiles << "as many";
}

void ProfileCliTest::refusedRequestsChangeNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, profiles);
    QFETCH(QString, message);
    SimulatedDevice sim;
    // The list is filled to the row's count before the run, so the limit rows start full.
    sim.wheelBase.settings.setProfileCount(uint16_t(profiles));
    const CliRun result = run(sim, arguments);
    // Exit code 2 marks a refused request, unlike the 1 that losing the device gives in
    // deviceLostMidImport.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(changesSent(sim), size_t(0));
}

void ProfileCliTest::exportAndImport()
{
    SimulatedDevice sim;
    // 200 does not fit int8_t and is stored as -56; the file and the import must keep that byte,
    // which the checks read back as uint8_t 200.
    sim.wheelBase.settings.working.profiles[3].dxdampinggain = int8_t(200);
    const QString path = dir.filePath("exported.ini");
    // Export writes profiles 1 to 3 only, so Drift, profile 3, is the file's third entry at index
    // 2.
    CliRun result = run(sim, {"export", path});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Exported 3 profiles to %1\n").arg(path));
    const ProfileFileContents file = readProfileFile(path);
    QCOMPARE(int(file.profiles.size()), 3);
    QCOMPARE(uint8_t(file.profiles[2].dxdampinggain), uint8_t(200));

    // The three imported profiles are appended as 4 to 6, so Drift with its changed gain ends up
    // at 6.
    result = run(sim, {"import", path, "--json"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(json(result)["imported"].toInt(), 3);
    QCOMPARE(json(result)["firstProfile"].toInt(), 4);
    QCOMPARE(json(result)["allImported"].toBool(), true);
    QCOMPARE(deviceNames(sim),
             QStringList({"Safe profile", "Road car", "GT3", "Drift", "Road car", "GT3", "Drift"}));
    QCOMPARE(uint8_t(sim.wheelBase.settings.working.profiles[6].dxdampinggain), uint8_t(200));

    // exported.ini is a file, so no folder can be made below it; the failure gives exit code 2 and
    // names the file.
    result = run(sim, {"export", dir.filePath("exported.ini/below.ini")});
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains("below.ini"), qPrintable(result.err));

    const QString one = dir.filePath("one.ini");
    QString error;
    // A one-profile file checks the singular wording; the device now holds 7 profiles, so the
    // import lands at 7.
    QVERIFY(writeProfileFile(one, {file.profiles[0]}, error));
    result = run(sim, {"import", one});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Imported 1 profile as 7 to 7.\n"));
}

void ProfileCliTest::deviceLostMidImport()
{
    SimulatedDevice sim;
    const QString path = dir.filePath("three.ini");
    ProfileRecord record;
    newProfileRecord(record);
    QString error;
    QVERIFY(writeProfileFile(path, {record, record, record}, error));

    int writes = 0;
    // Each profile goes out as two SetProfileData reports; the third report is the first half of
    // the second imported profile, at index 5, and unplugging there cuts the import short.
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::SetProfileData && ++writes == 3) // profile 5, first half
            sim.wheelBase.unplug();
    });
    const CliRun result = run(sim, {"import", path});
    // Losing the device gives exit code 1 and only the stderr line, with nothing on stdout.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QString("quorvane-cli: lost the wheel base (USB id 1209:5171) while "
                                 "importing profile 2 of 3 from the file\n"));
    // The first imported profile was written and counted, so the count stays at 5, not 4 or 7.
    QCOMPARE(sim.wheelBase.settings.working.profileCount, uint16_t(5));
}

void ProfileCliTest::saveMakesItPermanent()
{
    SimulatedDevice sim;
    QCOMPARE(run(sim, {"add", "Kept"}).exitCode, 0);
    QVERIFY(sim.wheelBase.settings.unsaved());
    const CliRun result = run(sim, {"save"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Settings saved to the wheel base's flash memory.\n"));
    // The device takes the save in before it hears that nothing is unsaved.
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::SetSettingsNotChanged).front().timeMs -
                 sim.wheelBase.receivedWithCode(Command::SaveToFlash).front().timeMs,
             qint64(500));
    // After the save the working copy matches flash, which now holds five profiles including Kept,
    // and the link no longer reports flash as busy.
    QVERIFY(!sim.wheelBase.settings.unsaved());
    QCOMPARE(sim.wheelBase.settings.flash.profileCount, uint16_t(5));
    QVERIFY(!sim.link.flashBusy());

    // With every write failing, save must report failure with exit code 1.
    sim.wheelBase.setWritesFail(true);
    QCOMPARE(run(sim, {"save"}).exitCode, 1);
}

void ProfileCliTest::changesLastFromOneRunToTheNext()
{
    // Each run of the program builds a new virtual wheel base; the device
    // it stands for stays powered in between.
    QTemporaryDir home;
    // Runs the built binary in simulation mode. XDG_DATA_HOME points at home, so the simulated
    // device's state is kept there between runs and not in the user's own data folder.
    // waitForFinished gives up after 30 seconds.
    auto binary = [&](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVANE_CLI_PATH), QStringList{"--simulate"} + arguments);
        process.waitForFinished(30000);
        return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    QCOMPARE(binary({"add", "Rain"}).exitCode, 0);
    // Profile 4 is listed with the active mark, so the earlier run's add reached this run's
    // device.
    QVERIFY(binary({"profiles"}).out.contains("  4  Rain                     active\n"));
    QCOMPARE(binary({"status", "--json"}).exitCode, 0);
    QCOMPARE(binary({"save"}).exitCode, 0);

    // A power cycle forgets the working copy; the flash keeps what was saved.
    const QString dataDir = home.path() + "/Orvelin Devices/quorvane-config";
    // The file must exist here, which proves the earlier runs stored their state under home.
    QVERIFY(QFile::remove(dataDir + "/virtual-wheel-base.session"));
    const CliRun listed = binary({"profiles"});
    // After the reset Rain is still profile 4, read back from flash, but it is no longer active:
    // the line ends right after the name.
    QVERIFY2(listed.out.contains("  4  Rain\n"), qPrintable(listed.out));
}

QTEST_GUILESS_MAIN(ProfileCliTest)
#include "tst_profilecli.moc"

/*
 * Runs the command-line update and backup commands end to end against a simulated wheel base, with
 * the simulation's clock instead of real time. run() parses the arguments the way the CLI does. A
 * parse failure returns straight away as a usage error. Otherwise it runs the request on the
 * simulation's session and collects standard output and error as strings. Each test checks the
 * exit code, the exact text, the firmware image the wheel base received and the backup folders
 * left on disk. The suite turns on QStandardPaths test mode, and init() empties the backups root
 * before every test.
 */
#include "cli.h"
#include "commands.h"
#include "devicebackup.h"
#include "simfixture.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Outcome of one CLI invocation. Both paths of run() set exitCode, so the -1 default only remains
// if run() is bypassed.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// As quorvane-cli runs a command, on the installed (virtual) device.
CliRun run(SimulatedDevice &sim, const QStringList &arguments)
{
    CliRun result;
    const auto parsed = parseCliArguments(arguments);
    // A usage message ends the run here: nothing is printed to out and the device is never
    // touched, which unusableImageIsAUsageError relies on when it checks for no port calls.
    if (const QString *usage = std::get_if<QString>(&parsed))
        return {CliUsageError, {}, *usage};
    // The streams write into result's strings. The flushes below are needed because QTextStream
    // buffers, and without them the last lines could be missing when result is returned.
    QTextStream out(&result.out), err(&result.err);
    result.exitCode = runCliCommand(sim.session, std::get<CliRequest>(parsed), out, err);
    out.flush();
    err.flush();
    return result;
}

QString writeImage(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The file name is fixed, so a second call with the same directory would overwrite the first
    // image.
    QString path = dir.filePath("fw.bootloadable");
    QFile file(path);
    // An open or short-write failure aborts the whole test binary through qFatal rather than
    // failing one check.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
} // namespace

// quorvane-cli update on the virtual wheel base, in virtual time.
class CliUpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Emptying the backups root before each test lets one test expect exactly one backup folder
    // and another expect no backups root at all.
    void init() { QDir(backupsRoot()).removeRecursively(); }
    void updatesAndReportsTheNewVersion();
    void wrongChecksumFails();
    void updatesADeviceLeftInItsBootloader();
    void unusableImageIsAUsageError_data();
    void unusableImageIsAUsageError();
    void failedBackupStopsTheUpdate();
    void backupAlone();
};

void CliUpdateTest::updatesAndReportsTheNewVersion()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // The simulated wheel base starts on 0.9.2, according to the expected output, so this image
    // moves it to 0.9.3.
    const QByteArray image = VirtualWheelBase::firmwareImage({0, 9, 3});
    const QString path = writeImage(dir, image);

    const CliRun result = run(sim, {"update", path});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(sim.wheelBase.receivedImage(), image);
    // The update made exactly one timestamped-or-named backup folder, and it holds backup.ini.
    const QStringList backups = QDir(backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 1);
    const QString folder = backupsRoot() + '/' + backups[0];
    QVERIFY(QFile::exists(folder + "/backup.ini"));
    QCOMPARE(result.out,
             QString("Updating the wheel base from firmware 0.9.2 with %1 (%2 bytes).\n"
                     "Settings backed up in %3.\n"
                     "Firmware update complete; the wheel base is starting the new firmware.\n"
                     "The wheel base now runs firmware 0.9.3.\n")
                 .arg(path)
                 .arg(image.size())
                 .arg(QDir::toNativeSeparators(folder)));
    // Not a terminal: plain lines, a few of them, ending with the whole image.
    const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("Unlocking and erasing program flash memory............"));
    QVERIFY(lines.contains("Uploading Firmware."));
    QVERIFY(lines.contains(QString("%1/%1 bytes sent.").arg(image.size())));
    QVERIFY(lines.contains("Verifying... this should take around 5 seconds."));
    // Progress goes to err as separate lines, fewer than 30 and without carriage returns, because
    // err is not a terminal.
    QVERIFY2(lines.size() < 30, qPrintable(result.err));
    QVERIFY(!result.err.contains('\r'));
}

void CliUpdateTest::wrongChecksumFails()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // The simulated boot loader answers with a wrong checksum, so the CLI exits with 1 and the
    // device is left in its boot loader.
    sim.wheelBase.setBootloaderFault(VirtualWheelBase::BootloaderFault::WrongChecksum);

    const CliRun result = run(sim, {"update", writeImage(dir, QByteArray(1000, 'x'))});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.endsWith("quorvane-cli: Quorvane returned wrong checksum from received "
                                "data, causing the firmware update to fail.\n"));
    QVERIFY(!result.out.contains("complete"));
    QVERIFY(sim.wheelBase.inBootloader());
}

// An update that failed after the erase, and a power cycle: the wheel base
// starts in its boot loader, and only an update brings it back.
void CliUpdateTest::updatesADeviceLeftInItsBootloader()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // Puts the device in its boot loader by hand. It opens the link, sends StartBootloader,
    // advances the clock by the re-enumeration delay and closes the link, so that opening in
    // application mode then fails.
    QVERIFY(sim.openAndClear() && sendCommand(sim.link, Command::StartBootloader));
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    sim.link.closeDevice();
    QVERIFY(sim.wheelBase.inBootloader() && !sim.link.openDevice());
    // Clearing the reports lets the StartBootloader check below cover only the CLI run.
    sim.wheelBase.clearReceivedReports();
    const QByteArray image = VirtualWheelBase::firmwareImage({0, 9, 3});
    const QString path = writeImage(dir, image);

    const CliRun result = run(sim, {"update", path});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(sim.wheelBase.receivedImage(), image);
    // No backup folder is created, because the settings cannot be read in boot loader mode; the
    // warning goes to err and the version is missing from the first output line.
    QVERIFY(!QDir(backupsRoot()).exists());
    QVERIFY(result.err.startsWith("The wheel base is already in firmware upgrade mode: no backup "
                                  "of its settings can be taken.\n"));
    QCOMPARE(result.out, QString("Updating the wheel base with %1 (%2 bytes).\n"
                                 "Firmware update complete; the wheel base is starting the new "
                                 "firmware.\n"
                                 "The wheel base now runs firmware 0.9.3.\n")
                             .arg(path)
                             .arg(image.size()));
    // The CLI flashes the boot loader it found directly, without sending StartBootloader again.
    QVERIFY(sim.wheelBase.receivedWithCode(Command::StartBootloader).empty());

    // Neither mode answers: the usual message.
    sim.wheelBase.unplug();
    const CliRun missing = run(sim, {"update", path});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.startsWith("quorvane-cli: no wheel base found"), qPrintable(missing.err));
}

// One row fails at the file stage, with the system's error text in brackets, and one fails at the
// parser stage. Both rows expect exit code 2.
void CliUpdateTest::unusableImageIsAUsageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{"update", "/nonexistent/fw.bootloadable"}
                                  << "quorvane-cli: Unable to open Quorvane flash file. "
                                     "(/nonexistent/fw.bootloadable: No such file or directory)\n";
    QTest::newRow("no file given")
        << QStringList{"update"}
        << "quorvane-cli: update wants FILE, the firmware image to upload\n";
}

void CliUpdateTest::unusableImageIsAUsageError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    SimulatedDevice sim;
    const CliRun result = run(sim, arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message);
    QCOMPARE(result.out, QString());
    // Refused before the device was even opened.
    QVERIFY(sim.port.calls().isEmpty());
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void CliUpdateTest::failedBackupStopsTheUpdate()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // The write that requests the analog settings fails, so the backup fails. The update stops
    // before StartBootloader and the device stays in application mode.
    sim.wheelBase.failWritesOfCode(Command::RequestAnalogSettings);
    const CliRun result = run(sim, {"update", writeImage(dir, QByteArray(100, 'x'))});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QString("quorvane-cli: the update was not started: reading the analog "
                                 "settings failed\n"));
    QVERIFY(sim.wheelBase.receivedWithCode(Command::StartBootloader).empty());
    QVERIFY(!sim.wheelBase.inBootloader());
}

void CliUpdateTest::backupAlone()
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // The target folder does not exist beforehand; the backup command creates it.
    const QString folder = dir.filePath("set");
    const CliRun result = run(sim, {"backup", folder});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString("Backed up 3 profiles, the analog and the hardware settings in "
                                 "%1.\n")
                             .arg(QDir::toNativeSeparators(folder)));
    DeviceBackup backup;
    QString why;
    QVERIFY2(readBackupSet(folder, backup, why), qPrintable(why));
    // The message counts 3 profiles, but the set holds 4 because profile 0 is stored too.
    QCOMPARE(int(backup.profiles.size()), 4); // the safe profile 0 too
    // backup without a folder is a usage error, exit code 2.
    QCOMPARE(run(sim, {"backup"}).exitCode, 2);
}

QTEST_GUILESS_MAIN(CliUpdateTest)
#include "tst_cliupdate.moc"

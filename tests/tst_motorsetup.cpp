/*
 * Tests the motor set-up path against a simulated wheel base: reading and listing drive
 * configuration files, uploading them in chunks, initialisation and the index search, and the save
 * that ends the wizard. Each test builds its own SimulatedDevice, opens and clears it, makes
 * library calls over sim.link, then checks what the VirtualWheelBase received and the status read
 * back through askQuorvaneStatusNew. Reports are checked by their command codes and raw bytes,
 * with the helpers below pulling out codes and little-endian fields. Waits are measured on the
 * simulated clock, so the tests compare exact gaps between report timestamps.
 */
#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "driveconfig.h"
#include "flashfile.h"
#include "motorsetup.h"
#include "simfixture.h"
#include "status.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Stage = VirtualWheelBase::Motor::Stage;

// Builds a buffer whose byte i is i*7+3 kept to its low byte, so bytes differ from their
// neighbours and a shifted or dropped chunk changes the result. For example, i=0 gives 3 and i=37
// gives 262, stored as 6.
QByteArray patterned(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + 3);
    return data;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

// Keeps the codes of every received report except the data chunks, in arrival order, so the test
// can check the steps that follow an upload without counting chunks.
std::vector<uint8_t> codesAfterChunks(const VirtualWheelBase &wheelBase)
{
    std::vector<uint8_t> codes;
    for (const auto &report : wheelBase.receivedReports()) {
        if (report.code() != Command::TransferDriveConfigData)
            codes.push_back(report.code());
    }
    return codes;
}

// Reads a little-endian 16-bit field: bytes 0x34 then 0x12 at the given position give 0x1234.
uint16_t u16At(const OutputReport &report, size_t at)
{
    return uint16_t(report[at] | (report[at + 1] << 8));
}

// The firmware taken through configuration mode and a hardware block, as
// the wizard's centre page does it, with initialisation now running.
void startInitialising(SimulatedDevice &sim)
{
    // The order matters: the helper ends by checking that the motor stage is Initialising after
    // these three calls.
    QVERIFY(setTemporaryCenteringMode(sim.link));
    QVERIFY(unsetInitialConfigDone(sim.link));
    QVERIFY(setHardwareData(sim.link, sim.data.hardwareSettings));
    QCOMPARE(sim.wheelBase.motor.stage, Stage::Initialising);
}
} // namespace

// The motor set-up below the wizard: the drive configuration files and their
// upload, the sequence that saves the set-up, and the virtual wheel base's
// motor model they run against.
class MotorSetupTest : public QObject
{
    Q_OBJECT

private slots:
    void torqueConstantField_data();
    void torqueConstantField();
    void uploadChunksThenApplies_data();
    void uploadChunksThenApplies();
    void largestFileAnnouncesItsWholeLength();
    void refusedFilesSendNothing_data();
    void refusedFilesSendNothing();
    void lostConnectionStopsTheUpload();
    void listShowsDrcFilesInNameOrder();
    void madeUpFileIsOfferedOnlyOnTheVirtualWheelBase();
    void announcedLengthMustMatch();
    void initialisationTakesItsTimeOrNeverCompletes();
    void indexIsFoundWhenTheWheelCrossesIt();
    void finishSavesTheSetUpToFlash_data();
    void finishSavesTheSetUpToFlash();
    void abortBeforeInitialisationLeavesSetUpDue();
    void powerUpFollowsTheFlash();
};

void MotorSetupTest::torqueConstantField_data()
{
    QTest::addColumn<double>("torqueConstant");
    QTest::addColumn<int>("field");
    QTest::newRow("1.23") << 1.23 << 1230;
    QTest::newRow("negative") << -0.5 << 0;
    QTest::newRow("unknown") << 0.0 << 0;
    QTest::newRow("rounds half up") << 0.0005 << 1;
    QTest::newRow("rounds down") << 0.0004 << 0;
    QTest::newRow("the spin box's maximum") << kMaxTorqueConstant << 10000;
    QTest::newRow("past 16 bits is held") << 70.0 << 65535;
}

void MotorSetupTest::torqueConstantField()
{
    QFETCH(double, torqueConstant);
    QFETCH(int, field);
    QCOMPARE(int(::torqueConstantField(torqueConstant)), field);
}

// Chunks carry at most 55 bytes each, so 56 bytes split into 55 and 1, and 110 bytes into exactly
// two full chunks with no empty third chunk.
void MotorSetupTest::uploadChunksThenApplies_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QVector<int>>("chunks");
    QTest::newRow("56 bytes") << 56 << QVector<int>{55, 1};
    QTest::newRow("one byte") << 1 << QVector<int>{1};
    QTest::newRow("two full chunks") << 110 << QVector<int>{55, 55};
}

void MotorSetupTest::uploadChunksThenApplies()
{
    QFETCH(int, size);
    QFETCH(QVector<int>, chunks);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    const QByteArray data = patterned(size);
    QVector<DriveConfigProgress> progress;

    QVERIFY(
        uploadDriveConfig(sim.link, data, [&](const DriveConfigProgress &p) { progress << p; }));

    const auto sent = sim.wheelBase.receivedWithCode(Command::TransferDriveConfigData);
    QCOMPARE(int(sent.size()), chunks.size());
    QByteArray carried;
    for (size_t i = 0; i < sent.size(); ++i) {
        // Byte 2 marks the first chunk with 1 and later ones with 0, byte 3 holds the chunk
        // length, and the payload starts at byte 4.
        QCOMPARE(int(sent[i].bytes[2]), i == 0 ? 1 : 0);
        QCOMPARE(int(sent[i].bytes[3]), chunks[int(i)]);
        carried.append(reinterpret_cast<const char *>(sent[i].bytes.data() + 4), chunks[int(i)]);
        if (i > 0)
            QCOMPARE(sent[i].timeMs - sent[i - 1].timeMs, qint64(kDriveConfigChunkGapMs));
    }
    // Joining the payloads in order must rebuild the file exactly, which the patterned bytes make
    // sure of.
    QCOMPARE(carried, data);

    // After the chunks come exactly these four codes in this order. Code 26 carries the file
    // length in bytes 2–3, code 38 carries 0, and 28 follows 30 after the restart wait.
    const std::vector<uint8_t> expected = {26, 38, 30, 28};
    QCOMPARE(codesAfterChunks(sim.wheelBase), expected);
    QCOMPARE(u16At(sim.wheelBase.receivedWithCode(26).front().bytes, 2), uint16_t(size));
    QCOMPARE(u16At(sim.wheelBase.receivedWithCode(38).front().bytes, 2), uint16_t(0));
    QCOMPARE(sim.wheelBase.receivedWithCode(28).front().timeMs -
                 sim.wheelBase.receivedWithCode(30).front().timeMs,
             qint64(kDriveConfigRestartMs));

    // One progress report per chunk, plus a final report for the Applying stage.
    QCOMPARE(progress.size(), chunks.size() + 1);
    QCOMPARE(progress.first().bytesSent, chunks.first());
    QCOMPARE(progress.last().stage, DriveConfigProgress::Applying);

    // The firmware counted the bytes in its status and the drive took them.
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int(sim.link.deviceStatus.drcBytesReceived), size);
    QCOMPARE(sim.wheelBase.motor.driveConfiguration, data);
}

// The largest accepted file still fits the 16-bit length field as 0xFFFF, while 65536 bytes is
// refused in refusedFilesSendNothing. Both the drive model and the firmware's byte count must hold
// the whole file.
void MotorSetupTest::largestFileAnnouncesItsWholeLength()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("largest.drc");
    writeFile(path, patterned(kMaxDriveConfigBytes));
    QByteArray data;
    QString problem;
    QVERIFY2(readDriveConfigFile(path, data, problem), qPrintable(problem));

    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(uploadDriveConfig(sim.link, data));
    QCOMPARE(u16At(sim.wheelBase.receivedWithCode(26).front().bytes, 2), uint16_t(0xFFFF));
    QCOMPARE(sim.wheelBase.motor.driveConfiguration.size(), kMaxDriveConfigBytes);
    QCOMPARE(int(sim.wheelBase.currentStatus().drcBytesReceived), kMaxDriveConfigBytes);
}

// Each row names a fragment the error message must contain. The message must also show the path
// with native separators.
void MotorSetupTest::refusedFilesSendNothing_data()
{
    QTest::addColumn<int>("size"); // -1: no file at all
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << 0 << "is empty";
    QTest::newRow("one byte past 16 bits") << 65536 << "too large";
    QTest::newRow("missing") << -1 << "Could not read";
}

void MotorSetupTest::refusedFilesSendNothing()
{
    QFETCH(int, size);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("motor.drc");
    if (size >= 0)
        writeFile(path, patterned(size));

    // A refused read must leave the caller's buffer as it was, so it is filled with a marker
    // beforehand.
    QByteArray data = "untouched";
    QString said;
    QVERIFY(!readDriveConfigFile(path, data, said));
    QVERIFY2(said.contains(problem), qPrintable(said));
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
    QCOMPARE(data, QByteArray("untouched"));

    // The upload refuses such data on its own too.
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // The missing-file row uploads an empty buffer, because qMax turns -1 into 0. Either way, not
    // a single report may reach the wheel base.
    QVERIFY(!uploadDriveConfig(sim.link, patterned(qMax(size, 0))));
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

// 120 bytes go out as three chunks (55, 55 and 10). The write of the following drive configuration
// command fails, which must drop the link and stop before the drive is initialised.
void MotorSetupTest::lostConnectionStopsTheUpload()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    sim.wheelBase.failWritesOfCode(Command::DriveConfigCommand);
    QVERIFY(!uploadDriveConfig(sim.link, patterned(120)));
    QVERIFY(!sim.link.connected);
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::TransferDriveConfigData).size(), size_t(3));
    QVERIFY(sim.wheelBase.receivedWithCode(Command::InitializeDrive).empty());
}

// The shipped folder holds an upper-case .DRC, files that are not .drc, a file named just "drc"
// and a directory named folder.drc. Only the two real .drc files may be listed from it, and a
// folder that does not exist is skipped.
void MotorSetupTest::listShowsDrcFilesInNameOrder()
{
    QTemporaryDir shipped, user;
    for (const char *name : {"b.drc", "a.DRC", "notes.txt", "drc"})
        writeFile(shipped.filePath(name), "x");
    QVERIFY(QDir(shipped.path()).mkdir("folder.drc"));
    for (const char *name : {"b.drc", "C.drc", "locked.drc"})
        writeFile(user.filePath(name), "y");
    // Listed although it cannot be read, so choosing it tells the user why
    // (shows only when the tests do not run as root).
    QVERIFY(QFile::setPermissions(user.filePath("locked.drc"), {}));

    const QVector<DriveConfigFile> files =
        listDriveConfigFiles({shipped.path(), user.path(), shipped.filePath("does-not-exist")});
    QStringList names;
    for (const DriveConfigFile &file : files)
        names << file.name;
    // Names are sorted without regard to case ("a.DRC" before "b.drc" before "C.drc"), and b.drc
    // appears only once even though both folders hold it.
    QCOMPARE(names, QStringList({"a.DRC", "b.drc", "C.drc", "locked.drc"}));
    // The user's copy stands for the shipped one of the same name.
    QCOMPARE(QFileInfo(files[1].path).canonicalFilePath(),
             QFileInfo(user.filePath("b.drc")).canonicalFilePath());
}

void MotorSetupTest::madeUpFileIsOfferedOnlyOnTheVirtualWheelBase()
{
    // Test mode points the standard locations at test folders, so the user's real drive
    // configurations do not affect the listing.
    QStandardPaths::setTestModeEnabled(true);
    const QString madeUp = "demo-virtual-motor.drc";
    QVERIFY(QFileInfo(demoDriveConfigDir() + "/" + madeUp).isFile());
    const auto listed = [] {
        QStringList names;
        for (const DriveConfigFile &file : listDriveConfigFiles(driveConfigDirs()))
            names << file.name;
        return names;
    };
    QVERIFY2(!listed().contains(madeUp), qPrintable(driveConfigDirs().join(", ")));
    setDemoDriveConfigsOffered(true);
    const QStringList onVirtualWheelBase = listed();
    // The switch is turned back off before checking, so a failed check cannot leave demo files
    // offered to later tests.
    setDemoDriveConfigsOffered(false);
    QVERIFY(onVirtualWheelBase.contains(madeUp));
}

void MotorSetupTest::announcedLengthMustMatch()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(setTemporaryCenteringMode(sim.link));
    // The firmware is told to expect 31 bytes but receives only 30.
    const QByteArray data = patterned(30);
    QVERIFY(transferDriveConfigData(sim.link, true,
                                    reinterpret_cast<const uint8_t *>(data.constData()), 30));
    QVERIFY(driveConfigCommand(sim.link, 31));
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // The mismatch is shown as operating mode 19 in the status.
    QCOMPARE(sim.link.deviceStatus.operatingMode, 19);
    // A drive without its configuration does not start.
    QVERIFY(initializeDrive(sim.link));
    QCOMPARE(sim.wheelBase.motor.stage, Stage::Configuring);
}

// With initialisationMs set to 4000, the motor reports initialised at exactly 4000 ms after the
// hardware block and not at 3999.
void MotorSetupTest::initialisationTakesItsTimeOrNeverCompletes()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    VirtualWheelBase &wheelBase = sim.wheelBase;
    wheelBase.motor.initialisationMs = 4000;
    startInitialising(sim);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // While initialising, the status shows operating mode 2. Once done, it shows the wizard's
    // paused mode.
    QCOMPARE(sim.link.deviceStatus.operatingMode, 2);
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 0);

    sim.clock.advance(3999);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 0);
    sim.clock.advance(1);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 1);
    QCOMPARE(sim.link.deviceStatus.operatingMode, kPausedForWizardMode);

    // Back to configuration, and this time the motor never comes up until
    // the fault goes.
    wheelBase.motor.failInitialisation = true;
    // Unsetting the initial configuration clears motorInitialized at once. A fresh hardware block
    // then starts initialisation again, this time with the fault set.
    QVERIFY(unsetInitialConfigDone(sim.link));
    QCOMPARE(int(wheelBase.currentStatus().motorInitialized), 0);
    QVERIFY(setHardwareData(sim.link, sim.data.hardwareSettings));
    sim.clock.advance(60000);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 0);
    QCOMPARE(sim.link.deviceStatus.operatingMode, 2);
    // Once the fault is cleared, the next status shows the motor initialised without any more time
    // passing.
    wheelBase.motor.failInitialisation = false;
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 1);
}

void MotorSetupTest::indexIsFoundWhenTheWheelCrossesIt()
{
    const uint16_t index = VirtualWheelBase::kEncoderIndexPosition;
    // Runs once starting at 32767 and once starting 1000 past the index. In each run the wheel is
    // first taken to the index's near side (index−1 or the index itself) without being counted as
    // found. Only the next move across it sets indexPointFound.
    for (const bool startBeyond : {false, true}) {
        SimulatedDevice sim;
        QVERIFY(sim.openAndClear());
        VirtualWheelBase &wheelBase = sim.wheelBase;
        wheelBase.turnWheelTo(startBeyond ? index + 1000 : 32767);
        startInitialising(sim);
        // The index is only looked for after initialisation has finished, and an unmoved wheel
        // must not report it found.
        sim.clock.advance(wheelBase.motor.initialisationMs);
        QVERIFY(askQuorvaneStatusNew(sim.link));
        QCOMPARE(int(sim.link.deviceStatus.indexPointFound), 0);

        // Turning on the same side finds nothing; crossing finds it.
        wheelBase.turnWheelTo(startBeyond ? 65535 : 0);
        wheelBase.turnWheelTo(startBeyond ? index : index - 1);
        QVERIFY(askQuorvaneStatusNew(sim.link));
        QCOMPARE(int(sim.link.deviceStatus.indexPointFound), 0);
        wheelBase.turnWheelTo(startBeyond ? index - 1 : index);
        wheelBase.turnWheelTo(32767);
        QVERIFY(askQuorvaneStatusNew(sim.link));
        QCOMPARE(int(sim.link.deviceStatus.indexPointFound), 1);
    }
}

void MotorSetupTest::finishSavesTheSetUpToFlash_data()
{
    QTest::addColumn<bool>("manualIndexing");
    QTest::newRow("automatic indexing") << false;
    QTest::newRow("manual indexing") << true;
}

void MotorSetupTest::finishSavesTheSetUpToFlash()
{
    QFETCH(bool, manualIndexing);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    VirtualWheelBase &wheelBase = sim.wheelBase;
    startInitialising(sim);
    sim.clock.advance(wheelBase.motor.initialisationMs);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // The wizard is left with the drive running. The reports received so far are then cleared, so
    // the order check covers only finishMotorSetup.
    QVERIFY(abortMotorWizard(sim.link)); // the drive goes on
    wheelBase.clearReceivedReports();

    QVERIFY(finishMotorSetup(sim.link, sim.data, 1.23, manualIndexing));

    // The exact order of codes that finishMotorSetup sends. Code 11 comes first and last, and 37
    // follows 4 after the save wait.
    const std::vector<uint8_t> order = {11, 15, 34, 21, 4, 37, 11};
    std::vector<uint8_t> codes;
    for (const auto &report : wheelBase.receivedReports())
        codes.push_back(report.code());
    QCOMPARE(codes, order);
    // The link stays busy with flash afterwards, which keeps the status loop from sending in the
    // meantime.
    QVERIFY(sim.link.flashBusy()); // the save holds the status loop off
    QCOMPARE(wheelBase.receivedWithCode(37).front().timeMs -
                 wheelBase.receivedWithCode(4).front().timeMs,
             qint64(kMotorSetupSaveWaitMs));
    const OutputReport sentBlock = wheelBase.receivedWithCode(15).front().bytes;
    // The hardware block's payload starts at byte 5, so the indexing mode sits at that offset
    // within HardwareSettings. Manual indexing is stored as 2 and automatic as 1.
    QCOMPARE(int(sentBlock[5 + offsetof(HardwareSettings, indexingMode)]), manualIndexing ? 2 : 1);

    const HardwareSettings &flash = wheelBase.settings.flash.hardware;
    QCOMPARE(int(flash.indexingMode), manualIndexing ? 2 : 1);
    // 1.23 arrives as 1230 both in flash and in the host's copy of the settings.
    QCOMPARE(int(flash.torqueConstant), 1230);
    QCOMPARE(int(sim.data.hardwareSettings.torqueConstant), 1230);
    QCOMPARE(wheelBase.reportedOperatingMode(), kOperationalMode);
    QVERIFY(!wheelBase.needsMotorSetup());
}

// Aborting while the motor is still initialising must not count as a set-up. Even after 60 s the
// device still asks for one.
void MotorSetupTest::abortBeforeInitialisationLeavesSetUpDue()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    VirtualWheelBase &wheelBase = sim.wheelBase;
    startInitialising(sim);
    QVERIFY(abortMotorWizard(sim.link));
    sim.clock.advance(60000);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.operatingMode, kNeedsMotorSetupMode);
    QCOMPARE(int(sim.link.deviceStatus.motorInitialized), 0);
    QVERIFY(wheelBase.needsMotorSetup());
    // Nothing completes a set-up that never initialised.
    QVERIFY(readDriveConfigToCurrentProfile(sim.link));
    QCOMPARE(wheelBase.reportedOperatingMode(), kNeedsMotorSetupMode);
}

// At power-up the flash's indexing mode decides the starting mode. Mode 0 needs the set-up and
// mode 1 is operational. Mode 2 starts in mode 4 and becomes operational once the wheel reaches
// the index.
void MotorSetupTest::powerUpFollowsTheFlash()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("flash.bin");
    for (const int indexing : {0, 1, 2}) {
        // Each pass overwrites the same flash file, so after the loop it holds indexing mode 2.
        SettingsImage image = SettingsStore::factoryDefaults();
        image.hardware.indexingMode = uint8_t(indexing);
        QString problem;
        QVERIFY2(saveFlashFile(path, image, problem), qPrintable(problem));

        SimulatedDevice sim;
        VirtualWheelBase &wheelBase = sim.wheelBase;
        wheelBase.keepFlashIn(path);
        const int expected[] = {kNeedsMotorSetupMode, kOperationalMode, 4};
        QCOMPARE(wheelBase.reportedOperatingMode(), expected[indexing]);
        QCOMPARE(wheelBase.needsMotorSetup(), indexing == 0);
        if (indexing == 2) {
            wheelBase.turnWheelTo(VirtualWheelBase::kEncoderIndexPosition);
            QCOMPARE(wheelBase.reportedOperatingMode(), kOperationalMode);
        }
    }

    // The demo's switch: forgotten in flash too, so the next start needs the set-up.
    {
        SimulatedDevice sim;
        sim.wheelBase.keepFlashIn(path);
        // Turning the switch on writes to the flash file too, so a new device opened on the same
        // path below must also start needing the set-up.
        sim.wheelBase.setNeedsMotorSetup(true);
        QCOMPARE(sim.wheelBase.reportedOperatingMode(), kNeedsMotorSetupMode);
    }
    SimulatedDevice sim;
    sim.wheelBase.keepFlashIn(path);
    QCOMPARE(sim.wheelBase.reportedOperatingMode(), kNeedsMotorSetupMode);
    // Turning the switch off makes the device operational again and leaves indexing mode 1 in
    // flash, replacing the 2 from the loop.
    sim.wheelBase.setNeedsMotorSetup(false);
    QCOMPARE(sim.wheelBase.reportedOperatingMode(), kOperationalMode);
    QCOMPARE(int(sim.wheelBase.settings.flash.hardware.indexingMode), 1);
}

QTEST_GUILESS_MAIN(MotorSetupTest)
#include "tst_motorsetup.moc"

/*
 * Exercises the firmware upload against the simulated wheel base's boot loader, all in virtual
 * time. The pure helpers chunkSpans, imageChecksum, loadFirmwareImage and uploadPermille are
 * checked on data tables. wholeUpload and failures drive uploadFirmware end to end, record its
 * progress callbacks, and then inspect the boot loader reports the simulated device received:
 * their codes, payload bytes and timestamps. Each device test first calls openBootloader, so the
 * recorded reports begin with the upload. The remaining slots check the simulated device itself:
 * late or missing boot loaders, a program version kept in a file across instances, what a replug
 * does, and the version the demo image carries.
 */
#include "bootloadercommands.h"
#include "demoimage.h"
#include "firmwareimage.h"
#include "firmwareupload.h"
#include "simfixture.h"
#include "status.h"
#include "updatemode.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <zlib.h>

using Fault = VirtualWheelBase::BootloaderFault;
using Version = FirmwareVersion;
// Registering these types lets the data tables and QFETCH carry them.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(UploadOutcome)
Q_DECLARE_METATYPE(Version)

namespace {
// With the default code of -1 every boot loader report matches; otherwise only those with that
// command code do, kept in the order received.
std::vector<VirtualWheelBase::ReceivedReport> bootloaderReports(const VirtualWheelBase &device,
                                                                int code = -1)
{
    std::vector<VirtualWheelBase::ReceivedReport> matching;
    for (const auto &report : device.receivedReports()) {
        if (report.reportId() == kBootloaderReportId && (code < 0 || report.code() == code))
            matching.push_back(report);
    }
    return matching;
}

// Reads a little-endian 32-bit value from the four bytes starting at at; bytes 26 39 F4 CB give
// 0xCBF43926.
uint32_t u32At(const OutputReport &bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// The device told to start its boot loader and found there, as the wizard's
// wait page leaves it; what was sent so far is forgotten.
void openBootloader(SimulatedDevice &sim)
{
    QVERIFY(sim.openAndClear());
    QVERIFY(enterUpdateMode(sim.link));
    QVERIFY(sim.wheelBase.inBootloader());
    // The reports are cleared last so that later counts and timestamps start with the upload
    // itself.
    sim.wheelBase.clearReceivedReports();
}

QByteArray bytePattern(int length)
{
    QByteArray bytes(length, '\0');
    // Byte i is (7i + 3) mod 256, so neighbouring bytes always differ and the image is not a
    // constant fill.
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// Where the wheel base was when its plug was pulled.
enum class BeforeUnplug
{
    // Device left running its program; update mode is never asked for.
    Running,
    BootloaderStarted, // command 99, nothing erased
    // Update mode is asked for, but the boot loader never shows up.
    BootloaderNeverAppeared,
    UploadCutShort, // erased, and the cable came out halfway
};
} // namespace

Q_DECLARE_METATYPE(BeforeUnplug)

// The upload as the wizard and quorvane-cli run it, against the virtual
// wheel base's boot loader, in virtual time.
class FirmwareUploadTest : public QObject
{
    Q_OBJECT

private slots:
    void chunking_data();
    void chunking();
    void checksum();
    void imageFile_data();
    void imageFile();
    void strayImageInTheCurrentFolderIsIgnored();
    void wholeUpload();
    void progressBarShares_data();
    void progressBarShares();
    void failures_data();
    void failures();
    void emptyImageSendsNothing();
    void bootloaderModel();
    void programVersionOutlivesTheModel();
    void replugIsAPowerCycle_data();
    void replugIsAPowerCycle();
    void demoImageIsNeverOlderThanTheShippedVersion_data();
    void demoImageIsNeverOlderThanTheShippedVersion();
};

void FirmwareUploadTest::chunking_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("lastLength");
    QTest::newRow("1 byte") << 1 << 1 << 1;
    QTest::newRow("one full chunk") << 55 << 1 << 55;
    // 56 bytes spill one byte into a second chunk.
    QTest::newRow("one byte over") << 56 << 2 << 1;
    QTest::newRow("two full chunks") << 110 << 2 << 55;
    // Chunks hold at most 55 bytes: 4096 = 74 × 55 + 26, which makes 75 chunks with a 26-byte last
    // one.
    QTest::newRow("4 KiB") << 4096 << 75 << 26;
}

void FirmwareUploadTest::chunking()
{
    QFETCH(int, length);
    QFETCH(int, chunks);
    QFETCH(int, lastLength);
    const std::vector<ChunkSpan> spans = chunkSpans(length);
    QCOMPARE(int(spans.size()), chunks);
    QCOMPARE(spans.back().length, lastLength);
    qint64 next = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        // Only the first span carries the first flag, and each span starts where the previous one
        // ended.
        QCOMPARE(spans[i].first, i == 0);
        QCOMPARE(spans[i].offset, next);
        QVERIFY(spans[i].length >= 1 && spans[i].length <= 55);
        next += spans[i].length;
    }
    // The spans cover the length exactly, and a zero length yields no spans at all.
    QCOMPARE(next, qint64(length));
    QVERIFY(chunkSpans(0).empty());
}

void FirmwareUploadTest::checksum()
{
    const QByteArray check("123456789");
    QCOMPARE(imageChecksum(check), 0xCBF43926u); // the IEEE 802.3 check value
    // The result must match zlib's crc32 seeded with 0, and the empty image gives 0.
    QCOMPARE(imageChecksum(check),
             uint32_t(crc32(0, reinterpret_cast<const Bytef *>(check.constData()), 9)));
    QCOMPARE(imageChecksum(QByteArray()), 0u);
}

void FirmwareUploadTest::imageFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -1: no file; -2: a folder
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << "missing.bootloadable" << qint64(-1) << false;
    QTest::newRow("a folder") << "folder.bootloadable" << qint64(-2) << false;
    // An existing but empty file counts as unusable.
    QTest::newRow("empty") << "empty.bootloadable" << qint64(0) << false;
    QTest::newRow("one byte") << "one.bootloadable" << qint64(1) << true;
    // Sparse, so it costs no disk: one byte more than the verify report can say.
    QTest::newRow("over 4 GiB") << "huge.bootloadable" << qint64(0x100000000LL) << false;
}

void FirmwareUploadTest::imageFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (size == -2) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The one-byte file gets real content so the loaded bytes can be compared; larger sizes
        // are set with resize and never written.
        if (size == 1)
            file.write("x");
        else if (size > 0)
            QVERIFY(file.resize(size));
    }
    // Pre-filled so that a rejected file can be seen to leave the output untouched.
    QByteArray image("untouched");
    QString problem;
    QCOMPARE(loadFirmwareImage(path, image, problem), usable);
    if (usable) {
        QCOMPARE(image, QByteArray("x"));
    } else {
        QCOMPARE(image, QByteArray("untouched"));
        // The problem text must name the path that failed.
        QVERIFY2(problem.contains(path), qPrintable(problem));
    }
}

void FirmwareUploadTest::strayImageInTheCurrentFolderIsIgnored()
{
    // Started from a folder that happens to hold a file of the image's name.
    QTemporaryDir dir;
    QFile stray(dir.filePath(kFirmwareImageName));
    QVERIFY(stray.open(QIODevice::WriteOnly) && stray.write("not ours") == 8);
    stray.close();
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString found = shippedFirmwareImage();
    // The working folder is restored before comparing, so a failing check does not leave the
    // process inside the temporary folder.
    QDir::setCurrent(started);
    QCOMPARE(found, QString()); // nothing ships beside the test program
}

void FirmwareUploadTest::wholeUpload()
{
    SimulatedDevice sim;
    openBootloader(sim);
    // Built to carry version 0.9.3, which the device reports as build 3 once the new firmware
    // starts.
    const QByteArray image = VirtualWheelBase::firmwareImage({0, 9, 3});

    QStringList statusLines;
    std::vector<qint64> statusTimes;
    qint64 lastCount = 0;
    bool countsInOrder = true;
    QList<int> permille;
    QList<qint64> eraseReportTimes;
    const qint64 start = sim.clock.nowMs();
    const UploadOutcome outcome =
        uploadFirmware(sim.link, image, [&](const UploadProgress &progress) {
            // A status is recorded only when its text changes, together with its time since the
            // start.
            if (statusLines.isEmpty() || statusLines.last() != progress.status) {
                statusLines << progress.status;
                statusTimes.push_back(sim.clock.nowMs() - start);
            }
            if (progress.stage == UploadProgress::Uploading) {
                // Every upload report must have sent more bytes than the one before and must name
                // the whole image as its total.
                countsInOrder = countsInOrder && progress.bytesSent > lastCount &&
                                progress.totalBytes == image.size();
                lastCount = progress.bytesSent;
            }
            if (progress.stage == UploadProgress::Erasing)
                eraseReportTimes << sim.clock.nowMs() - start;
            permille << uploadPermille(progress);
        });
    QCOMPARE(outcome, UploadOutcome::Done);
    QCOMPARE(sim.wheelBase.receivedImage(), image);
    QVERIFY(countsInOrder);
    QCOMPARE(lastCount, qint64(image.size()));

    // A bar over the whole run: it moves every second of the erase, never
    // goes back, and is full only once the checksum came back right.
    QCOMPARE(eraseReportTimes.size(), 16);
    for (int second = 0; second < eraseReportTimes.size(); ++second)
        QCOMPARE(eraseReportTimes[second], qint64(second * 1000));
    QCOMPARE(permille.first(), 0);
    QCOMPARE(permille.last(), 1000);
    // 1000 appears only once, in the final report.
    QCOMPARE(permille.count(1000), 1);
    QVERIFY(std::is_sorted(permille.begin(), permille.end()));

    const QString erase = QStringLiteral("Unlocking and erasing program flash memory");
    // The dots go 1, 2, 4, 8 and then 12, changing at 3, 7, 12 and 14 s into the erase.
    QCOMPARE(statusLines,
             (QStringList{erase + ".", erase + "..", erase + "....", erase + "........",
                          erase + "............", "Uploading Firmware.",
                          "Verifying... this should take around 5 seconds."}));
    QCOMPARE(statusTimes[1], qint64(3000));
    QCOMPARE(statusTimes[2], qint64(7000));
    QCOMPARE(statusTimes[3], qint64(12000));
    QCOMPARE(statusTimes[4], qint64(14000));

    // Erase, 15 s, the chunks 5 ms apart with the flag on the first only, the
    // verify with checksum and length, then the status polls.
    const auto sent = bootloaderReports(sim.wheelBase);
    const auto chunks = bootloaderReports(sim.wheelBase, BootloaderCommand::DataChunk);
    QCOMPARE(sent.front().code(), uint8_t(BootloaderCommand::UnlockAndErase));
    QCOMPARE(int(chunks.size()), int(chunkSpans(image.size()).size()));
    // The first chunk goes out kEraseWaitMs after the erase command.
    QCOMPARE(chunks.front().timeMs - sent.front().timeMs, qint64(kEraseWaitMs));
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Byte 2 is the first flag: 1 on chunk 0 and 0 on all others.
        QCOMPARE(chunks[i].bytes[2], uint8_t(i == 0 ? 1 : 0));
        if (i > 0)
            QCOMPARE(chunks[i].timeMs - chunks[i - 1].timeMs, qint64(kChunkSpacingMs));
    }
    const auto verify = bootloaderReports(sim.wheelBase, BootloaderCommand::Verify);
    QCOMPARE(int(verify.size()), 1);
    // The verify carries the CRC at byte 2 and the image length at byte 6, both as 32-bit values.
    QCOMPARE(u32At(verify[0].bytes, 2), imageChecksum(image));
    QCOMPARE(u32At(verify[0].bytes, 6), uint32_t(image.size()));
    const auto polls = bootloaderReports(sim.wheelBase, BootloaderCommand::RequestStatus);
    QCOMPARE(int(polls.size()), 1);
    // The verify follows the last chunk by one chunk spacing plus 10 ms, and the single status
    // poll comes 6 s later and already finds the checksum.
    QCOMPARE(verify[0].timeMs - chunks.back().timeMs, qint64(kChunkSpacingMs + 10));
    QCOMPARE(polls[0].timeMs - verify[0].timeMs, qint64(6000));

    // Started, the device comes back in operating mode with the image's version.
    startNewFirmware(sim.link);
    // Starting the firmware closes the device handle, and the port's last call is exit.
    QVERIFY(!sim.link.deviceHandleOpen());
    QVERIFY(sim.port.calls().endsWith("exit"));
    // After the re-enumeration delay the device opens in normal mode.
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    QVERIFY(sim.link.openDevice());
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.fwBuild, uint8_t(3));
}

void FirmwareUploadTest::progressBarShares_data()
{
    // 5500 bytes are 100 chunks, 500 ms; with the 15 s erase and the 7010 ms
    // verify the plan is 22510 ms.
    QTest::addColumn<int>("stage");
    QTest::addColumn<qint64>("waitedMs");
    QTest::addColumn<qint64>("bytesSent");
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<int>("permille");
    QTest::newRow("erase begun") << int(UploadProgress::Erasing) << qint64(0) << qint64(0)
                                 << qint64(5500) << 0;
    // Erase done: 15000 of 22510 ms is 666.4 per mille, truncated to 666.
    QTest::newRow("erase done") << int(UploadProgress::Erasing) << qint64(15000) << qint64(0)
                                << qint64(5500) << 666;
    // Waiting longer than the 15 s erase still stops at the erase's share.
    QTest::newRow("erase overlong")
        << int(UploadProgress::Erasing) << qint64(20000) << qint64(0) << qint64(5500) << 666;
    // Half the bytes add 250 ms: 15250 / 22510 gives 677.48, truncated to 677.
    QTest::newRow("half the chunks")
        << int(UploadProgress::Uploading) << qint64(0) << qint64(2750) << qint64(5500) << 677;
    // 15500 / 22510 gives 688.6, which shows the result is truncated, not rounded.
    QTest::newRow("all chunks") << int(UploadProgress::Uploading) << qint64(0) << qint64(5500)
                                << qint64(5500) << 688;
    // 15500 + 6010 = 21510 ms gives 955.6, so 955.
    QTest::newRow("verify settled")
        << int(UploadProgress::Verifying) << qint64(6010) << qint64(5500) << qint64(5500) << 955;
    // A verify that took its full planned time would reach 1000 but stops at 999; only Verified
    // gives 1000.
    QTest::newRow("verify as planned")
        << int(UploadProgress::Verifying) << qint64(7010) << qint64(5500) << qint64(5500) << 999;
    QTest::newRow("verify late") << int(UploadProgress::Verifying) << qint64(60000) << qint64(5500)
                                 << qint64(5500) << 999;
    QTest::newRow("verified") << int(UploadProgress::Verified) << qint64(7010) << qint64(5500)
                              << qint64(5500) << 1000;
    // With no bytes the upload stage adds no time: the plan is 15000 + 7010 = 22010 ms, and 15000
    // / 22010 gives 681.5, truncated to 681.
    QTest::newRow("no image") << int(UploadProgress::Uploading) << qint64(0) << qint64(0)
                              << qint64(0) << 681;
}

void FirmwareUploadTest::progressBarShares()
{
    QFETCH(int, stage);
    QFETCH(qint64, waitedMs);
    QFETCH(qint64, bytesSent);
    QFETCH(qint64, totalBytes);
    QFETCH(int, permille);
    UploadProgress progress;
    progress.stage = UploadProgress::Stage(stage);
    progress.stageWaitedMs = waitedMs;
    progress.bytesSent = bytesSent;
    progress.totalBytes = totalBytes;
    QCOMPARE(uploadPermille(progress), permille);
}

void FirmwareUploadTest::failures_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("failingCode"); // a boot loader command whose write fails; -1 none
    QTest::addColumn<UploadOutcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onlyCancel");
    const QString failed = QStringLiteral("Firmware update failed.");
    // A failing erase or chunk write expects false in the last column, and every failure from the
    // verify on expects true.
    QTest::newRow("erase not sent")
        << Fault::None << int(BootloaderCommand::UnlockAndErase) << UploadOutcome::EraseNotSent
        << "Sending command failed" << false;
    QTest::newRow("chunk write fails")
        << Fault::ChunkWriteFails << -1 << UploadOutcome::ChunkNotSent
        << "Unable to send Quorvane flash file to the board." << false;
    QTest::newRow("unplugged mid-upload")
        << Fault::UnplugDuringUpload << -1 << UploadOutcome::ChunkNotSent
        << "Unable to send Quorvane flash file to the board." << false;
    QTest::newRow("verify not sent") << Fault::None << int(BootloaderCommand::Verify)
                                     << UploadOutcome::VerifyNotSent << failed << true;
    QTest::newRow("status request fails") << Fault::None << int(BootloaderCommand::RequestStatus)
                                          << UploadOutcome::StatusRequestFailed << failed << true;
    QTest::newRow("no checksum") << Fault::NoChecksum << -1 << UploadOutcome::NoChecksum << failed
                                 << true;
    QTest::newRow("wrong checksum")
        << Fault::WrongChecksum << -1 << UploadOutcome::WrongChecksum
        << "Quorvane returned wrong checksum from received data, causing the firmware update to "
           "fail."
        << true;
}

void FirmwareUploadTest::failures()
{
    QFETCH(Fault, fault);
    QFETCH(int, failingCode);
    QFETCH(UploadOutcome, outcome);
    QFETCH(QString, text);
    QFETCH(bool, onlyCancel);
    SimulatedDevice sim;
    openBootloader(sim);
    sim.wheelBase.setBootloaderFault(fault);
    // A value of -1 names no command, so no write is made to fail.
    sim.wheelBase.failWritesOfCode(failingCode);

    int fullest = -1;
    const UploadOutcome result =
        uploadFirmware(sim.link, bytePattern(4096), [&](const UploadProgress &p) {
            fullest = qMax(fullest, uploadPermille(p));
        });
    QCOMPARE(result, outcome);
    // At least one progress report came, and a failed run never fills the bar.
    QVERIFY2(fullest >= 0 && fullest < 1000, qPrintable(QString::number(fullest)));
    QCOMPARE(uploadOutcomeText(result), text);
    QCOMPARE(leavesOnlyCancel(result), onlyCancel);
    // Nothing is sent after the failure, and a device that got half an image
    // does not start it.
    const auto sent = bootloaderReports(sim.wheelBase);
    // Without a checksum the status is polled kChecksumPolls times, 1 s apart.
    if (fault == Fault::NoChecksum) {
        const auto polls = bootloaderReports(sim.wheelBase, BootloaderCommand::RequestStatus);
        QCOMPARE(int(polls.size()), kChecksumPolls);
        for (size_t i = 1; i < polls.size(); ++i)
            QCOMPARE(polls[i].timeMs - polls[i - 1].timeMs, qint64(1000));
    }
    // After a chunk failure, that chunk must be the last report sent.
    if (fault == Fault::ChunkWriteFails || fault == Fault::UnplugDuringUpload)
        QCOMPARE(sent.back().code(), uint8_t(BootloaderCommand::DataChunk));
    startNewFirmware(sim.link);
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    QVERIFY(sim.wheelBase.inBootloader());
}

void FirmwareUploadTest::emptyImageSendsNothing()
{
    SimulatedDevice sim;
    openBootloader(sim);
    // An empty image is refused before any report reaches the device.
    QCOMPARE(uploadFirmware(sim.link, QByteArray(), {}), UploadOutcome::ImageUnusable);
    QCOMPARE(uploadOutcomeText(UploadOutcome::ImageUnusable),
             QString("Unable to open Quorvane flash file."));
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

// What the virtual boot loader does beyond the happy path, which the tests
// above and the wizard's rely on.
void FirmwareUploadTest::bootloaderModel()
{
    SimulatedDevice sim;
    VirtualWheelBase &device = sim.wheelBase;

    // Chunks before the erase has finished are lost, as on the device.
    openBootloader(sim);
    // The chunk is sent at once, while the erase is still running, so the device drops it.
    QVERIFY(bootloaderUnlockAndErase(sim.link));
    const QByteArray early("early");
    QVERIFY(bootloaderSendChunk(sim.link, true,
                                reinterpret_cast<const uint8_t *>(early.constData()), 5));
    QVERIFY(device.receivedImage().isEmpty());

    // An image not made for it is taken without changing the version; a first
    // chunk starts the image over.
    sim.clock.advance(VirtualWheelBase::kEraseMs);
    QVERIFY(bootloaderSendChunk(sim.link, true,
                                reinterpret_cast<const uint8_t *>(early.constData()), 5));
    const QByteArray other = bytePattern(60);
    QCOMPARE(sendImageChunks(sim.link, other, {}), UploadOutcome::Done);
    QCOMPARE(device.receivedImage(), other);
    QVERIFY(bootloaderVerify(sim.link, imageChecksum(other), uint32_t(other.size())));
    QVERIFY(askQuorvaneBootloaderStatusNew(sim.link));
    QCOMPARE(sim.link.bootloaderStatus.uploadCheckValue, 0u); // still checking
    // Once kChecksumReadyMs has passed, the status reports the checksum of the received image.
    sim.clock.advance(VirtualWheelBase::kChecksumReadyMs);
    QVERIFY(askQuorvaneBootloaderStatusNew(sim.link));
    QCOMPARE(sim.link.bootloaderStatus.uploadCheckValue, imageChecksum(other));
    startNewFirmware(sim.link);
    sim.clock.advance(device.reenumerateDelayMs);
    QVERIFY(!device.inBootloader());
    // The pattern carries no version, so the device restarts still on 0.9.2.
    QVERIFY(device.firmwareVersion() == (Version{0, 9, 2}));

    // Boot loader that shows up only after 40 s, or never.
    device.setBootloaderFault(Fault::AppearsLate);
    QVERIFY(sim.openAndClear());
    QVERIFY(!enterUpdateMode(sim.link));
    // Counting the settle wait that enterUpdateMode already spent, this leaves the clock 1 ms
    // before the late boot loader appears; one more millisecond makes it openable.
    sim.clock.advance(VirtualWheelBase::kLateBootloaderMs - kBootloaderSettleMs - 1);
    QVERIFY(!sim.link.openDeviceUpdateMode());
    sim.clock.advance(1);
    QVERIFY(sim.link.openDeviceUpdateMode());
    startNewFirmware(sim.link); // nothing erased: the old firmware starts again
    sim.clock.advance(device.reenumerateDelayMs);
    device.setBootloaderFault(Fault::NeverAppears);
    QVERIFY(sim.openAndClear());
    QVERIFY(!enterUpdateMode(sim.link));
    // An hour later the device opens in neither mode.
    sim.clock.advance(qint64(3600) * 1000);
    QVERIFY(!sim.link.openDeviceUpdateMode());
    QVERIFY(!sim.link.openDevice());
}

void FirmwareUploadTest::programVersionOutlivesTheModel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("virtual-wheel-base.program");
    VirtualClock clock;
    {
        VirtualWheelBase device(clock);
        device.keepProgramIn(path); // no file yet: the version it starts with
        QVERIFY(device.firmwareVersion() == (Version{0, 9, 2}));
        device.setFirmwareVersion({0, 8, 7});
    }
    VirtualWheelBase restarted(clock);
    restarted.keepProgramIn(path);
    QVERIFY(restarted.firmwareVersion() == (Version{0, 8, 7}));
}

void FirmwareUploadTest::replugIsAPowerCycle_data()
{
    QTest::addColumn<BeforeUnplug>("before");
    QTest::addColumn<bool>("startsBootloader");
    QTest::newRow("running") << BeforeUnplug::Running << false;
    QTest::newRow("boot loader started") << BeforeUnplug::BootloaderStarted << false;
    QTest::newRow("boot loader never appeared") << BeforeUnplug::BootloaderNeverAppeared << false;
    QTest::newRow("upload cut short") << BeforeUnplug::UploadCutShort << true;
}

void FirmwareUploadTest::replugIsAPowerCycle()
{
    QFETCH(BeforeUnplug, before);
    QFETCH(bool, startsBootloader);
    SimulatedDevice sim;
    VirtualWheelBase &device = sim.wheelBase;
    QVERIFY(sim.openAndClear());
    const QByteArray image = VirtualWheelBase::firmwareImage({0, 9, 3});
    switch (before) {
    case BeforeUnplug::Running:
        break;
    case BeforeUnplug::BootloaderStarted:
        QVERIFY(enterUpdateMode(sim.link));
        break;
    case BeforeUnplug::BootloaderNeverAppeared:
        device.setBootloaderFault(Fault::NeverAppears);
        QVERIFY(!enterUpdateMode(sim.link));
        break;
    case BeforeUnplug::UploadCutShort:
        device.setBootloaderFault(Fault::UnplugDuringUpload);
        QVERIFY(enterUpdateMode(sim.link));
        QCOMPARE(uploadFirmware(sim.link, image, {}), UploadOutcome::ChunkNotSent);
        // The fault is cleared so that the update after the replug can succeed.
        device.setBootloaderFault(Fault::None);
        break;
    }
    device.unplug();
    // Unplugged for 3 s, then plugged back in.
    sim.clock.advance(3000);
    device.replug();
    // One millisecond before re-enumeration ends, neither mode opens.
    sim.clock.advance(device.reenumerateDelayMs - 1);
    QVERIFY(!sim.link.openDevice());
    QVERIFY(!sim.link.openDeviceUpdateMode());
    sim.clock.advance(1);
    // Only the cut-short upload, which had erased the flash, comes back in the boot loader; the
    // other cases open normally.
    QCOMPARE(device.inBootloader(), startsBootloader);
    QCOMPARE(sim.link.openDevice(), !startsBootloader);
    QCOMPARE(sim.link.openDeviceUpdateMode(), startsBootloader);
    if (!startsBootloader) {
        QVERIFY(sim.link.openDevice() && askQuorvaneStatusNew(sim.link));
        // The old program, version 0.9.2, is still the one running.
        QVERIFY(device.firmwareVersion() == (Version{0, 9, 2}));
        return;
    }
    // A fresh boot loader: nothing of the cut-short image is left, and a whole
    // update brings the wheel base back.
    QVERIFY(device.receivedImage().isEmpty());
    QCOMPARE(uploadFirmware(sim.link, image, {}), UploadOutcome::Done);
    startNewFirmware(sim.link);
    sim.clock.advance(device.reenumerateDelayMs);
    QVERIFY(sim.link.openDevice() && askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.fwBuild, uint8_t(3));
}

void FirmwareUploadTest::demoImageIsNeverOlderThanTheShippedVersion_data()
{
    QTest::addColumn<Version>("running");
    QTest::addColumn<Version>("shipped");
    QTest::addColumn<Version>("image");
    // The running version is older than the shipped one, so the image carries the shipped version.
    QTest::newRow("older than shipped") << Version{0, 8, 2} << Version{0, 9, 2} << Version{0, 9, 2};
    // A build of 255 does not lift 0.8 to 0.9.
    QTest::newRow("last build older") << Version{0, 8, 255} << Version{0, 9, 2} << Version{0, 9, 2};
    // When the running version is not older, the image is the running version one build up.
    QTest::newRow("as shipped") << Version{0, 9, 2} << Version{0, 9, 2} << Version{0, 9, 3};
    QTest::newRow("newer than shipped") << Version{1, 0, 4} << Version{0, 9, 2} << Version{1, 0, 5};
    // A shipped version of 0.0.0, as from a missing file, gives the running version plus one
    // build.
    QTest::newRow("no VERSION file") << Version{0, 9, 2} << Version{0, 0, 0} << Version{0, 9, 3};
    // A minor of 300 does not fit a byte, and the image comes out the same as for a missing file.
    QTest::newRow("VERSION past a byte")
        << Version{0, 9, 2} << Version{0, 300, 0} << Version{0, 9, 3};
}

void FirmwareUploadTest::demoImageIsNeverOlderThanTheShippedVersion()
{
    QFETCH(Version, running);
    QFETCH(Version, shipped);
    QFETCH(Version, image);
    VirtualClock clock;
    VirtualWheelBase device(clock);
    device.setFirmwareVersion(running);
    const auto file = writeDemoUpdateImage(device, shipped);
    QVERIFY(file && file->open());
    Version carried;
    // The version is read back from the image's own bytes.
    QVERIFY(VirtualWheelBase::firmwareImageVersion(file->readAll(), carried));
    QCOMPARE(carried, image);
}

QTEST_GUILESS_MAIN(FirmwareUploadTest)
#include "tst_firmwareupload.moc"

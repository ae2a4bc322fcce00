/*
 * Erases the boot loader's application flash, streams the image in chunks, asks the boot loader to
 * verify it and polls until it reports a checksum to compare with the image's. uploadFirmware
 * drives the sequence and keeps one UploadProgress state, which it updates and hands to the
 * callback after each step or wait. uploadPermille turns that state into a bar position: each
 * stage counts for the time it is planned to take. Every wait goes through the link's clock.
 * uploadOutcomeText and leavesOnlyCancel tell the caller what to show and offer for each result.
 */
#include "firmwareupload.h"

#include "bootloadercommands.h"
#include "chunking.h"
#include "devicelink.h"
#include "firmwareimage.h"
#include "status.h"
#include "updatelogging.h"

#include <limits>

namespace {
const QString kEraseText = QStringLiteral("Unlocking and erasing program flash memory");

// How the erase status grows while the flash is erased: after so many
// seconds, so many dots.
struct EraseDots
{
    int afterSeconds;
    int dots;
};
// The entries must stay in ascending afterSeconds, because the erase loop walks them with one
// pointer. With kEraseWaitMs at 15000 the loop counts seconds 1 to 15, so the dots grow at 3, 7,
// 12 and 14. A second that is not listed keeps the text it had.
constexpr EraseDots kEraseDots[] = {{3, 2}, {7, 4}, {12, 8}, {14, 12}};

void report(const UploadProgressFn &progress, const UploadProgress &state)
{
    // An empty callback is allowed, and then nothing is reported.
    if (progress)
        progress(state);
}

void wait(DeviceLink &link, int ms)
{
    link.clock().sleepProcessingEvents(ms);
}
} // namespace

int uploadPermille(const UploadProgress &progress)
{
    if (progress.stage == UploadProgress::Verified)
        return 1000;
    // For an image of N chunks this adds 5·N ms at kChunkSpacingMs.
    const qint64 chunksMs = chunkCount(progress.totalBytes) * kChunkSpacingMs;
    // Example: with 10 chunks the plan is 15000 + 50 + 7010 = 22060 ms. It is never zero, since
    // the erase alone weighs 15000.
    const qint64 plannedMs = kEraseWaitMs + chunksMs + kVerifyPlannedMs;
    qint64 doneMs = 0;
    switch (progress.stage) {
    case UploadProgress::Erasing:
        doneMs = qMin(progress.stageWaitedMs, qint64(kEraseWaitMs));
        break;
    case UploadProgress::Uploading:
        // bytesSent is clamped to totalBytes, and an empty total adds nothing instead of dividing
        // by zero. Example: 10 chunks with half the bytes sent gives 15000 + 25 = 15025 ms, and
        // 15025·1000/22060 = 681 permille.
        doneMs = kEraseWaitMs + (progress.totalBytes > 0
                                     ? chunksMs * qMin(progress.bytesSent, progress.totalBytes) /
                                           progress.totalBytes
                                     : 0);
        break;
    case UploadProgress::Verifying:
    case UploadProgress::Verified:
        doneMs = kEraseWaitMs + chunksMs + qMin(progress.stageWaitedMs, qint64(kVerifyPlannedMs));
        break;
    }
    // A verify that is late, or fails, never shows a full bar.
    return int(qMin(qint64(999), doneMs * 1000 / plannedMs));
}

QString bytesSentText(qint64 sent, qint64 total)
{
    return QStringLiteral("%1/%2 bytes sent.").arg(sent).arg(total);
}

UploadOutcome sendImageChunks(DeviceLink &link, const QByteArray &image,
                              const UploadProgressFn &progress)
{
    UploadProgress state;
    state.stage = UploadProgress::Uploading;
    state.status = QStringLiteral("Uploading Firmware.");
    state.totalBytes = image.size();
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    // Each span gives its offset, its length and a first-chunk flag. The spans cover the image
    // from its start to its end.
    for (const ChunkSpan &chunk : chunkSpans(image.size())) {
        if (!bootloaderSendChunk(link, chunk.first, bytes + chunk.offset, size_t(chunk.length)))
            return UploadOutcome::ChunkNotSent;
        // The count sent is the end of the chunk just accepted, so after the last chunk it equals
        // totalBytes.
        state.bytesSent = chunk.offset + chunk.length;
        report(progress, state);
        // The spacing follows every chunk, the last one included, which matches the chunksMs that
        // uploadPermille plans.
        wait(link, kChunkSpacingMs);
    }
    return UploadOutcome::Done;
}

UploadOutcome uploadFirmware(DeviceLink &link, const QByteArray &image,
                             const UploadProgressFn &progress)
{
    // The loader's chunk loop needs at least one chunk, and the verify report
    // carries the length in 32 bits.
    if (image.isEmpty() || qint64(image.size()) > qint64(std::numeric_limits<uint32_t>::max()))
        return UploadOutcome::ImageUnusable;

    UploadProgress state;
    state.stage = UploadProgress::Erasing;
    state.totalBytes = image.size();
    state.status = kEraseText + QLatin1Char('.');
    report(progress, state);
    qCDebug(lcUpdate) << "erasing the application flash";
    if (!bootloaderUnlockAndErase(link))
        return UploadOutcome::EraseNotSent;

    // This points at the next kEraseDots entry still to show. Once it reaches the end, the status
    // stops changing.
    const EraseDots *nextDots = std::begin(kEraseDots);
    // The erase waits in whole seconds and reports after each one, so the bar and the dots move
    // while the flash is erased.
    for (int second = 1; second * 1000 <= kEraseWaitMs; ++second) {
        wait(link, 1000);
        state.stageWaitedMs = qint64(second) * 1000;
        if (nextDots != std::end(kEraseDots) && nextDots->afterSeconds == second) {
            state.status = kEraseText + QString(nextDots->dots, QLatin1Char('.'));
            ++nextDots;
        }
        report(progress, state);
    }
    qCDebug(lcUpdate) << "flash erase waited" << kEraseWaitMs << "ms";

    // The checksum is computed here, before anything is sent. The value the boot loader reports at
    // the end is compared with it, and the verify request carries it.
    const uint32_t checksum = imageChecksum(image);
    qCDebug(lcUpdate).nospace() << "sending " << image.size() << " bytes, CRC-32 0x" << Qt::hex
                                << checksum;
    const UploadOutcome sent = sendImageChunks(link, image, progress);
    if (sent != UploadOutcome::Done)
        return sent;
    qCDebug(lcUpdate) << "image sent; asking the boot loader to verify it";

    state.stage = UploadProgress::Verifying;
    state.bytesSent = image.size();
    // The reset makes the verify part of uploadPermille start from zero. The erase's 15000 ms
    // would otherwise count again.
    state.stageWaitedMs = 0;
    state.status = QStringLiteral("Verifying... this should take around 5 seconds.");
    report(progress, state);
    // Each call waits, adds to stageWaitedMs and reports. The planned calls are 10, 1000 and 5 ×
    // 1000, then one poll wait of 1000, which adds up to kVerifyPlannedMs, 7010.
    const auto verifyWait = [&](int ms) {
        wait(link, ms);
        state.stageWaitedMs += ms;
        report(progress, state);
    };
    verifyWait(10);
    if (!bootloaderVerify(link, checksum, uint32_t(image.size())))
        return UploadOutcome::VerifyNotSent;
    qCDebug(lcUpdate) << "verify request sent";
    verifyWait(1000);
    // The 5 s in steps of one, so a bar keeps moving.
    for (int second = 0; second < 5; ++second)
        verifyWait(1000);

    qCDebug(lcUpdate) << "asking the boot loader for the checksum it computed";
    // Zero stands for "not reported yet". It is cleared first so that a value left from an earlier
    // exchange cannot end the poll loop.
    link.bootloaderStatus.uploadCheckValue = 0;
    // At most kChecksumPolls (59) status requests are made, each followed by a one-second wait.
    // The loop stops at the first nonzero uploadCheckValue.
    for (int poll = 0; poll < kChecksumPolls && link.bootloaderStatus.uploadCheckValue == 0;
         ++poll) {
        if (!askQuorvaneBootloaderStatusNew(link))
            return UploadOutcome::StatusRequestFailed;
        verifyWait(1000);
    }
    if (link.bootloaderStatus.uploadCheckValue == 0)
        return UploadOutcome::NoChecksum;
    qCDebug(lcUpdate).nospace() << "boot loader checksum 0x" << Qt::hex
                                << link.bootloaderStatus.uploadCheckValue;
    if (link.bootloaderStatus.uploadCheckValue != checksum) {
        qCDebug(lcUpdate) << "checksum differs from the image's: upload failed";
        return UploadOutcome::WrongChecksum;
    }
    qCDebug(lcUpdate) << "checksum matches the image's: firmware verified";
    // Only this stage makes uploadPermille return 1000.
    state.stage = UploadProgress::Verified;
    report(progress, state);
    return UploadOutcome::Done;
}

QString uploadOutcomeText(UploadOutcome outcome)
{
    // Done maps to empty text. The three failures after the erase that carry no device-side detail
    // share one message.
    switch (outcome) {
    case UploadOutcome::Done:
        return QString();
    case UploadOutcome::ImageUnusable:
        return QStringLiteral("Unable to open Quorvane flash file.");
    case UploadOutcome::EraseNotSent:
        return QStringLiteral("Sending command failed");
    case UploadOutcome::ChunkNotSent:
        return QStringLiteral("Unable to send Quorvane flash file to the board.");
    case UploadOutcome::VerifyNotSent:
    case UploadOutcome::StatusRequestFailed:
    case UploadOutcome::NoChecksum:
        return QStringLiteral("Firmware update failed.");
    case UploadOutcome::WrongChecksum:
        return QStringLiteral("Quorvane returned wrong checksum from received data, causing the "
                              "firmware update to fail.");
    }
    return QString();
}

// True for every failure that comes after the whole image was sent. False for Done, an unusable
// image, an unsent erase and an unsent chunk.
bool leavesOnlyCancel(UploadOutcome outcome)
{
    switch (outcome) {
    case UploadOutcome::VerifyNotSent:
    case UploadOutcome::StatusRequestFailed:
    case UploadOutcome::NoChecksum:
    case UploadOutcome::WrongChecksum:
        return true;
    default:
        return false;
    }
}

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class DeviceLink;

// Erase, upload, verify: the firmware upload to a boot loader the device link
// has open in firmware-update mode. Every wait goes through the device clock
// and lets the event loop run, so a window keeps painting (and tests run it
// in virtual time). Starting the new firmware is a separate step
// (updatemode.h).

enum class UploadOutcome
{
    Done,
    ImageUnusable, // nothing was sent
    EraseNotSent,
    ChunkNotSent,
    VerifyNotSent,
    StatusRequestFailed,
    NoChecksum, // the boot loader reported none within kChecksumPolls polls
    WrongChecksum,
};

struct UploadProgress
{
    enum Stage
    {
        Erasing,
        Uploading,
        Verifying,
        Verified, // the boot loader reported the image's checksum
    };
    Stage stage = Erasing;
    QString status;       // the status line as it reads now
    qint64 bytesSent = 0; // while uploading
    qint64 totalBytes = 0;
    qint64 stageWaitedMs = 0; // how long the erase or the verify has waited so far
};
// Called whenever the status line or the byte count changes, and after every
// wait of the erase and the verify, before the wait that follows.
using UploadProgressFn = std::function<void(const UploadProgress &)>;

constexpr int kEraseWaitMs = 15000;
constexpr int kChunkSpacingMs = 5;
constexpr int kChecksumPolls = 59;
// From the verify report to the first status poll's answer, as planned.
constexpr int kVerifyPlannedMs = 10 + 1000 + 5000 + 1000;

// How far the whole upload is, in thousandths: erase, chunks and verify each
// weigh what they are planned to take. 1000 only once the checksum is confirmed.
int uploadPermille(const UploadProgress &progress);

UploadOutcome uploadFirmware(DeviceLink &link, const QByteArray &image,
                             const UploadProgressFn &progress);

// The chunk stream alone, first chunk to last, kChunkSpacingMs apart.
UploadOutcome sendImageChunks(DeviceLink &link, const QByteArray &image,
                              const UploadProgressFn &progress);

// What the user reads for an outcome; empty for Done.
QString uploadOutcomeText(UploadOutcome outcome);
// After these the device may hold half an image: the wizard offers nothing but Cancel.
bool leavesOnlyCancel(UploadOutcome outcome);
// "110/4096 bytes sent."
QString bytesSentText(qint64 sent, qint64 total);

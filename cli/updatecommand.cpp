/*
 * Implements quorvane-cli's update and backup commands. On a connected device, updateCommand loads
 * the image and asks the device for its status. It then writes a backup set to a folder named from
 * the time and the running version, asks for the boot loader and polls for it; a device already in
 * its boot loader skips all of this. Next it uploads, with ProgressPrinter reporting on stderr,
 * starts the new firmware and polls until the device answers again. backupCommand runs backUp
 * alone, and the check functions reject bad arguments or an unusable image without using the
 * device.
 */
#include "updatecommand.h"

#include "cli.h"
#include "commandsupport.h"
#include "devicebackup.h"
#include "devicelink.h"
#include "firmwareimage.h"
#include "firmwareupload.h"
#include "status.h"
#include "updatemode.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {
// Boot loader polling stops once the count reaches 120000 ms; the failure message prints this as
// 120 seconds.
constexpr int kBootloaderGiveUpMs = 120000;
// After startNewFirmware the device is tried up to 30 times, one 1000 ms sleep before each try.
constexpr int kRestartWaitMs = 30000;
constexpr int kRestartPollMs = 1000;

// Joins the three fields with dots: fwMajor 1, fwMinor 4 and fwBuild 12 give "1.4.12".
QString versionText(const DeviceStatus &status)
{
    return QStringLiteral("%1.%2.%3").arg(status.fwMajor).arg(status.fwMinor).arg(status.fwBuild);
}

// The upload's progress: redrawn in place on a terminal, otherwise one line
// per status and per tenth of the image, so a log stays short.
class ProgressPrinter
{
public:
    // Whether stderr is a terminal is decided once here, and that fixes the output style for the
    // printer's life.
    explicit ProgressPrinter(QTextStream &errorStream)
        : err(errorStream), terminal(isTerminal(errorStream))
    {
    }
    // Closes a line still being redrawn in place, so text written after the upload starts on a
    // line of its own.
    ~ProgressPrinter() { endLine(); }

    // A change of stage first closes the previous stage's line. In the uploading stage every call
    // passes the byte count to showBytes; other stages print only when their status text changes.
    void operator()(const UploadProgress &progress)
    {
        const bool newStatus = progress.status != lastStatus;
        if (progress.stage != lastStage)
            endLine(); // a finished stage keeps its line
        lastStatus = progress.status;
        lastStage = progress.stage;
        if (progress.stage == UploadProgress::Uploading) {
            if (newStatus && !terminal)
                err << progress.status << "\n";
            showBytes(progress.bytesSent, progress.totalBytes);
        } else if (newStatus) {
            if (terminal) {
                // A carriage return and then the ANSI erase-to-end-of-line sequence, so the new
                // status overwrites the old one on the same line.
                err << "\r\x1b[K" << progress.status;
                openLine = true;
            } else {
                err << progress.status << "\n";
            }
        }
        err.flush();
    }

    void endLine()
    {
        if (openLine)
            err << "\n";
        openLine = false;
        err.flush();
    }

private:
    void showBytes(qint64 sent, qint64 total)
    {
        if (terminal) {
            err << "\r\x1b[K" << progressBar(sent, total) << " " << bytesSentText(sent, total);
            openLine = true;
            return;
        }
        // Tenths of the image sent: 250000 of 1000000 bytes gives 2. A line prints only when this
        // passes the last tenth printed, so there are at most ten lines. A total of 0 counts as
        // 10, which avoids a division by zero.
        const int tenths = total > 0 ? int(sent * 10 / total) : 10;
        if (tenths > lastTenths) {
            err << bytesSentText(sent, total) << "\n";
            lastTenths = tenths;
        }
    }

    QTextStream &err;
    bool terminal;
    bool openLine = false;
    QString lastStatus;
    UploadProgress::Stage lastStage = UploadProgress::Erasing;
    int lastTenths = 0;
};

// After command 99: looks for the boot loader every 5 s, as the wizard does,
// but gives up after a while instead of waiting for a person.
bool waitForBootloader(DeviceLink &link, QTextStream &err)
{
    // The count starts at kBootloaderSettleMs, taken as already waited, and grows by one poll
    // interval per pass. Each pass sleeps before it tries to open the boot loader. The warning
    // prints only on the pass whose count equals kBootloaderSearchLimitMs exactly.
    for (int waitedMs = kBootloaderSettleMs; waitedMs < kBootloaderGiveUpMs;
         waitedMs += kBootloaderPollMs) {
        if (waitedMs == kBootloaderSearchLimitMs)
            err << "The wheel base has not appeared in firmware upgrade mode after 30 seconds; "
                   "still looking.\n";
        // Flushed before the sleep, so the warning shows when it is written rather than a poll
        // later.
        err.flush();
        link.clock().sleepMs(kBootloaderPollMs);
        if (link.openDeviceUpdateMode())
            return true;
    }
    return false;
}

// Reads everything the device stores and writes the set into `folder`.
// CliOk, or the exit status after saying why on stderr.
int backUp(DeviceLink &link, DeviceData &data, const QString &folder, const char *refusal,
           QTextStream &err, DeviceBackup &backup)
{
    QString why;
    // backup is filled for the caller, which reads its profiles after a success. refusal goes in
    // front of each message; an empty one leaves only the reason.
    if (!readDeviceBackup(link, data, backup, why)) {
        err << "quorvane-cli: " << refusal << why << "\n";
        return CliDeviceError;
    }
    if (!writeBackupSet(backup, folder, why)) {
        err << "quorvane-cli: " << refusal << "the backup could not be saved: " << why << "\n";
        return CliDeviceError;
    }
    return CliOk;
}

// The device restarts with its new firmware; its version once it answers.
bool waitForRestart(DeviceLink &link, DeviceStatus &status)
{
    for (int waitedMs = 0; waitedMs < kRestartWaitMs; waitedMs += kRestartPollMs) {
        link.clock().sleepMs(kRestartPollMs);
        // The status is asked for only once the device opens again; the answer is read from
        // link.deviceStatus.
        if (link.openDevice() && askQuorvaneStatusNew(link)) {
            status = link.deviceStatus;
            return true;
        }
    }
    return false;
}
// Backs the settings up, then asks the device to start its boot loader and
// waits for it. CliOk once the boot loader is open, otherwise the exit status.
int backUpAndEnterUpdateMode(DeviceLink &link, DeviceData &data, const QString &path,
                             qint64 imageSize, QTextStream &out, QTextStream &err)
{
    // Asked afresh, so the version that is printed and used in the folder name is the one the
    // device runs now.
    if (!askQuorvaneStatusNew(link)) {
        err << "quorvane-cli: lost the wheel base while asking its status\n";
        return CliDeviceError;
    }
    out << "Updating the wheel base from firmware " << versionText(link.deviceStatus) << " with "
        << path << " (" << imageSize << " bytes).\n";
    out.flush();
    const QString folder = backupsRoot() + QLatin1Char('/') +
                           backupFolderName(QDateTime::currentDateTime(), link.deviceStatus.fwMajor,
                                            link.deviceStatus.fwMinor, link.deviceStatus.fwBuild);
    DeviceBackup backup;
    // A nonzero result is an exit status and ends the update before any mode change; this relies
    // on CliOk being zero.
    if (const int failed = backUp(link, data, folder, "the update was not started: ", err, backup))
        return failed;
    out << "Settings backed up in " << QDir::toNativeSeparators(folder) << ".\n";
    out.flush();

    // The boot loader is polled for only when enterUpdateMode did not open it; either success goes
    // past this block.
    if (!enterUpdateMode(link) && !waitForBootloader(link, err)) {
        err << "quorvane-cli: the wheel base did not appear in firmware upgrade mode within "
            << kBootloaderGiveUpMs / 1000
            << " seconds. It stays in its boot loader until it is power-cycled.\n";
        return CliDeviceError;
    }
    err << "Found the wheel base in firmware upgrade mode.\n";
    return CliOk;
}
} // namespace

// No argument or one non-empty argument passes. [] and ["fw.bin"] give an empty text; [""] or two
// files give the usage message.
QString checkUpdateArguments(const QStringList &arguments)
{
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0].isEmpty()))
        return QStringLiteral("update wants one FILE, the firmware image to upload");
    return QString();
}

// The image is loaded only to test it and is then dropped; updateCommand loads it again. The
// unnamed parameters keep the common command signature.
int checkUpdateImage(DeviceLink &, DeviceData &, const CliRequest &request, QTextStream &,
                     QTextStream &err)
{
    if (request.arguments.isEmpty()) {
        err << "quorvane-cli: update wants FILE, the firmware image to upload\n";
        return CliUsageError;
    }
    QByteArray image;
    QString problem;
    // A missing FILE and an unusable image are both usage errors, not device errors.
    if (!loadFirmwareImage(request.arguments.constFirst(), image, problem)) {
        err << "quorvane-cli: " << uploadOutcomeText(UploadOutcome::ImageUnusable) << " ("
            << problem << ")\n";
        return CliUsageError;
    }
    return CliOk;
}

int updateCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    // value(0) gives an empty path instead of indexing past the end when no FILE was given.
    const QString path = request.arguments.value(0);
    QByteArray image;
    QString problem;
    if (!loadFirmwareImage(path, image, problem)) {
        err << "quorvane-cli: " << uploadOutcomeText(UploadOutcome::ImageUnusable) << " ("
            << problem << ")\n";
        return CliUsageError;
    }
    // Opened in its boot loader: an update before this one stopped after the
    // erase, and there are no settings to back up.
    if (!link.connected) {
        // No status can be asked for in this state, so this line leaves out the current version
        // that the connected path prints.
        out << "Updating the wheel base with " << path << " (" << image.size() << " bytes).\n";
        out.flush();
        err << "The wheel base is already in firmware upgrade mode: no backup of its settings "
               "can be taken.\n";
    } else if (const int failed =
                   backUpAndEnterUpdateMode(link, data, path, image.size(), out, err)) {
        return failed;
    }

    UploadOutcome outcome;
    {
        // The printer lives only for the upload, so its destructor closes any line drawn in place
        // before the outcome messages below.
        ProgressPrinter printer(err);
        outcome = uploadFirmware(link, image,
                                 [&printer](const UploadProgress &progress) { printer(progress); });
    }
    if (outcome != UploadOutcome::Done) {
        err << "quorvane-cli: " << uploadOutcomeText(outcome) << "\n";
        link.closeDevice();
        return CliDeviceError;
    }

    startNewFirmware(link);
    out << "Firmware update complete; the wheel base is starting the new firmware.\n";
    out.flush();
    DeviceStatus restarted;
    // A device that does not come back still ends in CliOk, because the upload itself succeeded.
    if (waitForRestart(link, restarted)) {
        out << "The wheel base now runs firmware " << versionText(restarted) << ".\n";
    } else {
        err << "The wheel base has not come back within " << kRestartWaitMs / 1000
            << " seconds. If it does not start, turn it off and on again.\n";
    }
    return CliOk;
}

QString checkBackupArguments(const QStringList &arguments)
{
    if (arguments.size() != 1 || arguments[0].isEmpty())
        return QStringLiteral("backup wants DIR, the folder to write the backup set into");
    return QString();
}

int backupCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    // Made absolute so that a relative DIR resolves against the current directory and the summary
    // shows the full path.
    const QString folder = QDir(request.arguments.value(0)).absolutePath();
    DeviceBackup backup;
    if (const int failed = backUp(link, data, folder, "", err, backup))
        return failed;
    // Counted as export counts them: the safe profile 0 is in the set, but
    // it is not the user's.
    const size_t userProfiles = backup.profiles.empty() ? 0 : backup.profiles.size() - 1;
    // A set holding 5 profiles reports 4.
    out << "Backed up " << userProfiles << " profiles, the analog and the hardware "
        << "settings in " << QDir::toNativeSeparators(folder) << ".\n";
    return CliOk;
}

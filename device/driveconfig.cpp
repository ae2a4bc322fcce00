/*
 * Finds, reads and sends servo drive configuration files. driveConfigDirs gives the folders,
 * adding the demo folder only while the file-level flag is set. listDriveConfigFiles merges those
 * folders by file name, and readDriveConfigFile loads one file within the size the device's 16-bit
 * length allows. uploadDriveConfig then streams the bytes in flagged chunks with short
 * event-processing gaps, sends the length, activates profile 0, restarts the drive, waits, and
 * starts initialisation.
 */
#include "driveconfig.h"

#include "chunking.h"
#include "commands.h"
#include "devicelink.h"
#include "motorsetup.h"
#include "toolpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

QString userDriveConfigDir()
{
    return toolDataDir() + QStringLiteral("/drc");
}

namespace {
bool demoDriveConfigsOffered = false;
}

QString demoDriveConfigDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/quorvane-config-demo"));
}

void setDemoDriveConfigsOffered(bool offered)
{
    demoDriveConfigsOffered = offered;
}

QStringList driveConfigDirs()
{
    QStringList dirs;
    if (demoDriveConfigsOffered)
        dirs << demoDriveConfigDir();
    // The order matters because later folders win name clashes in listDriveConfigFiles: user files
    // beat shipped ones, and shipped ones beat the demo files.
    return dirs << shippedDataDirs() << userDriveConfigDir();
}

QVector<DriveConfigFile> listDriveConfigFiles(const QStringList &dirs)
{
    QMap<QString, QString> pathByName;
    for (const QString &dir : dirs) {
        // Unreadable files too: choosing one says why it cannot be sent.
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files);
        for (const QFileInfo &entry : entries) {
            if (entry.suffix().compare(QLatin1String("drc"), Qt::CaseInsensitive) == 0)
                pathByName.insert(entry.fileName(), entry.absoluteFilePath());
        }
    }
    QVector<DriveConfigFile> files;
    for (auto it = pathByName.cbegin(); it != pathByName.cend(); ++it)
        files.append({it.key(), it.value()});
    // QMap already orders its keys case-sensitively; the stable sort regroups them ignoring case
    // and keeps QMap order among names that differ only in case.
    std::stable_sort(files.begin(), files.end(),
                     [](const DriveConfigFile &a, const DriveConfigFile &b) {
                         return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                     });
    return files;
}

bool readDriveConfigFile(const QString &path, QByteArray &data, QString &problem)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Could not read the drive configuration file \"%1\": %2.")
                      .arg(shown, file.errorString());
        return false;
    }
    // One byte past the limit is enough to know the file is too long.
    const QByteArray read = file.read(kMaxDriveConfigBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        problem = QStringLiteral("Could not read the drive configuration file \"%1\": %2.")
                      .arg(shown, file.errorString());
        return false;
    }
    // An empty file is refused; `data` is assigned only after every check passes, so on any
    // failure it keeps its old contents.
    if (read.isEmpty()) {
        problem = QStringLiteral("The drive configuration file \"%1\" is empty.").arg(shown);
        return false;
    }
    if (read.size() > kMaxDriveConfigBytes) {
        problem = QStringLiteral("The drive configuration file \"%1\" is too large (%2 bytes): the "
                                 "drive takes at most %3 bytes.")
                      .arg(shown)
                      .arg(file.size())
                      .arg(kMaxDriveConfigBytes);
        return false;
    }
    data = read;
    return true;
}

bool uploadDriveConfig(DeviceLink &link, const QByteArray &data,
                       const DriveConfigProgressFn &progress)
{
    const int total = data.size();
    // These are the same limits readDriveConfigFile applies, so the 16-bit length sent below
    // cannot wrap.
    if (total == 0 || total > kMaxDriveConfigBytes)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    for (const ChunkSpan &chunk : chunkSpans(total)) {
        if (!transferDriveConfigData(link, chunk.first, bytes + chunk.offset, size_t(chunk.length)))
            return false;
        if (progress)
            progress({DriveConfigProgress::SendingData, int(chunk.offset) + chunk.length, total});
        // Every event except user input runs during the gap, so the window keeps painting while
        // clicks cannot start another action mid-upload.
        link.clock().sleepProcessingEvents(kDriveConfigChunkGapMs, Clock::WithoutUserInput);
    }
    if (progress)
        progress({DriveConfigProgress::Applying, total, total});
    // Each step runs only when the one before went out; a failure here returns false after all the
    // data has already been sent.
    if (!driveConfigCommand(link, uint16_t(total)) || !activateProfile(link, 0) ||
        !restartDrive(link))
        return false;
    link.clock().sleepProcessingEvents(kDriveConfigRestartMs, Clock::WithoutUserInput);
    return initializeDrive(link);
}

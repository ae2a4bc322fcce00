/*
 * Moves what a device stores into a backup folder and back. readDeviceBackup fills a DeviceBackup
 * from the link, leaving the values it read in DeviceData as well; writeBackupSet turns it into
 * four files with the manifest last, and readBackupSet rebuilds it from the manifest, hardware and
 * analog files only, since the manifest already holds every profile record. restoreCandidate picks
 * the newest folder by the time stamp in its name, markRestoreOffered leaves a marker file so that
 * folder is not picked again, and restoreProfilesAndAnalog sends profiles and analog settings and
 * asks the window for a full reload.
 */
#include "devicebackup.h"

#include "analogfile.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "hardwarefile.h"
#include "inisafety.h"
#include "profilefile.h"
#include "profiletransfer.h"
#include "status.h"
#include "toolpaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <cstring>

const char kBackupProfileFileName[] = "quorvaneprofiles.ini";
const char kBackupAnalogFileName[] = "analogsettings.ini";
const char kBackupHardwareFileName[] = "hardware.ini";
const char kBackupManifestName[] = "backup.ini";

namespace {
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kManifestGroup = QStringLiteral("Quorvane_Backup");
const QString kRecordsGroup = QStringLiteral("Profile_Records");
const char kOfferedMarker[] = "restore-offered";

QString inFolder(const QString &folder, const char *name)
{
    return folder + QLatin1Char('/') + QLatin1String(name);
}

bool writeManifest(const DeviceBackup &backup, const QString &path, QString &why)
{
    // QSettings would merge into a manifest already there: records of
    // profiles deleted since would stay.
    if (QFile::exists(path) && !QFile::remove(path)) {
        why = QStringLiteral("cannot replace %1").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kManifestGroup);
    file.setValue(
        QStringLiteral("firmware"),
        QStringLiteral("%1.%2.%3").arg(backup.fwMajor).arg(backup.fwMinor).arg(backup.fwBuild));
    file.setValue(QStringLiteral("profileCount"), int(backup.profiles.size()));
    file.setValue(QStringLiteral("activeProfile"), backup.activeProfile);
    file.setValue(QStringLiteral("defaultProfile"), backup.defaultProfile);
    file.endGroup();
    file.beginGroup(kRecordsGroup);
    // Each record is stored under its index as the hex of its raw bytes, so readManifest can copy
    // it back whole.
    for (size_t index = 0; index < backup.profiles.size(); ++index) {
        const QByteArray bytes(reinterpret_cast<const char *>(&backup.profiles[index]),
                               sizeof(ProfileRecord));
        file.setValue(QString::number(index), QString::fromLatin1(bytes.toHex()));
    }
    file.endGroup();
    // sync flushes the file now, so a failed write shows in status() here instead of being lost
    // when `file` goes out of scope.
    file.sync();
    if (file.status() != QSettings::NoError) {
        why = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool readManifest(const QString &path, DeviceBackup &backup, QString &why)
{
    if (!QFile::exists(path)) {
        why = QStringLiteral("there is no %1").arg(path);
        return false;
    }
    if (!iniFileSafeToRead(path)) {
        why = QStringLiteral("%1 is not a backup manifest the tool can read").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kManifestGroup);
    const QStringList version = file.value(QStringLiteral("firmware")).toString().split('.');
    const int count = file.value(QStringLiteral("profileCount"), 0).toInt();
    backup.activeProfile = uint16_t(file.value(QStringLiteral("activeProfile")).toUInt());
    backup.defaultProfile = uint16_t(file.value(QStringLiteral("defaultProfile")).toUInt());
    file.endGroup();
    // A firmware text that does not split into three parts leaves the version fields as they were,
    // 0 in a fresh DeviceBackup.
    if (version.size() == 3) {
        backup.fwMajor = uint8_t(version[0].toUInt());
        backup.fwMinor = uint8_t(version[1].toUInt());
        backup.fwBuild = uint8_t(version[2].toUInt());
    }
    // A manifest without the group reads as count 0 and is rejected. Active and default must be
    // below the count: with 3 profiles only 0 to 2 pass, so an active profile of 3 rejects the
    // manifest. The upper bound also limits the assign below.
    if (count < 1 || count > kMaxProfileCount || backup.activeProfile >= count ||
        backup.defaultProfile >= count) {
        why = QStringLiteral("%1 lists no profiles that make sense").arg(path);
        return false;
    }
    file.beginGroup(kRecordsGroup);
    backup.profiles.assign(size_t(count), ProfileRecord());
    for (int index = 0; index < count; ++index) {
        const QByteArray bytes =
            QByteArray::fromHex(file.value(QString::number(index)).toString().toLatin1());
        // A missing key decodes to an empty array and a damaged one to the wrong length; either
        // rejects the whole manifest.
        if (bytes.size() != int(sizeof(ProfileRecord))) {
            why = QStringLiteral("%1 lacks profile %2").arg(path).arg(index);
            return false;
        }
        std::memcpy(&backup.profiles[size_t(index)], bytes.constData(), sizeof(ProfileRecord));
    }
    return true;
}

// Reads only the count, not the records. 0 when the manifest fails the safety check, is missing or
// lacks the key, so restoreCandidate never offers such a folder.
int backedUpProfileCount(const QString &folder)
{
    const QString path = inFolder(folder, kBackupManifestName);
    if (!iniFileSafeToRead(path))
        return 0;
    const QSettings file(path, QSettings::IniFormat);
    return file.value(kManifestGroup + QStringLiteral("/profileCount"), 0).toInt();
}
} // namespace

QString backupProgressText(const BackupProgress &progress)
{
    return QStringLiteral("Saving a backup: profile %1 of %2")
        .arg(progress.profile)
        .arg(progress.profileCount);
}

bool readDeviceBackup(DeviceLink &link, DeviceData &data, DeviceBackup &backup, QString &why,
                      const BackupProgressFn &progress)
{
    if (!link.connected) {
        why = QStringLiteral("the Quorvane is not connected");
        return false;
    }
    if (!askQuorvaneStatusNew(link)) {
        why = QStringLiteral("the Quorvane did not answer the status request");
        return false;
    }
    // Built in a local object and moved into `backup` only at the end, so on any failure the
    // caller's backup is left as it was.
    DeviceBackup read;
    read.fwMajor = link.deviceStatus.fwMajor;
    read.fwMinor = link.deviceStatus.fwMinor;
    read.fwBuild = link.deviceStatus.fwBuild;
    read.activeProfile = link.deviceStatus.activeProfile;
    read.defaultProfile = link.deviceStatus.defaultProfile;
    // readAllProfiles reports a 0-based index; +1 makes index 0 of 40 read "profile 1 of 40".
    const auto reportProfile = [&progress](int index, int count) {
        if (progress)
            progress(BackupProgress{index + 1, count});
    };
    if (!readAllProfiles(link, data.profileList, reportProfile)) {
        why = QStringLiteral("reading profile %1 of %2 failed")
                  .arg(data.profileList.size())
                  .arg(link.deviceStatus.profileCount);
        // Cleared so no partial profile list is left behind in the data.
        data.profileList.clear();
        return false;
    }
    for (const auto &record : data.profileList)
        read.profiles.push_back(*record);
    // A block the device sends is kept even when the motor is not set up yet.
    getHardwareData(link, data);
    // getHardwareData returns no result here; a failed read shows only as the connection having
    // been dropped.
    if (!link.connected) {
        why = QStringLiteral("reading the hardware settings failed");
        return false;
    }
    read.hardware = data.lastReceivedHardwareSettings;
    if (!getAnalogData(link, data.analogSettings)) {
        why = QStringLiteral("reading the analog settings failed");
        return false;
    }
    read.analog = data.analogSettings;
    backup = std::move(read);
    return true;
}

bool writeBackupSet(const DeviceBackup &backup, const QString &folder, QString &why)
{
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Profile 0 is left out of the profile file, which takes user profiles only; it stays in the
    // manifest records. With one profile or none, the file gets an empty list.
    const std::vector<ProfileRecord> userProfiles =
        backup.profiles.size() > 1
            ? std::vector<ProfileRecord>(backup.profiles.begin() + 1, backup.profiles.end())
            : std::vector<ProfileRecord>();
    QString problem;
    // Short-circuit order: a file is written only when all before it succeeded, so the manifest
    // exists only for a complete set, and readBackupSet, which reads it first, refuses a set that
    // stopped part way.
    if (!writeProfileFile(inFolder(folder, kBackupProfileFileName), userProfiles, problem) ||
        !writeAnalogSettingsFile(inFolder(folder, kBackupAnalogFileName), backup.analog,
                                 &problem) ||
        !writeHardwareFile(inFolder(folder, kBackupHardwareFileName), backup.hardware, problem) ||
        !writeManifest(backup, inFolder(folder, kBackupManifestName), problem)) {
        why = problem;
        return false;
    }
    return true;
}

bool readBackupSet(const QString &folder, DeviceBackup &backup, QString &why)
{
    DeviceBackup read;
    if (!readManifest(inFolder(folder, kBackupManifestName), read, why) ||
        !readHardwareFile(inFolder(folder, kBackupHardwareFileName), read.hardware, why))
        return false;
    const QString analogPath = inFolder(folder, kBackupAnalogFileName);
    if (!readAnalogSettingsFile(analogPath, read.analog)) {
        why = QStringLiteral("%1 holds no analog settings").arg(analogPath);
        return false;
    }
    backup = std::move(read);
    return true;
}

QString backupsRoot()
{
    return toolDataDir() + QStringLiteral("/backups");
}

QString backupFolderName(const QDateTime &when, uint8_t fwMajor, uint8_t fwMinor, uint8_t fwBuild)
{
    return QStringLiteral("%1-fw%2.%3.%4")
        .arg(when.toString(kTimeFormat))
        .arg(fwMajor)
        .arg(fwMinor)
        .arg(fwBuild);
}

QDateTime backupTakenAt(const QString &folderName)
{
    // Only the leading part as long as the format text is parsed, so the "-fw" tail is ignored; a
    // name without a valid time stamp there gives an invalid QDateTime.
    return QDateTime::fromString(folderName.left(kTimeFormat.size()), kTimeFormat);
}

QString restoreCandidate(const QString &root, const QDateTime &now, int deviceProfileCount)
{
    QString newest;
    QDateTime newestTime;
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDateTime taken = backupTakenAt(name);
        // Names that do not parse and times after `now` are skipped; of the rest the latest wins,
        // and on equal times the first one listed stays.
        if (taken.isValid() && taken <= now && (!newestTime.isValid() || taken > newestTime)) {
            newest = name;
            newestTime = taken;
        }
    }
    // Age is whole seconds: a backup 3600 seconds old is still offered, one 3601 seconds old is
    // not.
    if (newest.isEmpty() || newestTime.secsTo(now) > kRestoreOfferSeconds)
        return QString();
    QString folder = root + QLatin1Char('/') + newest;
    // Only the newest folder is judged; if it was already offered, or its manifest lists no more
    // profiles than the device reports (40 against 40, say), no older folder is tried.
    if (QFile::exists(inFolder(folder, kOfferedMarker)) ||
        backedUpProfileCount(folder) <= deviceProfileCount)
        return QString();
    return folder;
}

void markRestoreOffered(const QString &folder)
{
    // Only the file's existence counts; opening it for writing creates it empty, and a failed open
    // is not reported.
    QFile marker(inFolder(folder, kOfferedMarker));
    marker.open(QIODevice::WriteOnly);
}

bool restoreProfilesAndAnalog(DeviceLink &link, DeviceData &data, const DeviceBackup &backup,
                              QString &why)
{
    const uint16_t count = uint16_t(backup.profiles.size());
    // Starts at 1, so profile 0 is never sent; a backup holding only profile 0 sends no records
    // and only sets the count, default and active profile.
    for (uint16_t index = 1; index < count; ++index) {
        if (!setProfileData(link, index, backup.profiles[index])) {
            why = QStringLiteral("sending profile %1 failed").arg(index);
            return false;
        }
    }
    // The count is set only after every record has gone out; a backup taken from readBackupSet has
    // already had default and active checked against the count.
    if (!setProfileCount(link, count) || !setDefaultProfile(link, backup.defaultProfile) ||
        !activateProfile(link, backup.activeProfile)) {
        why = QStringLiteral("setting the number of profiles failed");
        return false;
    }
    // Copied into the data before sending, so the data holds the backup's analog settings even
    // when the send fails.
    data.analogSettings = backup.analog;
    if (!setAnalogData(link, data.analogSettings)) {
        why = QStringLiteral("sending the analog settings failed");
        return false;
    }
    // The window reads everything afresh.
    link.reloadAllRequested = true;
    return true;
}

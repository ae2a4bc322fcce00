#pragma once

#include "wirerecords.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class DeviceLink;
struct DeviceData;

// A backup of what the device stores, taken before every firmware update:
// everything is read first, then written as a set of files into a folder of
// its own. The set: the user profiles in the profile file format, the analog
// settings in the analog settings file format, the hardware block as an INI
// file, and a manifest with the firmware version and every profile record
// whole (the profile file leaves some fields out), which restore uses.

struct DeviceBackup
{
    std::vector<ProfileRecord> profiles; // index = profile number, the safe profile 0 included
    uint16_t activeProfile = 0;
    uint16_t defaultProfile = 0;
    HardwareSettings hardware; // as the device sent it, set up or not
    AnalogSettings analog;
    uint8_t fwMajor = 0;
    uint8_t fwMinor = 0;
    uint8_t fwBuild = 0;
};

// The files of a set.
extern const char kBackupProfileFileName[];  // "quorvaneprofiles.ini"
extern const char kBackupAnalogFileName[];   // "analogsettings.ini"
extern const char kBackupHardwareFileName[]; // "hardware.ini"
extern const char kBackupManifestName[];     // "backup.ini"

// Where the reading of a backup is: reported before each profile is read.
struct BackupProgress
{
    int profile = 0;      // 1 for the first profile read, profileCount for the last
    int profileCount = 0; // the safe profile 0 included
};
using BackupProgressFn = std::function<void(const BackupProgress &)>;

// "Saving a backup: profile 12 of 40"
QString backupProgressText(const BackupProgress &progress);

// Reads the status, every profile, the hardware and the analog block from a
// device connected in operating mode, into the link and the data as any
// read does. False with the reason when a read fails; the connection is gone then.
bool readDeviceBackup(DeviceLink &link, DeviceData &data, DeviceBackup &backup, QString &why,
                      const BackupProgressFn &progress = {});

// Writes the set into `folder`, creating it. False with the reason.
bool writeBackupSet(const DeviceBackup &backup, const QString &folder, QString &why);
// Reads a set back as it was taken. False with the reason for a folder that
// holds no whole set.
bool readBackupSet(const QString &folder, DeviceBackup &backup, QString &why);

// Where the backups before updates live: "backups" in the tool's data folder.
QString backupsRoot();
// "<yyyyMMdd-HHmmss>-fw<major.minor.build>" for a backup taken at `when`.
QString backupFolderName(const QDateTime &when, uint8_t fwMajor, uint8_t fwMinor, uint8_t fwBuild);
// When a backup folder of that name was taken; invalid for other names.
QDateTime backupTakenAt(const QString &folderName);

// Backups younger than this are offered for restore.
constexpr qint64 kRestoreOfferSeconds = 3600;

// The newest backup under `root` if it was taken within kRestoreOfferSeconds
// before `now`, holds more profiles than the device now reports and has not
// been offered yet; otherwise an empty text.
QString restoreCandidate(const QString &root, const QDateTime &now, int deviceProfileCount);
// Remembers in the folder that its restore was offered, so it is offered once.
void markRestoreOffered(const QString &folder);

// Sends the backed-up profiles (1 on, then the count, the default and the
// active profile) and analog settings to the device; the hardware block is
// not touched. They are in use at once and become permanent with a save.
// False with the reason when a command does not go out.
bool restoreProfilesAndAnalog(DeviceLink &link, DeviceData &data, const DeviceBackup &backup,
                              QString &why);

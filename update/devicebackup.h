#pragma once

#include "wirerecords.h"

#include <QDateTime>
#include <QString>
#include <vector>

// A backup of what the device stores, taken before every firmware update:
// read everything first, then write it as a set of files into a folder of
// its own.

struct DeviceBackup
{
    std::vector<ProfileRecord> profiles; // index = profile number
    uint16_t activeProfile = 0;
    uint16_t defaultProfile = 0;
    HardwareSettings hardware; // as the device sent it, set up or not
    AnalogSettings analog;
    uint8_t fwMajor = 0;
    uint8_t fwMinor = 0;
    uint8_t fwBuild = 0;
};

// Reads the status, every profile, the hardware and the analog block from a
// device connected in operating mode. False with the reason when a read
// fails; the connection is gone then.
bool readDeviceBackup(DeviceBackup &backup, QString &why);

// Where the backups before updates live: "backups" in the tool's data folder.
QString backupsRoot();
// "<yyyyMMdd-HHmmss>-fw<major.minor.build>" for a backup taken at `when`.
QString backupFolderName(const QDateTime &when, const DeviceBackup &backup);
// When a backup folder of that name was taken; invalid for other names.
QDateTime backupTakenAt(const QString &folderName);

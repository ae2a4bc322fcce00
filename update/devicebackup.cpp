#include "devicebackup.h"

#include "blocktransfer.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profiletransfer.h"
#include "status.h"
#include "toolpaths.h"

namespace {
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
}

bool readDeviceBackup(DeviceBackup &backup, QString &why)
{
    if (!connected) {
        why = QStringLiteral("the Quorvane is not connected");
        return false;
    }
    if (!askQuorvaneStatusNew()) {
        why = QStringLiteral("the Quorvane did not answer the status request");
        return false;
    }
    DeviceBackup read;
    read.fwMajor = deviceStatus.fwMajor;
    read.fwMinor = deviceStatus.fwMinor;
    read.fwBuild = deviceStatus.fwBuild;
    read.activeProfile = deviceStatus.activeProfile;
    read.defaultProfile = deviceStatus.defaultProfile;
    if (!readAllProfiles()) {
        why = QStringLiteral("reading profile %1 of %2 failed")
                  .arg(profileList.size())
                  .arg(deviceStatus.profileCount);
        profileList.clear();
        return false;
    }
    for (const auto &record : profileList)
        read.profiles.push_back(*record);
    // A block the device sends is kept even when the motor is not set up yet.
    getHardwareData();
    if (!connected) {
        why = QStringLiteral("reading the hardware settings failed");
        return false;
    }
    read.hardware = lastReceivedHardwareSettings;
    if (!getAnalogData()) {
        why = QStringLiteral("reading the analog settings failed");
        return false;
    }
    read.analog = analogSettings;
    backup = std::move(read);
    return true;
}

QString backupsRoot()
{
    return toolDataDir() + QStringLiteral("/backups");
}

QString backupFolderName(const QDateTime &when, const DeviceBackup &backup)
{
    return QStringLiteral("%1-fw%2.%3.%4")
        .arg(when.toString(kTimeFormat))
        .arg(backup.fwMajor)
        .arg(backup.fwMinor)
        .arg(backup.fwBuild);
}

QDateTime backupTakenAt(const QString &folderName)
{
    return QDateTime::fromString(folderName.left(kTimeFormat.size()), kTimeFormat);
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DeviceLink;

// Drive configuration files (suffix "drc"): the servo drive's settings for
// one motor and encoder, from the motor's maker. The tool passes them to the
// drive through the wheel base byte for byte and never looks inside.

struct DriveConfigFile
{
    QString name; // as the user sees it in the list
    QString path;
};

// Where drive configuration files are looked for: the shipped ones, then the
// user's own folder (the tool's data folder, "drc"); while the virtual wheel
// base stands in for the device, first the build tree's made-up ones.
QStringList driveConfigDirs();
QString userDriveConfigDir();

// The build tree's made-up drive configurations, for trying the wizard on the
// virtual wheel base. Never offered for a real drive: they are listed only
// after setDemoDriveConfigsOffered(true).
QString demoDriveConfigDir();
void setDemoDriveConfigsOffered(bool offered);

// The .drc files in `dirs`, in name order. A name found in a later folder
// stands for the one in an earlier folder, so a user's copy wins.
QVector<DriveConfigFile> listDriveConfigFiles(const QStringList &dirs);

// The device takes the length of a drive configuration as 16 bits.
constexpr int kMaxDriveConfigBytes = 0xFFFF;

// Reads a drive configuration file whole. Refuses a file that cannot be
// read, is empty or is longer than the device can take; `problem` then says
// so in a sentence for the user.
bool readDriveConfigFile(const QString &path, QByteArray &data, QString &problem);

struct DriveConfigProgress
{
    enum Stage
    {
        SendingData,
        Applying
    };
    Stage stage = SendingData;
    int bytesSent = 0;
    int bytesTotal = 0;
};
using DriveConfigProgressFn = std::function<void(const DriveConfigProgress &)>;

constexpr int kDriveConfigChunkGapMs = 10;
constexpr int kDriveConfigRestartMs = 200;

// Sends a drive configuration to the drive and has the wheel base apply it
// and initialise the motor with it: the data in chunks (the first one
// flagged), the length, the safe profile, a drive restart and the start of
// initialisation. Sends nothing for data that readDriveConfigFile would
// refuse. False at the first command that could not be sent.
bool uploadDriveConfig(DeviceLink &link, const QByteArray &data,
                       const DriveConfigProgressFn &progress = {});

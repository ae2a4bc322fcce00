#pragma once

#include <QString>
#include <QStringList>

class DeviceLink;
class QTextStream;
struct CliRequest;
struct DeviceData;

// quorvane-cli update FILE: the firmware update the wizard runs, in a
// terminal, backup first. Progress goes to stderr, as a bar when stderr is a
// terminal. quorvane-cli backup DIR: the backup set alone.

// FILE, or nothing (then only --simulate has an image: the virtual wheel
// base's own). The usage error or an empty text.
QString checkUpdateArguments(const QStringList &arguments);
// Refuses an image that cannot be flashed before the device is opened.
int checkUpdateImage(DeviceLink &link, DeviceData &data, const CliRequest &request,
                     QTextStream &out, QTextStream &err);
int updateCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);

// One folder, DIR. The usage error or an empty text.
QString checkBackupArguments(const QStringList &arguments);
int backupCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);

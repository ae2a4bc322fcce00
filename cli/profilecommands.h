/*
 * Declares eight profile commands, each with the same parameters as updateCommand and
 * backupCommand (the device link, the device data, the parsed request, an output stream and an
 * error stream), returning an int.
 */
#pragma once

#include "cli.h"

// Forward declarations are enough because every parameter of these commands is a reference;
// CliRequest comes from cli.h.
class DeviceLink;
class QTextStream;
struct DeviceData;

// quorvane-cli's profile management commands, over the same functions the
// window uses (profilemanagement.h, profilefile.h).

int addCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
               QTextStream &err);
int copyCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                QTextStream &err);
int deleteCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);
int renameCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);
int defaultCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                   QTextStream &err);
int exportCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);
int importCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);
int saveCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                QTextStream &err);

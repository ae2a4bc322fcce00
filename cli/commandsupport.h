#pragma once

#include "cli.h"

#include <QJsonObject>
#include <QString>
#include <cstdint>

class DeviceLink;
class QTextStream;
struct DeviceData;

// Pieces the command handlers of quorvane-cli share (cli.cpp).

// The USB id looked for, as messages give it ("1209:5171").
QString deviceIdText(const DeviceLink &link);
// Says the device went away during `during`; returns CliDeviceError.
int deviceLost(const DeviceLink &link, QTextStream &err, const QString &during);
void printJson(QTextStream &out, const QJsonObject &object);

// Whether the stream writes to a terminal, where progress is redrawn in place.
bool isTerminal(QTextStream &stream);
// "[#####...]": how much of `total` is done, 40 characters inside.
QString progressBar(qint64 done, qint64 total);

// Asks the status, then checks the profile number given as the first
// argument against it. 0 when both are fine, otherwise the exit status.
int statusAndProfileArgument(DeviceLink &link, const CliRequest &request, QTextStream &err,
                             uint16_t &index);

// Asks the status and reads every profile into the data's profile list. 0
// when that worked, otherwise the exit status.
int readProfilesAndStatus(DeviceLink &link, DeviceData &data, QTextStream &err);

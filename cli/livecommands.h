#pragma once

#include "cli.h"

class DeviceLink;
class QTextStream;
struct DeviceData;

// quorvane-cli record SECONDS FILE.csv and link: the joystick reports read
// as the window reads them, written as a Live view recording, or the USB
// link's figures over a few seconds.
int recordCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err);
int linkCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                QTextStream &err);
// record's file must be writable before the device is read for seconds.
int checkRecordingPath(DeviceLink &link, DeviceData &data, const CliRequest &request,
                       QTextStream &out, QTextStream &err);

constexpr int kLinkSeconds = 3;
constexpr int kLongestRecordSeconds = 3600;

#pragma once

#include "devicedata.h"
#include "devicelink.h"

#include <QObject>

// One wheel base as the tool knows it: the connection and the tool's copies
// of what the device stores. Created by the program's entry point and passed
// by reference to whatever talks to the device.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    DeviceSession(HidPort &port, Clock &clock, const DeviceIds &ids = DeviceIds(),
                  QObject *parent = nullptr);

    DeviceLink link;
    DeviceData data;
};

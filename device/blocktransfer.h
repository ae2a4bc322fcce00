#pragma once

#include "wirerecords.h"

class DeviceLink;
struct DeviceData;

// The hardware and analog blocks. Reads replace the tool's copies (see
// devicedata.h); writes send the copies given. No reply to a write.

// Replaces the data's lastReceivedHardwareSettings with every valid reply,
// and its hardwareSettings only when the block says the motor is set up
// (indexing mode 1 or 2); otherwise returns false and keeps the connection.
bool getHardwareData(DeviceLink &link, DeviceData &data);
bool setHardwareData(DeviceLink &link, const HardwareSettings &hardware);

bool getAnalogData(DeviceLink &link, AnalogSettings &analog);
bool setAnalogData(DeviceLink &link, const AnalogSettings &analog);

#pragma once

#include "protocol.h"

#include <cstddef>
#include <cstdint>

class DeviceLink;

// Operating-mode commands that await no reply. Each sends one report with
// the code in byte 1 and returns whether it went out; nothing is sent while
// disconnected, and a failed write drops the connection.

bool sendCommand(DeviceLink &link, Command::Code code);
bool sendCommandU16(DeviceLink &link, Command::Code code, uint16_t value);
// Byte 2 the flag, byte 3 the length (at most kMaxFlagDataLength), then the data.
bool sendCommandFlagData(DeviceLink &link, Command::Code code, bool flag, const uint8_t *data,
                         size_t length);
// A prepared report (id and code set by the caller); the common send-or-drop step.
bool sendCommandReport(DeviceLink &link, const OutputReport &report);

// Save and reload hold the status loop off first (the link's flashBusy),
// even when nothing can be sent.
bool saveSettingsToFlash(DeviceLink &link);
bool reloadSettingsFromFlash(DeviceLink &link);
bool setCalibratedAnalogMode(DeviceLink &link);

// Saves to flash, waits for the device to take the save, then tells it
// nothing is unsaved. True when both commands went out. The status loop's
// flash pause starts as for a save.
bool saveSettingsAndMarkSaved(DeviceLink &link);

inline bool activateProfile(DeviceLink &link, uint16_t profile)
{
    return sendCommandU16(link, Command::ActivateProfile, profile);
}
inline bool setProfileCount(DeviceLink &link, uint16_t count)
{
    return sendCommandU16(link, Command::SetProfileCount, count);
}
inline bool setDefaultProfile(DeviceLink &link, uint16_t profile)
{
    return sendCommandU16(link, Command::SetDefaultProfile, profile);
}
inline bool setEventLogVerbosity(DeviceLink &link, uint16_t level)
{
    return sendCommandU16(link, Command::SetEventLogVerbosity, level);
}
inline bool driveConfigCommand(DeviceLink &link, uint16_t value)
{
    return sendCommandU16(link, Command::DriveConfigCommand, value);
}
inline bool transferDriveConfigData(DeviceLink &link, bool firstChunk, const uint8_t *data,
                                    size_t length)
{
    return sendCommandFlagData(link, Command::TransferDriveConfigData, firstChunk, data, length);
}

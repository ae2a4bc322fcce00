#pragma once

#include "protocol.h"

#include <cstddef>
#include <cstdint>

// Operating-mode commands that await no reply. Each sends one report with
// the code in byte 1 and returns whether it went out; nothing is sent while
// disconnected, and a failed write drops the connection.

bool sendCommand(Command::Code code);
bool sendCommandU16(Command::Code code, uint16_t value);
// Byte 2 the flag, byte 3 the length (at most kMaxFlagDataLength), then the data.
bool sendCommandFlagData(Command::Code code, bool flag, const uint8_t *data, size_t length);
// A prepared report (id and code set by the caller); the common send-or-drop step.
bool sendCommandReport(const OutputReport &report);

// Save and reload hold the status loop off first, even when nothing can be sent.
bool saveSettingsToFlash();
bool reloadSettingsFromFlash();
// Save requests made so far, so a dialog can tell whether one was made while it was open.
unsigned flashSavesSent();
bool setCalibratedAnalogMode();

// Saves to flash, waits for the device to take the save, then tells it
// nothing is unsaved. True when both commands went out. The status loop's
// flash pause starts as for a save.
bool saveSettingsAndMarkSaved();

inline bool activateProfile(uint16_t profile)
{
    return sendCommandU16(Command::ActivateProfile, profile);
}
inline bool setProfileCount(uint16_t count)
{
    return sendCommandU16(Command::SetProfileCount, count);
}
inline bool setDefaultProfile(uint16_t profile)
{
    return sendCommandU16(Command::SetDefaultProfile, profile);
}
inline bool setEventLogVerbosity(uint16_t level)
{
    return sendCommandU16(Command::SetEventLogVerbosity, level);
}
inline bool driveConfigCommand(uint16_t value)
{
    return sendCommandU16(Command::DriveConfigCommand, value);
}
inline bool transferDriveConfigData(bool firstChunk, const uint8_t *data, size_t length)
{
    return sendCommandFlagData(Command::TransferDriveConfigData, firstChunk, data, length);
}

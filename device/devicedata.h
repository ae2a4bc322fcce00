#pragma once

#include "wirerecords.h"

#include <memory>
#include <vector>

// The tool's copies of what the device stores: the profiles, the hardware
// and analog blocks. Read after every (re)connection, edited by the window,
// written back by the transfers.

// Index = profile number on the device; profile 0 is the read-only safe profile.
using ProfileList = std::vector<std::unique_ptr<ProfileRecord>>;
extern ProfileList profileList;

extern HardwareSettings hardwareSettings;             // the working block the tool edits
extern HardwareSettings lastReceivedHardwareSettings; // the last block the device sent
extern AnalogSettings analogSettings;

// More profiles than this cannot be real: the profile choice holds 1000 entries.
constexpr int kMaxProfileCount = 1000;

// The record at the device's active profile index, or none while the list
// does not reach that far (not loaded yet, or an index the device got wrong).
ProfileRecord *activeProfileRecord();

void resetDeviceData();

#pragma once

#include "wirerecords.h"

#include <memory>
#include <vector>

// Index = profile number on the device; profile 0 is the read-only safe profile.
using ProfileList = std::vector<std::unique_ptr<ProfileRecord>>;

// More profiles than this cannot be real: the profile choice holds 1000 entries.
constexpr int kMaxProfileCount = 1000;

// The tool's copies of what the device stores: the profiles, the hardware
// and analog blocks. Read after every (re)connection, edited by the window,
// written back by the transfers.
struct DeviceData
{
    ProfileList profileList;
    HardwareSettings hardwareSettings;             // the working block the tool edits
    HardwareSettings lastReceivedHardwareSettings; // the last block the device sent
    AnalogSettings analogSettings;

    // The record at the status's active profile index, or none while the list
    // does not reach that far (not loaded yet, or an index the device got wrong).
    ProfileRecord *activeProfileRecord(const DeviceStatus &status) const;
};

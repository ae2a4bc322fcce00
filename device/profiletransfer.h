#pragma once

#include "devicedata.h"
#include "wirerecords.h"

#include <cstdint>
#include <functional>

class DeviceLink;

// Reads one profile: set index 0 carries the record, set index 1 follows
// 25 ms later and must be answered too. On failure the record is untouched
// and the connection dropped.
bool getProfileData(DeviceLink &link, uint16_t profile, ProfileRecord &record);

// Sends one profile twice, set index 0 then 1, 2 ms apart. No reply.
bool setProfileData(DeviceLink &link, uint16_t profile, const ProfileRecord &record);

// The "New Profile" defaults; every byte of the record defined.
void newProfileRecord(ProfileRecord &record);

// Called before each profile is read, with its index and the number of profiles.
using ProfileReadFn = std::function<void(int index, int count)>;

// Reads profiles 0 .. profileCount-1 of the link's last status into `profiles`.
// Stops at the first failure with connected false and the list holding what
// was read so far; refuses a profile count past kMaxProfileCount.
bool readAllProfiles(DeviceLink &link, ProfileList &profiles, const ProfileReadFn &beforeEach = {});

#pragma once

#include "wirerecords.h"

#include <cstdint>
#include <functional>

// Reads one profile: set index 0 carries the record, set index 1 follows
// 25 ms later and must be answered too. On failure the record is untouched
// and the connection dropped.
bool getProfileData(uint16_t profile, ProfileRecord &record);

// Sends one profile twice, set index 0 then 1, 2 ms apart. No reply.
bool setProfileData(uint16_t profile, const ProfileRecord &record);

// The "New Profile" defaults; every byte of the record defined.
void newProfileRecord(ProfileRecord &record);

// Called before each profile is read, with its index and the number of profiles.
using ProfileReadFn = std::function<void(int index, int count)>;

// Reads profiles 0 .. profileCount-1 of the last status into profileList.
// Stops at the first failure with connected false and the list holding what
// was read so far; refuses a profile count past kMaxProfileCount.
bool readAllProfiles(const ProfileReadFn &beforeEach = {});

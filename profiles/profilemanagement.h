#pragma once

#include "wirerecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class DeviceLink;
struct DeviceData;

// Managing the device's profiles: each action changes the data's profile
// list and tells the device at once, and keeps the active, default and count
// of the link's `deviceStatus` in step with what it told it. The window and
// quorvane-cli both act through these; the window then refreshes itself.
//
// Every action that changes the list wants it complete (one record per
// profile the device reports) and refuses otherwise: appending to a list
// still loading would overwrite a profile the tool has not read yet.

constexpr int kMaxProfiles = 500; // the list, safe profile included, never grows past this

enum class ProfileAction
{
    Done,
    Refused,    // not allowed or not possible now; nothing was sent
    DeviceLost, // a command did not go out; the connection is dropped
};

// What a profile name may hold, as the name field's validator admits it.
extern const char kProfileNamePattern[];
bool isValidProfileName(const QString &name);

bool profileListComplete(const DeviceLink &link, const DeviceData &data);

// "1 profile", "3 profiles": a count of profiles in a sentence.
QString profilesText(int count);

// Appends the record as the last profile, sends it and the new count, and
// makes it active. Refused at kMaxProfiles.
ProfileAction addProfile(DeviceLink &link, DeviceData &data, const ProfileRecord &record);
// A "New Profile" record under that name.
ProfileAction addNewProfile(DeviceLink &link, DeviceData &data,
                            const QString &name = QStringLiteral("New Profile"));
// The active profile again, named "Copied profile".
ProfileAction copyActiveProfile(DeviceLink &link, DeviceData &data);

// Removes a profile, moves the default with it, rewrites the profiles from
// 1 on and activates the safe profile. Refused for profile 0, past the
// list, and when the device holds a single profile.
ProfileAction deleteProfile(DeviceLink &link, DeviceData &data, uint16_t index);

ProfileAction makeDefaultProfile(DeviceLink &link, uint16_t index);

// Activates a profile the device holds. The window's profile choice and
// anything that switches profiles without the window go through here.
ProfileAction selectProfile(DeviceLink &link, uint16_t index);

// Puts a new name into the list's record; the caller sends it (the window
// through auto-apply). False for profile 0, past the list, or no change.
bool renameProfile(DeviceData &data, uint16_t index, const QString &name);

// Called after each profile a long sequence sent: (done, total).
using ProfileProgress = std::function<void(int, int)>;

// `order` holds every record of the list from profile 1 on, in their new
// order. Sends each to its new number; the default and the active profile
// move with their records.
ProfileAction reorderProfiles(DeviceLink &link, DeviceData &data,
                              const std::vector<const ProfileRecord *> &order,
                              const ProfileProgress &progress = {});

struct ImportOutcome
{
    ProfileAction result = ProfileAction::Done;
    int added = 0;
    bool listFull = false; // stopped at kMaxProfiles with records left over
};
// Appends the records after the existing profiles, sending each and the new
// count; stops when the list is full or the device is lost.
ImportOutcome importProfiles(DeviceLink &link, DeviceData &data,
                             const std::vector<ProfileRecord> &records,
                             const ProfileProgress &progress = {});

// The user profiles the list holds, for the profile file: profile 1 up to
// the device's count, or as far as the list reaches.
std::vector<ProfileRecord> profilesForFile(const DeviceLink &link, const DeviceData &data);

// Saves the device's working settings to its flash and waits until it has
// finished (the status loop's flash pause), for callers without a window.
ProfileAction saveToFlashAndWait(DeviceLink &link);

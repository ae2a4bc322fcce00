/*
 * Carries out the profile actions on the device while keeping data.profileList and
 * link.deviceStatus's count, active and default indices in step with the reports sent. Index 0 is
 * a fixed profile that cannot be deleted, renamed or moved, and that profilesForFile does not
 * export. Actions that change the list refuse unless the download is complete, meaning the list is
 * non-empty and its size equals the device's count. The local list and status are changed before
 * the reports go out. A failed send returns DeviceLost with those local changes kept.
 */
#include "profilemanagement.h"

#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profilefields.h"
#include "profiletransfer.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

// The pattern is anchored in isValidProfileName, so every character must come from this set. The +
// means an empty name never matches.
const char kProfileNamePattern[] = "[A-Za-z0-9_()/ -]+";

namespace {
// Pauses the device wants between the reports of one action.
constexpr int kSelectSettleMs = 5;
constexpr int kRewriteGapMs = 5;
constexpr int kImportGapMs = 10;
constexpr int kReorderMarkGapMs = 10;
constexpr int kReorderGapMs = 50;

// The name describes the action, but this only turns a send result into Done or DeviceLost.
ProfileAction sent(bool ok)
{
    return ok ? ProfileAction::Done : ProfileAction::DeviceLost;
}

bool validIndex(const DeviceData &data, uint16_t index)
{
    return index < data.profileList.size();
}
} // namespace

bool isValidProfileName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QLatin1String(kProfileNamePattern)));
    return name.size() <= kProfileNameCapacity && pattern.match(name).hasMatch();
}

bool profileListComplete(const DeviceLink &link, const DeviceData &data)
{
    // An empty list counts as incomplete even when the device reports a count of 0.
    return !data.profileList.empty() && data.profileList.size() == link.deviceStatus.profileCount;
}

QString profilesText(int count)
{
    return count == 1 ? QStringLiteral("1 profile") : QStringLiteral("%1 profiles").arg(count);
}

ProfileAction addProfile(DeviceLink &link, DeviceData &data, const ProfileRecord &record)
{
    if (!link.connected)
        return ProfileAction::DeviceLost;
    if (!profileListComplete(link, data) || data.profileList.size() >= size_t(kMaxProfiles))
        return ProfileAction::Refused;
    // With 5 profiles, the new record lands at index 5 and the count becomes 6. It is then
    // written, the count is sent, and it is made active. On success, activeProfile becomes 5.
    data.profileList.push_back(std::make_unique<ProfileRecord>(record));
    const auto count = uint16_t(data.profileList.size());
    const auto index = uint16_t(count - 1);
    link.deviceStatus.profileCount = count;
    if (!setProfileData(link, index, record) || !setProfileCount(link, count) ||
        !activateProfile(link, index))
        return ProfileAction::DeviceLost;
    link.deviceStatus.activeProfile = index;
    return ProfileAction::Done;
}

ProfileAction addNewProfile(DeviceLink &link, DeviceData &data, const QString &name)
{
    ProfileRecord record;
    newProfileRecord(record);
    setProfileName(record, name);
    return addProfile(link, data, record);
}

ProfileAction copyActiveProfile(DeviceLink &link, DeviceData &data)
{
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return ProfileAction::Refused;
    ProfileRecord copy = *active;
    setProfileName(copy, QStringLiteral("Copied profile"));
    return addProfile(link, data, copy);
}

ProfileAction deleteProfile(DeviceLink &link, DeviceData &data, uint16_t index)
{
    if (!link.connected)
        return ProfileAction::DeviceLost;
    // The refusals are: index 0, the last remaining profile, an incomplete download, or an index
    // past the list.
    if (index == 0 || link.deviceStatus.profileCount == 1 || !profileListComplete(link, data) ||
        !validIndex(data, index))
        return ProfileAction::Refused;

    const uint16_t defaultIndex = link.deviceStatus.defaultProfile;
    // The default mark must keep pointing at the same record once later slots shift down. With
    // default 4, deleting 2 moves it to 3. Deleting the default itself falls back to profile 0.
    // Deleting a later profile leaves it alone.
    if (index == defaultIndex) {
        if (!setDefaultProfile(link, 0))
            return ProfileAction::DeviceLost;
        link.deviceStatus.defaultProfile = 0;
    } else if (index < defaultIndex) {
        if (!setDefaultProfile(link, uint16_t(defaultIndex - 1)))
            return ProfileAction::DeviceLost;
        link.deviceStatus.defaultProfile = uint16_t(defaultIndex - 1);
    }

    data.profileList.erase(data.profileList.begin() + index);
    const auto count = uint16_t(data.profileList.size());
    link.deviceStatus.profileCount = count;
    // Every user slot from 1 is rewritten, not just those after the deleted one. With 6 profiles,
    // deleting 3 rewrites slots 1 to 4 and then sends a count of 5.
    for (uint16_t k = 1; k < count; ++k) {
        if (!setProfileData(link, k, *data.profileList[k]))
            return ProfileAction::DeviceLost;
        link.clock().sleepMs(kRewriteGapMs);
    }
    // Profile 0 is activated before the shorter count is sent, and it becomes the active profile
    // whatever was active before.
    if (!activateProfile(link, 0) || !setProfileCount(link, count))
        return ProfileAction::DeviceLost;
    link.deviceStatus.activeProfile = 0;
    return ProfileAction::Done;
}

ProfileAction makeDefaultProfile(DeviceLink &link, uint16_t index)
{
    if (!link.connected)
        return ProfileAction::DeviceLost;
    // This checks against the device's count, not the local list, so it works during a download.
    // Index 0 is allowed.
    if (index >= link.deviceStatus.profileCount)
        return ProfileAction::Refused;
    if (!setDefaultProfile(link, index))
        return ProfileAction::DeviceLost;
    link.deviceStatus.defaultProfile = index;
    return ProfileAction::Done;
}

ProfileAction selectProfile(DeviceLink &link, uint16_t index)
{
    if (!link.connected)
        return ProfileAction::DeviceLost;
    if (index >= link.deviceStatus.profileCount)
        return ProfileAction::Refused;
    if (!activateProfile(link, index))
        return ProfileAction::DeviceLost;
    link.deviceStatus.activeProfile = index;
    // After the settle pause, the link's state is read again, so a disconnect during the pause
    // reports DeviceLost.
    link.clock().sleepMs(kSelectSettleMs);
    return sent(link.connected);
}

bool renameProfile(DeviceData &data, uint16_t index, const QString &name)
{
    // This is local only; no report is sent. It returns true only when the name actually changed.
    // The name is not checked against isValidProfileName here.
    if (index == 0 || !validIndex(data, index) || profileName(*data.profileList[index]) == name)
        return false;
    setProfileName(*data.profileList[index], name);
    return true;
}

ProfileAction reorderProfiles(DeviceLink &link, DeviceData &data,
                              const std::vector<const ProfileRecord *> &order,
                              const ProfileProgress &progress)
{
    if (!link.connected)
        return ProfileAction::DeviceLost;
    // The order must name every user profile exactly once. Profile 0 is not in it and stays first.
    if (!profileListComplete(link, data) || order.size() != data.profileList.size() - 1)
        return ProfileAction::Refused;
    std::map<const ProfileRecord *, size_t> oldIndex;
    for (size_t index = 1; index < data.profileList.size(); ++index)
        oldIndex[data.profileList[index].get()] = index;
    for (const ProfileRecord *record : order) {
        if (oldIndex.count(record) == 0)
            return ProfileAction::Refused;
    }
    // A repeated pointer makes the set smaller than the list, which would otherwise move one
    // record twice and lose another.
    if (std::set<const ProfileRecord *>(order.begin(), order.end()).size() != order.size())
        return ProfileAction::Refused;

    // These are taken before the list moves, because the loop matches marks by the old indices. A
    // default or active of 0 never matches, since each from is at least 1, so it stays as it was.
    const size_t wasDefault = link.deviceStatus.defaultProfile;
    const size_t wasActive = link.deviceStatus.activeProfile;
    ProfileList reordered;
    // Moving the unique_ptrs keeps each record at its address, so the pointers in order and
    // oldIndex stay valid.
    reordered.push_back(std::move(data.profileList[0]));
    for (const ProfileRecord *record : order)
        reordered.push_back(std::move(data.profileList[oldIndex[record]]));
    data.profileList = std::move(reordered);

    const int total = int(order.size());
    for (int row = 0; row < total; ++row) {
        const auto k = uint16_t(row + 1);
        const size_t from = oldIndex[order[size_t(row)]];
        if (!setProfileData(link, k, *data.profileList[k]))
            return ProfileAction::DeviceLost;
        // Each mark follows its record. If old profile 3 is placed first, it is written to slot 1,
        // and a default of 3 becomes 1.
        if (from == wasDefault) {
            if (!setDefaultProfile(link, k))
                return ProfileAction::DeviceLost;
            link.deviceStatus.defaultProfile = k;
            link.clock().sleepMs(kReorderMarkGapMs);
        }
        if (from == wasActive) {
            link.deviceStatus.activeProfile = k;
            if (!activateProfile(link, k))
                return ProfileAction::DeviceLost;
            link.clock().sleepMs(kReorderMarkGapMs);
        }
        // Each profile costs 50 ms, plus 10 ms for each mark it carries, before progress is
        // reported.
        link.clock().sleepMs(kReorderGapMs);
        if (progress)
            progress(row + 1, total);
    }
    return ProfileAction::Done;
}

ImportOutcome importProfiles(DeviceLink &link, DeviceData &data,
                             const std::vector<ProfileRecord> &records,
                             const ProfileProgress &progress)
{
    ImportOutcome outcome;
    if (!link.connected) {
        outcome.result = ProfileAction::DeviceLost;
        return outcome;
    }
    if (!profileListComplete(link, data)) {
        outcome.result = ProfileAction::Refused;
        return outcome;
    }
    const int total = int(records.size());
    for (const ProfileRecord &record : records) {
        // Reaching kMaxProfiles ends the loop without an error. listFull is set, and the records
        // already added stay.
        if (data.profileList.size() >= size_t(kMaxProfiles)) {
            outcome.listFull = true;
            break;
        }
        data.profileList.push_back(std::make_unique<ProfileRecord>(record));
        const auto count = uint16_t(data.profileList.size());
        link.deviceStatus.profileCount = count;
        // Unlike addProfile, imported profiles are not activated. Only the slot and the new count
        // are sent.
        if (!setProfileData(link, uint16_t(count - 1), record) || !setProfileCount(link, count)) {
            outcome.result = ProfileAction::DeviceLost;
            return outcome;
        }
        ++outcome.added;
        link.clock().sleepMs(kImportGapMs);
        if (progress)
            progress(outcome.added, total);
    }
    return outcome;
}

std::vector<ProfileRecord> profilesForFile(const DeviceLink &link, const DeviceData &data)
{
    // The device's count and the list agree once the download is complete;
    // until then only the records present are written.
    const size_t end = std::min<size_t>(link.deviceStatus.profileCount, data.profileList.size());
    std::vector<ProfileRecord> profiles;
    for (size_t index = 1; index < end; ++index)
        profiles.push_back(*data.profileList[index]);
    return profiles;
}

ProfileAction saveToFlashAndWait(DeviceLink &link)
{
    const Stopwatch stopwatch(link.clock());
    const bool confirmed = saveSettingsAndMarkSaved(link);
    // The wait tops the save up to kFlashDelayMs in all, counting the time the save itself took.
    // The busy flag is cleared after it, even when the save was not confirmed.
    link.clock().sleepMs(int(kFlashDelayMs - stopwatch.elapsedMs()));
    link.setFlashBusy(false);
    return sent(confirmed);
}

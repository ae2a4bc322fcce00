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

const char kProfileNamePattern[] = "[A-Za-z0-9_()/ -]+";

namespace {
// Pauses the device wants between the reports of one action.
constexpr int kSelectSettleMs = 5;
constexpr int kRewriteGapMs = 5;
constexpr int kImportGapMs = 10;
constexpr int kReorderMarkGapMs = 10;
constexpr int kReorderGapMs = 50;

ProfileAction sent(bool ok)
{
    return ok ? ProfileAction::Done : ProfileAction::DeviceLost;
}

bool validIndex(uint16_t index)
{
    return index < profileList.size();
}
} // namespace

bool isValidProfileName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QLatin1String(kProfileNamePattern)));
    return name.size() <= kProfileNameCapacity && pattern.match(name).hasMatch();
}

bool profileListComplete()
{
    return !profileList.empty() && profileList.size() == deviceStatus.profileCount;
}

QString profilesText(int count)
{
    return count == 1 ? QStringLiteral("1 profile") : QStringLiteral("%1 profiles").arg(count);
}

ProfileAction addProfile(const ProfileRecord &record)
{
    if (!connected)
        return ProfileAction::DeviceLost;
    if (!profileListComplete() || profileList.size() >= size_t(kMaxProfiles))
        return ProfileAction::Refused;
    profileList.push_back(std::make_unique<ProfileRecord>(record));
    const auto count = uint16_t(profileList.size());
    const auto index = uint16_t(count - 1);
    deviceStatus.profileCount = count;
    if (!setProfileData(index, record) || !setProfileCount(count) || !activateProfile(index))
        return ProfileAction::DeviceLost;
    deviceStatus.activeProfile = index;
    return ProfileAction::Done;
}

ProfileAction addNewProfile(const QString &name)
{
    ProfileRecord record;
    newProfileRecord(record);
    setProfileName(record, name);
    return addProfile(record);
}

ProfileAction copyActiveProfile()
{
    const ProfileRecord *active = activeProfileRecord();
    if (!active)
        return ProfileAction::Refused;
    ProfileRecord copy = *active;
    setProfileName(copy, QStringLiteral("Copied profile"));
    return addProfile(copy);
}

ProfileAction deleteProfile(uint16_t index)
{
    if (!connected)
        return ProfileAction::DeviceLost;
    if (index == 0 || deviceStatus.profileCount == 1 || !profileListComplete() ||
        !validIndex(index))
        return ProfileAction::Refused;

    const uint16_t defaultIndex = deviceStatus.defaultProfile;
    if (index == defaultIndex) {
        if (!setDefaultProfile(0))
            return ProfileAction::DeviceLost;
        deviceStatus.defaultProfile = 0;
    } else if (index < defaultIndex) {
        if (!setDefaultProfile(uint16_t(defaultIndex - 1)))
            return ProfileAction::DeviceLost;
        deviceStatus.defaultProfile = uint16_t(defaultIndex - 1);
    }

    profileList.erase(profileList.begin() + index);
    const auto count = uint16_t(profileList.size());
    deviceStatus.profileCount = count;
    for (uint16_t k = 1; k < count; ++k) {
        if (!setProfileData(k, *profileList[k]))
            return ProfileAction::DeviceLost;
        deviceClock().sleepMs(kRewriteGapMs);
    }
    if (!activateProfile(0) || !setProfileCount(count))
        return ProfileAction::DeviceLost;
    deviceStatus.activeProfile = 0;
    return ProfileAction::Done;
}

ProfileAction makeDefaultProfile(uint16_t index)
{
    if (!connected)
        return ProfileAction::DeviceLost;
    if (index >= deviceStatus.profileCount)
        return ProfileAction::Refused;
    if (!setDefaultProfile(index))
        return ProfileAction::DeviceLost;
    deviceStatus.defaultProfile = index;
    return ProfileAction::Done;
}

ProfileAction selectProfile(uint16_t index)
{
    if (!connected)
        return ProfileAction::DeviceLost;
    if (index >= deviceStatus.profileCount)
        return ProfileAction::Refused;
    if (!activateProfile(index))
        return ProfileAction::DeviceLost;
    deviceStatus.activeProfile = index;
    deviceClock().sleepMs(kSelectSettleMs);
    return sent(connected);
}

bool renameProfile(uint16_t index, const QString &name)
{
    if (index == 0 || !validIndex(index) || profileName(*profileList[index]) == name)
        return false;
    setProfileName(*profileList[index], name);
    return true;
}

ProfileAction reorderProfiles(const std::vector<const ProfileRecord *> &order,
                              const ProfileProgress &progress)
{
    if (!connected)
        return ProfileAction::DeviceLost;
    if (!profileListComplete() || order.size() != profileList.size() - 1)
        return ProfileAction::Refused;
    std::map<const ProfileRecord *, size_t> oldIndex;
    for (size_t index = 1; index < profileList.size(); ++index)
        oldIndex[profileList[index].get()] = index;
    for (const ProfileRecord *record : order) {
        if (oldIndex.count(record) == 0)
            return ProfileAction::Refused;
    }
    if (std::set<const ProfileRecord *>(order.begin(), order.end()).size() != order.size())
        return ProfileAction::Refused;

    const size_t wasDefault = deviceStatus.defaultProfile;
    const size_t wasActive = deviceStatus.activeProfile;
    ProfileList reordered;
    reordered.push_back(std::move(profileList[0]));
    for (const ProfileRecord *record : order)
        reordered.push_back(std::move(profileList[oldIndex[record]]));
    profileList = std::move(reordered);

    const int total = int(order.size());
    for (int row = 0; row < total; ++row) {
        const auto k = uint16_t(row + 1);
        const size_t from = oldIndex[order[size_t(row)]];
        if (!setProfileData(k, *profileList[k]))
            return ProfileAction::DeviceLost;
        if (from == wasDefault) {
            if (!setDefaultProfile(k))
                return ProfileAction::DeviceLost;
            deviceStatus.defaultProfile = k;
            deviceClock().sleepMs(kReorderMarkGapMs);
        }
        if (from == wasActive) {
            deviceStatus.activeProfile = k;
            if (!activateProfile(k))
                return ProfileAction::DeviceLost;
            deviceClock().sleepMs(kReorderMarkGapMs);
        }
        deviceClock().sleepMs(kReorderGapMs);
        if (progress)
            progress(row + 1, total);
    }
    return ProfileAction::Done;
}

ImportOutcome importProfiles(const std::vector<ProfileRecord> &records,
                             const ProfileProgress &progress)
{
    ImportOutcome outcome;
    if (!connected) {
        outcome.result = ProfileAction::DeviceLost;
        return outcome;
    }
    if (!profileListComplete()) {
        outcome.result = ProfileAction::Refused;
        return outcome;
    }
    const int total = int(records.size());
    for (const ProfileRecord &record : records) {
        if (profileList.size() >= size_t(kMaxProfiles)) {
            outcome.listFull = true;
            break;
        }
        profileList.push_back(std::make_unique<ProfileRecord>(record));
        const auto count = uint16_t(profileList.size());
        deviceStatus.profileCount = count;
        if (!setProfileData(uint16_t(count - 1), record) || !setProfileCount(count)) {
            outcome.result = ProfileAction::DeviceLost;
            return outcome;
        }
        ++outcome.added;
        deviceClock().sleepMs(kImportGapMs);
        if (progress)
            progress(outcome.added, total);
    }
    return outcome;
}

std::vector<ProfileRecord> profilesForFile()
{
    // The device's count and the list agree once the download is complete;
    // until then only the records present are written.
    const size_t end = std::min<size_t>(deviceStatus.profileCount, profileList.size());
    std::vector<ProfileRecord> profiles;
    for (size_t index = 1; index < end; ++index)
        profiles.push_back(*profileList[index]);
    return profiles;
}

ProfileAction saveToFlashAndWait()
{
    const Stopwatch stopwatch(deviceClock());
    const bool confirmed = saveSettingsAndMarkSaved();
    deviceClock().sleepMs(int(kFlashDelayMs - stopwatch.elapsedMs()));
    flashBusy = false;
    return sent(confirmed);
}

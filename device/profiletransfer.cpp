/*
 * Moves profile records over the device link. getProfileData reads one record with two requests,
 * and setProfileData writes one with two reports. newProfileRecord builds the default record, and
 * readAllProfiles reads every profile the last status announced. Both transfers build their report
 * with profileReport, send it again with only the set index byte changed, and check link.connected
 * between the steps, because a failed step can leave the link disconnected.
 */
#include "profiletransfer.h"

#include "devicelink.h"
#include "logging.h"
#include "profilefields.h"

#include <cstring>

namespace {
constexpr int kProfileHalfGapMs = 25;
constexpr int kProfileWriteGapMs = 2;
constexpr size_t kSetIndexByte = 4;
// The record follows the command code (byte 1), the profile number (bytes 2 and 3) and the set
// index (byte 4).
constexpr size_t kRecordOffset = 5; // in a set report
constexpr size_t kReplyPayload = 2; // in a reply

OutputReport profileReport(Command::Code code, uint16_t profile, uint8_t setIndex)
{
    OutputReport report = makeReport(kOperatingReportId, code);
    putU16(report, 2, profile);
    report[kSetIndexByte] = setIndex;
    return report;
}
} // namespace

bool getProfileData(DeviceLink &link, uint16_t profile, ProfileRecord &record)
{
    if (!link.connected)
        return false;
    OutputReport request = profileReport(Command::RequestProfileData, profile, 0);
    if (!link.requestWithReply(request, "getProfileData", Reply::ProfileData))
        return false;
    ProfileRecord received;
    // The record is kept from the set-index-0 reply in a local copy, so the caller's record is
    // written only after both replies have arrived.
    std::memcpy(&received, link.replyBuffer.data() + kReplyPayload, sizeof received);

    link.clock().sleepMs(kProfileHalfGapMs);
    if (!link.connected)
        return false;
    // Only the set index changes, and the second reply is required, but its content is not used.
    request[kSetIndexByte] = 1;
    if (!link.requestWithReply(request, "getProfileData", Reply::ProfileData))
        return false;
    record = received;
    return true;
}

bool setProfileData(DeviceLink &link, uint16_t profile, const ProfileRecord &record)
{
    if (!link.connected)
        return false;
    OutputReport report = profileReport(Command::SetProfileData, profile, 0);
    // The record overwrites the report from kRecordOffset onwards.
    std::memcpy(report.data() + kRecordOffset, &record, sizeof record);
    // A failed write drops the connection here, in both sends.
    if (!link.writeReport(report)) {
        link.dropConnection();
        return false;
    }
    link.clock().sleepMs(kProfileWriteGapMs);
    if (!link.connected)
        return false;
    // The same report, record included, goes out again with set index 1.
    report[kSetIndexByte] = 1;
    if (!link.writeReport(report)) {
        link.dropConnection();
        return false;
    }
    return true;
}

void newProfileRecord(ProfileRecord &record)
{
    record = ProfileRecord(); // every byte zero, the name padded with NULs
    record.steeringrange = 900;
    record.dxsinegain = 100;
    record.dxsquaregain = 100;
    record.overallstrength = 60;
    record.dxspringgain = 100;
    record.dxfrictiongain = 100;
    record.dxdampinggain = 100;
    record.bumbstoprange = 0;
    record.kelva_torquebandwidth = 6;
    record.dxsawtoothgain = 100;
    record.dxtrianglegain = 100;
    // The name is written through setProfileName, so every byte after it stays zero.
    setProfileName(record, QStringLiteral("New Profile"));
}

bool readAllProfiles(DeviceLink &link, ProfileList &profiles, const ProfileReadFn &beforeEach)
{
    // The list is emptied before the count is checked, so a refused count also leaves it empty.
    profiles.clear();
    const int count = link.deviceStatus.profileCount;
    if (count > kMaxProfileCount) {
        qCDebug(lcDevice) << "device reports" << count << "profiles, more than there can be";
        return false;
    }
    for (int index = 0; index < count; ++index) {
        if (beforeEach)
            beforeEach(index, count);
        // A record is pushed only after a successful read, so the list never holds a half-read
        // record.
        auto record = std::make_unique<ProfileRecord>();
        if (!getProfileData(link, uint16_t(index), *record)) {
            // The link is marked disconnected whatever made getProfileData fail.
            link.connected = false;
            return false;
        }
        profiles.push_back(std::move(record));
    }
    return true;
}

#include "virtualwheelbase.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kFlashWriteMs = 1000; // the firmware reports mode 12 while it writes
constexpr int kSavingToFlashMode = 12;
constexpr int kEstopWaitMode = 6;
constexpr int kVerbosityLevels = 3;

uint16_t readU16(const OutputReport &report, size_t at)
{
    return static_cast<uint16_t>(report[at] | (report[at + 1] << 8));
}
} // namespace

VirtualWheelBase::VirtualWheelBase(Clock &clock, const DeviceIds &ids) : clock(clock), ids(ids) {}

// --- USB side ---------------------------------------------------------------

bool VirtualWheelBase::enumeratesAs(uint16_t vendorId, uint16_t productId)
{
    settle();
    if (!plugged || reappearAtMs >= 0 || vendorId != ids.vendorId)
        return false;
    return productId == (bootloaderRunning ? ids.updateModeProductId() : ids.productId);
}

quint64 VirtualWheelBase::attachHandle()
{
    currentHandle = nextHandle++;
    inputQueue.clear();
    pendingReplies.clear();
    streamOriginUs = clock.nowMs() * 1000;
    streamEmitted = 0;
    return currentHandle;
}

void VirtualWheelBase::detachHandle(quint64 handle)
{
    if (handle != currentHandle)
        return;
    currentHandle = 0;
    inputQueue.clear();
    pendingReplies.clear();
}

int VirtualWheelBase::hostWrite(quint64 handle, const uint8_t *data, size_t length)
{
    settle();
    if (handle == 0 || handle != currentHandle || length == 0)
        return -1;
    advanceQueueTo(clock.nowMs());
    if (writesFail || (failingCode >= 0 && length > 1 && data[1] == failingCode))
        return -1;

    ReceivedReport report{clock.nowMs(), {}};
    std::memcpy(report.bytes.data(), data, std::min(length, report.bytes.size()));
    received.push_back(report);
    if (onReport)
        onReport(report);
    if (handle != currentHandle) // the hook pulled the plug: the report got out, nothing answers
        return static_cast<int>(length);

    if (bootloaderRunning) {
        if (report.reportId() == kBootloaderReportId)
            handleBootloaderCommand(report.bytes);
    } else if (report.reportId() == kOperatingReportId) {
        handleOperatingCommand(report.bytes);
    }
    return static_cast<int>(length);
}

int VirtualWheelBase::hostRead(quint64 handle, uint8_t *data, size_t length)
{
    settle();
    if (handle == 0 || handle != currentHandle)
        return -1;
    advanceQueueTo(clock.nowMs());
    if (inputQueue.empty())
        return 0;
    const InputReport report = inputQueue.front();
    inputQueue.pop_front();
    const size_t count = std::min(length, report.length);
    std::memcpy(data, report.bytes.data(), count);
    return static_cast<int>(count);
}

// --- plugging ---------------------------------------------------------------

void VirtualWheelBase::unplug()
{
    plugged = false;
    currentHandle = 0;
    inputQueue.clear();
    pendingReplies.clear();
}

void VirtualWheelBase::replug()
{
    plugged = true;
}

void VirtualWheelBase::reenumerate(bool asBootloader)
{
    currentHandle = 0;
    inputQueue.clear();
    pendingReplies.clear();
    bootloaderRunning = asBootloader;
    reappearAtMs = clock.nowMs() + reenumerateDelayMs;
}

void VirtualWheelBase::settle()
{
    if (reappearAtMs >= 0 && clock.nowMs() >= reappearAtMs)
        reappearAtMs = -1;
}

// --- the input queue --------------------------------------------------------

void VirtualWheelBase::setJoystickRateHz(int hz)
{
    advanceQueueTo(clock.nowMs());
    streamRateHz = std::max(0, hz);
    streamOriginUs = clock.nowMs() * 1000;
    streamEmitted = 0;
}

size_t VirtualWheelBase::queuedReports()
{
    settle();
    advanceQueueTo(clock.nowMs());
    return inputQueue.size();
}

void VirtualWheelBase::advanceQueueTo(qint64 nowMs)
{
    while (!pendingReplies.empty() && pendingReplies.front().dueMs <= nowMs) {
        emitJoystickReportsUpTo(pendingReplies.front().dueMs * 1000);
        enqueue(pendingReplies.front().report);
        pendingReplies.pop_front();
    }
    emitJoystickReportsUpTo(nowMs * 1000);
}

void VirtualWheelBase::emitJoystickReportsUpTo(qint64 untilUs)
{
    if (streamRateHz <= 0 || bootloaderRunning || currentHandle == 0)
        return;
    const qint64 periodUs = std::max<qint64>(1, 1000000 / streamRateHz);
    const qint64 due = (untilUs - streamOriginUs) / periodUs - streamEmitted;
    if (due <= 0)
        return;
    // Only reports that can end up in the queue are built; the rest are
    // counted as sent and lost, as the OS would lose them.
    qint64 first = streamEmitted + 1;
    qint64 last = streamEmitted + due;
    if (queuePolicy == QueuePolicy::DropNewest)
        last = std::min<qint64>(last, first - 1 + (kInputQueueDepth - qint64(inputQueue.size())));
    else
        first = std::max<qint64>(first, last - kInputQueueDepth + 1);
    for (qint64 k = first; k <= last; ++k)
        enqueue(joystickReport((streamOriginUs + k * periodUs) / 1000));
    streamEmitted += due;
}

void VirtualWheelBase::enqueue(const InputReport &report)
{
    if (int(inputQueue.size()) >= kInputQueueDepth) {
        if (queuePolicy == QueuePolicy::DropNewest)
            return;
        inputQueue.pop_front();
    }
    inputQueue.push_back(report);
}

VirtualWheelBase::InputReport VirtualWheelBase::joystickReport(qint64 atMs) const
{
    WheelInputReport data;
    data.wheelPosition = wheelMotion ? wheelMotion(atMs) : inputs.wheelPosition;
    std::copy(inputs.axes.begin(), inputs.axes.end(), data.axes);
    data.buttons = inputs.buttons;
    InputReport report;
    report.bytes[0] = kJoystickReportId;
    std::memcpy(report.bytes.data() + 1, &data, sizeof data);
    report.length = kJoystickReportSize;
    return report;
}

void VirtualWheelBase::sendReply(const uint8_t *bytes, size_t length)
{
    if (!answering)
        return;
    InputReport report;
    std::memcpy(report.bytes.data(), bytes, std::min(length, report.bytes.size()));
    report.length = kReplyReportSize;
    if (staleAnswerPending && lastReply.length > 0) {
        report = lastReply;
        staleAnswerPending = false;
    } else {
        lastReply = report;
    }
    const auto corrupt = std::find(corruptReplyAt.begin(), corruptReplyAt.end(), repliesSent);
    if (corrupt != corruptReplyAt.end()) {
        report.bytes[1] = static_cast<uint8_t>(report.bytes[1] + 1);
        corruptReplyAt.erase(corrupt);
    }
    ++repliesSent;
    const qint64 due = clock.nowMs() + replyLatencyMs;
    const auto at = std::upper_bound(pendingReplies.begin(), pendingReplies.end(), due,
                                     [](qint64 t, const PendingReply &p) { return t < p.dueMs; });
    pendingReplies.insert(at, PendingReply{due, report});
}

// --- the firmware -----------------------------------------------------------

int32_t VirtualWheelBase::reportedOperatingMode() const
{
    if (firmware.estopPressed)
        return kEstopWaitMode;
    if (flashBusyUntilMs > clock.nowMs())
        return kSavingToFlashMode;
    return firmware.operatingMode;
}

DeviceStatus VirtualWheelBase::currentStatus() const
{
    DeviceStatus status;
    status.replyId = kOperatingReplyId;
    status.replyCode = Reply::Status;
    status.fwMajor = firmware.fwMajor;
    status.fwMinor = firmware.fwMinor;
    status.fwBuild = firmware.fwBuild;
    status.operatingMode = reportedOperatingMode();
    status.statusFlags = static_cast<uint16_t>((firmware.estopPressed ? kStatusEstopPressed : 0) |
                                               (firmware.driveFaults ? kStatusDriveFault : 0));
    status.settingsUnsaved = firmware.settingsUnsaved ? 1 : 0;
    status.indexPointFound = firmware.indexPointFound ? 1 : 0;
    status.drcBytesReceived = firmware.drcBytesReceived;
    status.driveFwUpdateProgress = firmware.driveFwUpdateProgress;
    status.driveFwVersion = firmware.driveFwVersion;
    status.activeProfile = firmware.activeProfile;
    status.defaultProfile = firmware.defaultProfile;
    status.profileCount = firmware.profileCount;
    status.hardwareRevision = firmware.hardwareRevision;
    status.busErrorCounter = firmware.busErrorCounter;
    status.effectsInMemory = firmware.effectsInMemory;
    status.effectsRecentlyChanged = firmware.effectsRecentlyChanged;
    status.driveFaults = firmware.driveFaults;
    status.eventLogVerbosity = firmware.eventLogVerbosity;
    status.motorInitialized = firmware.motorInitialized ? 1 : 0;
    return status;
}

void VirtualWheelBase::replyWithStatus()
{
    ReplyReport reply = {};
    const DeviceStatus status = currentStatus();
    std::memcpy(reply.data(), &status, sizeof status);
    for (const auto &[offset, bytes] : statusOverrides) {
        for (int i = 0; i < bytes.size() && offset + i < int(reply.size()); ++i)
            reply[size_t(offset + i)] = static_cast<uint8_t>(bytes[i]);
    }
    sendReply(reply.data(), reply.size());
}

void VirtualWheelBase::replyWithBootloaderStatus()
{
    ReplyReport reply = {};
    BootloaderStatus status;
    status.uploadCheckValue = uploadCheckValue;
    std::memcpy(reply.data(), &status, sizeof status);
    sendReply(reply.data(), reply.size());
}

void VirtualWheelBase::handleOperatingCommand(const OutputReport &report)
{
    const uint16_t value = readU16(report, 2);
    switch (report[1]) {
    case Command::RequestStatus:
        replyWithStatus();
        break;
    case Command::SaveToFlash:
        firmware.settingsUnsaved = false;
        flashBusyUntilMs = clock.nowMs() + kFlashWriteMs;
        break;
    case Command::ReloadFromFlash:
    case Command::SetSettingsNotChanged:
        firmware.settingsUnsaved = false;
        break;
    case Command::ReleaseDriveBus:
        if (firmware.operatingMode == kOperationalMode)
            firmware.operatingMode = kDriveUsbConfigMode;
        break;
    case Command::RegainDriveBus:
        if (firmware.operatingMode == kDriveUsbConfigMode)
            firmware.operatingMode = kOperationalMode;
        break;
    case Command::SetHardwareSettings:
    case Command::SetProfileData:
    case Command::SetAnalogSettings:
        firmware.settingsUnsaved = true;
        break;
    case Command::ActivateProfile:
        if (value < firmware.profileCount)
            firmware.activeProfile = value;
        break;
    case Command::SetProfileCount:
        if (value >= 1)
            firmware.profileCount = value;
        break;
    case Command::SetDefaultProfile:
        if (value < firmware.profileCount)
            firmware.defaultProfile = value;
        break;
    case Command::ResetFfbState:
        firmware.effectsInMemory = 0;
        firmware.effectsRecentlyChanged = 0;
        break;
    case Command::SetEventLogVerbosity:
        if (value < kVerbosityLevels)
            firmware.eventLogVerbosity = static_cast<uint8_t>(value);
        break;
    case Command::StartBootloader:
        reenumerate(true);
        break;
    default:
        break;
    }
}

void VirtualWheelBase::handleBootloaderCommand(const OutputReport &report)
{
    switch (report[1]) {
    case BootloaderCommand::RequestStatus:
        replyWithBootloaderStatus();
        break;
    case BootloaderCommand::StartApplication:
        reenumerate(false);
        break;
    default:
        break;
    }
}

std::vector<VirtualWheelBase::ReceivedReport> VirtualWheelBase::receivedWithCode(uint8_t code) const
{
    std::vector<ReceivedReport> matching;
    for (const ReceivedReport &report : received) {
        if (report.reportId() == kOperatingReportId && report.code() == code)
            matching.push_back(report);
    }
    return matching;
}

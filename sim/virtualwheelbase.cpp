/*
 * Simulates the wheel base's USB side on a shared Clock: enumeration, one active host connection,
 * reports the host writes, and an input queue the host reads. Time-dependent work happens lazily.
 * Entry points call settle to end re-enumeration and update the motor, then advanceQueueTo to
 * queue the replies now due and the joystick reports the stream rate implies up to now. Replies
 * from sendReply wait in pendingReplies, sorted by due time, while joystick reports are counted
 * from the stream origin. Attaching, detaching, unplugging and re-enumerating all empty both
 * queues, so nothing carries over from one connection to the next.
 */
#include "virtualwheelbase.h"

#include <algorithm>
#include <cstring>
#include <limits>

VirtualWheelBase::VirtualWheelBase(Clock &sharedClock, const DeviceIds &deviceIds)
    : clock(sharedClock), ids(deviceIds)
{
    // What the firmware logs as it comes up.
    for (uint16_t event : {100, 101, 105, 153, 151, 154, 155})
        logEvent(event);
}

// --- USB side ---------------------------------------------------------------

bool VirtualWheelBase::enumeratesAs(uint16_t vendorId, uint16_t productId)
{
    settle();
    // Stays hidden while unplugged and until reappearAtMs passes after a re-enumeration. The
    // product id it answers to depends on whether the boot loader runs.
    if (!plugged || reappearAtMs >= 0 || vendorId != ids.vendorId)
        return false;
    return productId == (bootloaderRunning ? ids.updateModeProductId() : ids.productId);
}

quint64 VirtualWheelBase::attachHandle()
{
    // Each attach gets a new number, so hostWrite and hostRead refuse a handle from an earlier
    // attach. The stream origin restarts here, so joystick reports count from this attach.
    currentHandle = nextHandle++;
    inputQueue.clear();
    pendingReplies.clear();
    streamOriginUs = clock.nowMs() * 1000;
    streamEmitted = 0;
    return currentHandle;
}

void VirtualWheelBase::detachHandle(quint64 handle)
{
    // Detaching a stale handle leaves the current connection alone.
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
    // Input already due is queued before the write is handled, so replies the write provokes land
    // after it.
    advanceQueueTo(clock.nowMs());
    // Injected failures reject the write before it is recorded in `received`.
    if (writesFail || (failingCode >= 0 && length > 1 && data[1] == failingCode))
        return -1;
    if (bootloaderRunning && bootloaderRefuses(data, length))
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
    if (onChange)
        onChange();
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
    // A short buffer truncates the report and the remainder is lost, because the report is popped
    // either way.
    const size_t count = std::min(length, report.length);
    std::memcpy(data, report.bytes.data(), count);
    return static_cast<int>(count);
}

qint64 VirtualWheelBase::nextInputDueMs()
{
    settle();
    if (currentHandle == 0)
        return -1;
    qint64 due = pendingReplies.empty() ? -1 : pendingReplies.front().dueMs;
    if (streamRateHz > 0 && !bootloaderRunning) {
        const qint64 periodUs = std::max<qint64>(1, 1000000 / streamRateHz);
        const qint64 nextUs = streamOriginUs + (streamEmitted + 1) * periodUs;
        // Rounded up: at 333 Hz the period is 3003 µs, and with origin 0 and 2 reports emitted,
        // the third falls at 9009 µs and is due at 10 ms. A sleep until then finds it emitted,
        // while 9 ms would find none.
        const qint64 nextMs = (nextUs + 999) / 1000;
        due = due < 0 ? nextMs : std::min(due, nextMs);
    }
    return due;
}

// --- plugging ---------------------------------------------------------------

void VirtualWheelBase::unplug()
{
    plugged = false;
    currentHandle = 0;
    inputQueue.clear();
    pendingReplies.clear();
    if (onChange)
        onChange();
}

void VirtualWheelBase::replug()
{
    if (plugged)
        return;
    plugged = true;
    // Power comes back: the controller starts afresh, whatever it was doing,
    // into its boot loader when the program flash holds no whole application.
    if (!programIntact)
        clearBootloaderSession();
    // Comes back as the boot loader when the program flash is not intact.
    reenumerate(!programIntact);
    if (onChange)
        onChange();
}

void VirtualWheelBase::reenumerate(bool asBootloader)
{
    currentHandle = 0;
    inputQueue.clear();
    pendingReplies.clear();
    bootloaderRunning = asBootloader;
    // settle clears reappearAtMs once the clock reaches it, and the device enumerates again.
    reappearAtMs = clock.nowMs() + reenumerateDelayMs;
}

void VirtualWheelBase::settle()
{
    if (reappearAtMs >= 0 && clock.nowMs() >= reappearAtMs)
        reappearAtMs = -1;
    updateMotor();
}

// --- the input queue --------------------------------------------------------

void VirtualWheelBase::setJoystickRateHz(int hz)
{
    // Reports owed at the old rate are queued first, then counting restarts from now at the new
    // rate.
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
    // Joystick reports due up to a reply's time are queued before it, so the queue stays in time
    // order. With a 1 kHz stream from origin 0 and a reply due at 5 ms, the reply follows the 5 ms
    // report.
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
    // Whole periods since the origin, less those already emitted. At 1000 Hz with origin 0 and 3
    // emitted, until 7500 µs gives 7 - 3 = 4 reports, k 4 to 7.
    const qint64 due = (untilUs - streamOriginUs) / periodUs - streamEmitted;
    if (due <= 0)
        return;
    const qint64 first = streamEmitted + 1;
    const qint64 last = streamEmitted + due;
    // Only reports that can end up in the queue are built; the rest are
    // counted as sent and lost, as the OS would lose them.
    const qint64 oldestKept = queuePolicy == QueuePolicy::DropOldest
                                  ? last - kInputQueueDepth + 1
                                  : std::numeric_limits<qint64>::min();
    // The pedals and buttons stand still within one batch; only the wheel's
    // motion follows the clock.
    const auto axes = axisValues();
    for (qint64 k = first; k <= last; ++k) {
        const qint64 atMs = (streamOriginUs + k * periodUs) / 1000;
        // A stalled report is not counted as sent at all; a lost one is counted as sent but never
        // queued.
        const UsbTrouble trouble = usbTroubleOn ? usbTroubleAt(atMs) : UsbTrouble::None;
        if (trouble == UsbTrouble::Stalled)
            continue;
        ++reportsSent;
        if (trouble == UsbTrouble::Lost)
            ++reportsLostOnBus;
        else if (k < oldestKept || (queuePolicy == QueuePolicy::DropNewest && queueFull()))
            ++reportsLostInQueue;
        else
            enqueue(joystickReport(atMs, axes));
    }
    // Every due report counts as emitted, including stalled and dropped ones, so the stream never
    // falls behind the clock.
    streamEmitted += due;
}

VirtualWheelBase::UsbTrouble VirtualWheelBase::usbTroubleAt(qint64 ms)
{
    // Each second's trouble from a hash of its number (splitmix64).
    uint64_t h = uint64_t(ms / 1000) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const qint64 inSecond = ms % 1000;
    const qint64 stallAt = qint64((h >> 8) % 940), stallMs = 11 + qint64((h >> 20) % 30);
    // Bit 0 of the hash allows a stall of 11 to 40 ms starting before 939 ms, and bit 1 a loss of
    // 2 to 9 ms starting before 979 ms, so both windows end inside the second. A stall wins over a
    // loss.
    if ((h & 1) && inSecond >= stallAt && inSecond < stallAt + stallMs)
        return UsbTrouble::Stalled;
    const qint64 lossAt = qint64((h >> 32) % 980), lossMs = 2 + qint64((h >> 44) % 8);
    if ((h & 2) && inSecond >= lossAt && inSecond < lossAt + lossMs)
        return UsbTrouble::Lost;
    return UsbTrouble::None;
}

void VirtualWheelBase::enqueue(const InputReport &report)
{
    if (queueFull()) {
        if (queuePolicy == QueuePolicy::DropNewest) {
            // Only joystick reports dropped here are counted as lost; a dropped reply is not
            // counted.
            reportsLostInQueue += report.bytes[0] == kJoystickReportId;
            return;
        }
        reportsLostInQueue += inputQueue.front().bytes[0] == kJoystickReportId;
        inputQueue.pop_front();
    }
    inputQueue.push_back(report);
}

VirtualWheelBase::InputReport
VirtualWheelBase::joystickReport(qint64 atMs,
                                 const std::array<uint16_t, kAnalogAxisCount> &axes) const
{
    WheelInputReport data;
    const int physical = wheelMotion ? wheelMotion(atMs) : inputs.wheelPosition;
    // The reported position is the physical one less centreShift, clamped to 0..65535. When
    // wheelMotion is set, it gives the position at the report's own time.
    data.wheelPosition = uint16_t(std::clamp(physical - centreShift, 0, 65535));
    std::copy(axes.begin(), axes.end(), data.axes);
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
    // A pending stale answer replaces this reply once with the previous one. lastReply is left as
    // it was, so the next reply is fresh.
    if (staleAnswerPending && lastReply.length > 0) {
        report = lastReply;
        staleAnswerPending = false;
    } else {
        lastReply = report;
    }
    // corruptReplyAt holds reply ordinals counted from 0 by repliesSent. The matching reply gets
    // byte 1 raised by one, once per entry.
    const auto corrupt = std::find(corruptReplyAt.begin(), corruptReplyAt.end(), repliesSent);
    if (corrupt != corruptReplyAt.end()) {
        report.bytes[1] = static_cast<uint8_t>(report.bytes[1] + 1);
        corruptReplyAt.erase(corrupt);
    }
    ++repliesSent;
    const qint64 due = clock.nowMs() + replyLatencyMs;
    // upper_bound places a reply after those with the same due time, so they leave in the order
    // they were sent.
    const auto at = std::upper_bound(pendingReplies.begin(), pendingReplies.end(), due,
                                     [](qint64 t, const PendingReply &p) { return t < p.dueMs; });
    pendingReplies.insert(at, PendingReply{due, report});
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

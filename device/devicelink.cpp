#include "devicelink.h"

#include "logging.h"

#include <algorithm>
#include <cstring>

namespace {
// Reports read and thrown away before one request at most: a full OS queue
// plus whatever arrives while we drain it.
constexpr int kMaxDiscardedReports = 4 * kInputQueueDepth;

// A wait for input blocks in the HID stack at most this long at a time, so it
// costs no CPU while the device takes its time, and the limits are still
// checked on the stopwatch as the time passes.
constexpr int kReadSliceMs = 10;

// How long the next read may wait: a slice, or what is left until the
// millisecond that passes `limitMs`; 0 once it has passed.
int readSliceMs(const Stopwatch &stopwatch, int limitMs)
{
    return int(std::clamp<qint64>(limitMs + 1 - stopwatch.elapsedMs(), 0, kReadSliceMs));
}

// However a read sequence ends, the reports it kept get their times.
class PlaceKeptReports
{
public:
    PlaceKeptReports(InputReportRing &keptIn, Clock &sharedClock) : ring(keptIn), clock(sharedClock)
    {
    }
    ~PlaceKeptReports()
    {
        ring.lookedAt(clock.nowUs());
        ring.placeTaken();
    }

private:
    InputReportRing &ring;
    Clock &clock;
};
} // namespace

DeviceLink::DeviceLink(HidPort &hidPort, Clock &clock, const DeviceIds &ids, QObject *parent)
    : QObject(parent), port(&hidPort), linkClock(&clock), deviceIds(ids)
{
}

DeviceLink::~DeviceLink()
{
    if (handle)
        port->close(handle);
}

void DeviceLink::setFlashBusy(bool busy)
{
    // A second save while the first one's pause runs starts the pause over.
    if (!busy && !busyWithFlash)
        return;
    busyWithFlash = busy;
    emit flashBusyChanged(busy);
}

bool DeviceLink::openWithProductId(uint16_t productId)
{
    if (handle) {
        port->close(handle);
        handle = nullptr;
        connected = false;
    }
    port->exit();
    port->init();
    handle = port->open(deviceIds.vendorId, productId);
    if (handle) {
        openFailure = OpenFailure::None;
        inputReports.connectionStarted();
        return true;
    }
    // Only a failed open lists devices, so a working connection costs nothing extra.
    openFailure = port->enumerate(deviceIds.vendorId, productId).empty() ? OpenFailure::NotFound
                                                                         : OpenFailure::NoAccess;
    return false;
}

bool DeviceLink::readReplyWithMarker(uint8_t marker, const char *requestName)
{
    if (!handle)
        return false;
    Stopwatch stopwatch(*linkClock);
    PlaceKeptReports placeKept(inputReports, *linkClock);
    port->setNonblocking(handle, 1);
    for (;;) {
        replyBuffer.fill(0);
        const int result = port->readTimeout(handle, replyBuffer.data(), replyBuffer.size(),
                                             readSliceMs(stopwatch, kReplyTimeoutMs));
        if (result < 0)
            return false;
        if (result == 0) {
            if (stopwatch.elapsedMs() > kReplyTimeoutMs) {
                qCDebug(lcDevice).nospace() << "timeout failure1 at " << requestName;
                return false;
            }
            continue;
        }
        if (replyBuffer[0] == marker) {
            const qint64 nowUs = linkClock->nowUs();
            if (lastWriteUs >= 0)
                roundTrips.add({nowUs, nowUs - lastWriteUs});
            return true;
        }
        keepIfJoystick(replyBuffer.data());
        if (stopwatch.elapsedMs() > kForeignReportLimitMs) {
            qCDebug(lcDevice).nospace() << "timemout failure2 at " << requestName;
            return false;
        }
    }
}

void DeviceLink::keepIfJoystick(const uint8_t *report)
{
    if (report[0] != kJoystickReportId)
        return;
    WheelInputReport input;
    std::memcpy(&input, report + 1, sizeof input);
    inputReports.take(input, linkClock->nowUs());
}

bool DeviceLink::failWheelRead(const char *line)
{
    qCDebug(lcDevice) << line;
    connected = false;
    if (handle)
        port->close(handle);
    handle = nullptr;
    return false;
}

bool DeviceLink::openDevice()
{
    if (openWithProductId(deviceIds.productId)) {
        qCInfo(lcDevice) << "opened quorvane successfully";
        connected = true;
        return true;
    }
    deviceStatus.operatingMode = kOpenFailedMode;
    qCInfo(lcDevice) << "unable to open device";
    return false;
}

bool DeviceLink::openDeviceUpdateMode()
{
    if (openWithProductId(deviceIds.updateModeProductId())) {
        qCInfo(lcDevice) << "opened quorvane successfully in firmware update mode";
        return true;
    }
    qCInfo(lcDevice) << "unable to open device";
    return false;
}

void DeviceLink::closeDevice()
{
    if (!handle)
        return;
    port->close(handle);
    port->exit();
    handle = nullptr;
    connected = false;
}

std::string DeviceLink::openDeviceUsbString(HidPort::UsbString which) const
{
    return handle ? port->usbString(handle, which) : std::string();
}

void DeviceLink::dropConnection()
{
    connected = false;
    if (handle)
        port->close(handle);
    handle = nullptr;
}

bool DeviceLink::writeReport(const OutputReport &report)
{
    if (!handle)
        return false;
    port->setNonblocking(handle, 1);
    lastWriteUs = linkClock->nowUs();
    return port->write(handle, report.data(), report.size()) != -1;
}

bool DeviceLink::readReply(const char *requestName)
{
    return readReplyWithMarker(kOperatingReplyId, requestName);
}

bool DeviceLink::readBootloaderReply(const char *requestName)
{
    return readReplyWithMarker(kBootloaderReplyId, requestName);
}

void DeviceLink::discardWaitingReports()
{
    if (!handle)
        return;
    port->setNonblocking(handle, 1);
    PlaceKeptReports placeKept(inputReports, *linkClock);
    ReplyReport scratch;
    for (int i = 0; i < kMaxDiscardedReports; ++i) {
        scratch.fill(0);
        if (port->read(handle, scratch.data(), scratch.size()) <= 0)
            return;
        keepIfJoystick(scratch.data());
    }
}

bool DeviceLink::readWheelInput()
{
    if (!handle) {
        connected = false;
        return false;
    }
    port->setNonblocking(handle, 1);
    Stopwatch stopwatch(*linkClock);
    PlaceKeptReports placeKept(inputReports, *linkClock);
    // The device streams far faster than the display reads: take everything
    // that is waiting; the newest joystick report is the wheel's now.
    bool gotReport = false;
    std::array<uint8_t, kJoystickReportSize> buffer;
    for (;;) {
        buffer.fill(0);
        // Once a report is in, only what is already waiting is taken.
        const int result = gotReport
                               ? port->read(handle, buffer.data(), buffer.size())
                               : port->readTimeout(handle, buffer.data(), buffer.size(),
                                                   readSliceMs(stopwatch, kJoystickReadTimeoutMs));
        if (result < 0)
            return failWheelRead("Unable to read hidreport");
        const bool late = stopwatch.elapsedMs() > kJoystickReadTimeoutMs;
        if (result == 0) {
            if (gotReport)
                return true;
            if (late)
                return failWheelRead("hid report read timeout!");
            continue;
        }
        if (buffer[0] == kJoystickReportId) {
            std::memcpy(&wheelInput, buffer.data() + 1, sizeof wheelInput);
            inputReports.take(wheelInput, linkClock->nowUs());
            ++wheelInputSerial;
            gotReport = true;
        }
        if (late)
            return gotReport ? true : failWheelRead("hidreport timeout!");
    }
}

bool DeviceLink::requestWithReply(const OutputReport &request, const char *requestName,
                                  uint8_t replyCode)
{
    if (!connected)
        return false;
    discardWaitingReports();
    if (!writeReport(request) || !readReply(requestName) || replyBuffer[1] != replyCode) {
        dropConnection();
        return false;
    }
    return true;
}

void putU16(OutputReport &report, size_t at, uint16_t value)
{
    report[at] = static_cast<uint8_t>(value & 0xFF);
    report[at + 1] = static_cast<uint8_t>(value >> 8);
}

OutputReport makeReport(uint8_t reportId, uint8_t code)
{
    OutputReport report = {};
    report[0] = reportId;
    report[1] = code;
    return report;
}

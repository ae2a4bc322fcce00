#include "devicelink.h"

#include "devicedata.h"
#include "logging.h"

#include <QTimer>
#include <algorithm>
#include <cstring>

bool connected = false;
bool flashBusy = false;
bool reloadAllRequested = true;

DeviceStatus deviceStatus;
bool statusReceived = false;
BootloaderStatus bootloaderStatus;
WheelInputReport wheelInput;
unsigned wheelInputSerial = 0;
ReplyReport replyBuffer = {};

QTimer *flashDelayTimer = nullptr;

namespace {
HidPort *currentPort = nullptr;
Clock *currentClock = nullptr;
DeviceIds currentIds;
HidDeviceHandle *deviceHandle = nullptr;
OpenFailure openFailure = OpenFailure::None;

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

bool openWithProductId(uint16_t productId)
{
    HidPort &port = hidPort();
    if (deviceHandle) {
        port.close(deviceHandle);
        deviceHandle = nullptr;
        connected = false;
    }
    port.exit();
    port.init();
    deviceHandle = port.open(currentIds.vendorId, productId);
    if (deviceHandle) {
        openFailure = OpenFailure::None;
        return true;
    }
    // Only a failed open lists devices, so a working connection costs nothing extra.
    openFailure = port.enumerate(currentIds.vendorId, productId).empty() ? OpenFailure::NotFound
                                                                         : OpenFailure::NoAccess;
    return false;
}

bool readReplyWithMarker(uint8_t marker, const char *requestName)
{
    if (!deviceHandle)
        return false;
    HidPort &port = hidPort();
    Stopwatch stopwatch(deviceClock());
    port.setNonblocking(deviceHandle, 1);
    for (;;) {
        replyBuffer.fill(0);
        const int result = port.readTimeout(deviceHandle, replyBuffer.data(), replyBuffer.size(),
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
        if (replyBuffer[0] == marker)
            return true;
        if (stopwatch.elapsedMs() > kForeignReportLimitMs) {
            qCDebug(lcDevice).nospace() << "timemout failure2 at " << requestName;
            return false;
        }
    }
}

bool failWheelRead(const char *line)
{
    qCDebug(lcDevice) << line;
    connected = false;
    if (deviceHandle)
        hidPort().close(deviceHandle);
    deviceHandle = nullptr;
    return false;
}
} // namespace

void setHidPort(HidPort *port)
{
    currentPort = port;
}

HidPort &hidPort()
{
    Q_ASSERT(currentPort);
    return *currentPort;
}

void setDeviceClock(Clock *clock)
{
    currentClock = clock;
}

Clock &deviceClock()
{
    static SteadyClock wallClock;
    return currentClock ? *currentClock : wallClock;
}

void setDeviceIds(const DeviceIds &ids)
{
    currentIds = ids;
}

const DeviceIds &deviceIds()
{
    return currentIds;
}

bool openDevice()
{
    if (openWithProductId(currentIds.productId)) {
        qCInfo(lcDevice) << "opened quorvane successfully";
        connected = true;
        return true;
    }
    deviceStatus.operatingMode = kOpenFailedMode;
    qCInfo(lcDevice) << "unable to open device";
    return false;
}

bool openDeviceUpdateMode()
{
    if (openWithProductId(currentIds.updateModeProductId())) {
        qCInfo(lcDevice) << "opened quorvane successfully in firmware update mode";
        return true;
    }
    qCInfo(lcDevice) << "unable to open device";
    return false;
}

OpenFailure lastOpenFailure()
{
    return openFailure;
}

void markNotAnswering()
{
    openFailure = OpenFailure::NotAnswering;
}

void closeDevice()
{
    if (!deviceHandle)
        return;
    HidPort &port = hidPort();
    port.close(deviceHandle);
    port.exit();
    deviceHandle = nullptr;
    connected = false;
}

bool deviceHandleOpen()
{
    return deviceHandle != nullptr;
}

std::string openDeviceUsbString(HidPort::UsbString which)
{
    return deviceHandle ? hidPort().usbString(deviceHandle, which) : std::string();
}

void dropConnection()
{
    connected = false;
    if (deviceHandle)
        hidPort().close(deviceHandle);
    deviceHandle = nullptr;
}

bool writeReport(const OutputReport &report)
{
    if (!deviceHandle)
        return false;
    HidPort &port = hidPort();
    port.setNonblocking(deviceHandle, 1);
    return port.write(deviceHandle, report.data(), report.size()) != -1;
}

bool readReply(const char *requestName)
{
    return readReplyWithMarker(kOperatingReplyId, requestName);
}

bool readBootloaderReply(const char *requestName)
{
    return readReplyWithMarker(kBootloaderReplyId, requestName);
}

void discardWaitingReports()
{
    if (!deviceHandle)
        return;
    HidPort &port = hidPort();
    port.setNonblocking(deviceHandle, 1);
    ReplyReport scratch;
    for (int i = 0; i < kMaxDiscardedReports; ++i) {
        if (port.read(deviceHandle, scratch.data(), scratch.size()) <= 0)
            return;
    }
}

bool readWheelInput()
{
    if (!deviceHandle) {
        connected = false;
        return false;
    }
    HidPort &port = hidPort();
    port.setNonblocking(deviceHandle, 1);
    Stopwatch stopwatch(deviceClock());
    // The device streams far faster than the display reads: take everything
    // that is waiting and keep the newest joystick report.
    bool gotReport = false;
    std::array<uint8_t, kJoystickReportSize> buffer;
    for (;;) {
        buffer.fill(0);
        // Once a report is in, only what is already waiting is taken.
        const int result = gotReport
                               ? port.read(deviceHandle, buffer.data(), buffer.size())
                               : port.readTimeout(deviceHandle, buffer.data(), buffer.size(),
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
            ++wheelInputSerial;
            gotReport = true;
        }
        if (late)
            return gotReport ? true : failWheelRead("hidreport timeout!");
    }
}

bool requestWithReply(const OutputReport &request, const char *requestName, uint8_t replyCode)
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

void resetDeviceLink()
{
    if (deviceHandle && currentPort)
        currentPort->close(deviceHandle);
    deviceHandle = nullptr;
    openFailure = OpenFailure::None;
    connected = false;
    flashBusy = false;
    reloadAllRequested = true;
    deviceStatus = DeviceStatus();
    statusReceived = false;
    bootloaderStatus = BootloaderStatus();
    wheelInput = WheelInputReport();
    replyBuffer.fill(0);
    flashDelayTimer = nullptr;
    currentIds = DeviceIds();
    resetDeviceData();
}

#pragma once

#include "hidport.h"

#include <QStringList>

class VirtualClock;
class VirtualWheelBase;

// The HID stack as it looks with the virtual wheel base plugged in. With a
// VirtualClock, time passes while the host busy-polls: a read that finds
// nothing waiting, right after another such read, lets one millisecond pass.
// A single empty read (the end of draining a queue) costs nothing. A read
// with a time-out sleeps on the wheel base's clock until a report arrives or
// the time is up, as the system's would.
class SimHidPort : public HidPort
{
public:
    explicit SimHidPort(VirtualWheelBase &device, VirtualClock *idleClock = nullptr);
    ~SimHidPort() override;

    int init() override;
    int exit() override;
    HidDeviceHandle *open(uint16_t vendorId, uint16_t productId) override;
    void close(HidDeviceHandle *device) override;
    int setNonblocking(HidDeviceHandle *device, int nonblock) override;
    int write(HidDeviceHandle *device, const uint8_t *data, size_t length) override;
    int read(HidDeviceHandle *device, uint8_t *data, size_t length) override;
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    int readTimeout(HidDeviceHandle *device, uint8_t *data, size_t length,
                    int milliseconds) override;
    std::string libraryVersion() override;
    std::string usbString(HidDeviceHandle *device, UsbString which) override;

    // The library calls other than reads, writes and listings, in order:
    // "init", "exit", "open 1209:5171" (with the ids asked for), "close".
    const QStringList &calls() const { return callLog; }
    void clearCalls() { callLog.clear(); }
    int openHandles() const { return handleCount; }
    // Reads of either kind since the port was made.
    int readCalls() const { return readCount; }

private:
    VirtualWheelBase &device;
    VirtualClock *idleClock;
    QStringList callLog;
    int handleCount = 0;
    int readCount = 0;
    bool lastCallWasEmptyRead = false;
};

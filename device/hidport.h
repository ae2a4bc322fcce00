#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An open HID device as the port knows it. Opaque to everyone else.
struct HidDeviceHandle;

// One device the HID stack lists, as hid_enumerate describes it.
struct HidDeviceInfo
{
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The one seam to the operating system's HID stack. The methods mirror the
// hidapi calls the tool uses and keep their result conventions:
// init/exit/setNonblocking return 0 on success, write returns the number of
// bytes written or -1, read returns the number of bytes read, 0 when nothing
// is waiting (non-blocking), or -1 on error. readTimeout is read that waits
// up to `milliseconds` for a report to arrive and returns 0 if none did.
class HidPort
{
public:
    virtual ~HidPort() = default;

    virtual int init() = 0;
    virtual int exit() = 0;
    virtual HidDeviceHandle *open(uint16_t vendorId, uint16_t productId) = 0;
    virtual void close(HidDeviceHandle *device) = 0;
    virtual int setNonblocking(HidDeviceHandle *device, int nonblock) = 0;
    virtual int write(HidDeviceHandle *device, const uint8_t *data, size_t length) = 0;
    virtual int read(HidDeviceHandle *device, uint8_t *data, size_t length) = 0;
    // The devices listed under these ids, whether or not this user may open
    // them: listing needs no access to the device node, opening does. A port
    // that cannot list reports nothing.
    virtual std::vector<HidDeviceInfo> enumerate(uint16_t, uint16_t) { return {}; }
    virtual int readTimeout(HidDeviceHandle *device, uint8_t *data, size_t length,
                            int milliseconds) = 0;

    // For support reports, not for talking to the device: the HID library's
    // version and the open device's USB strings, UTF-8, empty when unknown.
    enum class UsbString
    {
        Manufacturer,
        Product,
        Serial
    };
    virtual std::string libraryVersion() { return {}; }
    virtual std::string usbString(HidDeviceHandle *, UsbString) { return {}; }
};

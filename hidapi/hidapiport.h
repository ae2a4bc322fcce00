/*
 * Declares the hidapi-backed HidPort, whose methods override the interface one for one, so callers
 * can work through HidPort alone. Handles returned by open are meant only for this port's other
 * methods and are released with close.
 */
#pragma once

#include "hidport.h"

// HidPort over the system's hidapi library.
class HidapiPort : public HidPort
{
public:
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
};

/*
 * Implements HidPort by passing each call straight to the matching hidapi function and returning
 * its result unchanged. The opaque HidDeviceHandle pointer is simply reinterpreted as hidapi's
 * hid_device pointer, so a handle is only meaningful to this port.
 */
#include "hidapiport.h"

#include <hidapi.h>

namespace {
hid_device *toHid(HidDeviceHandle *device)
{
    return reinterpret_cast<hid_device *>(device);
}
} // namespace

int HidapiPort::init()
{
    return hid_init();
}

int HidapiPort::exit()
{
    return hid_exit();
}

HidDeviceHandle *HidapiPort::open(uint16_t vendorId, uint16_t productId)
{
    // With no serial number, hidapi opens the first device matching both ids, or returns null when
    // none opens.
    return reinterpret_cast<HidDeviceHandle *>(hid_open(vendorId, productId, nullptr));
}

void HidapiPort::close(HidDeviceHandle *device)
{
    hid_close(toHid(device));
}

int HidapiPort::setNonblocking(HidDeviceHandle *device, int nonblock)
{
    return hid_set_nonblocking(toHid(device), nonblock);
}

int HidapiPort::write(HidDeviceHandle *device, const uint8_t *data, size_t length)
{
    return hid_write(toHid(device), data, length);
}

int HidapiPort::read(HidDeviceHandle *device, uint8_t *data, size_t length)
{
    return hid_read(toHid(device), data, length);
}

/*
 * Implements HidPort by forwarding each call to hidapi. HidDeviceHandle is opaque: each handle is
 * the hid_device pointer from hid_open, cast both ways, so a handle means something only to this
 * port. Return codes pass through unchanged. enumerate copies the library's linked list into a
 * vector before freeing it, and usbString converts the device's wide strings to std::string.
 */
#include "hidapiport.h"

#include <QString>
#include <hidapi.h>
#include <iterator>

namespace {
hid_device *toHid(HidDeviceHandle *device)
{
    // This is the inverse of the cast in open and is valid only for handles this port returned.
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
    // A null serial number opens the first matching device; when none opens, the null result comes
    // back as a null handle.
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

std::vector<HidDeviceInfo> HidapiPort::enumerate(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> devices;
    hid_device_info *list = hid_enumerate(vendorId, productId);
    // A null path is stored as an empty string.
    for (const hid_device_info *info = list; info; info = info->next)
        devices.push_back({info->path ? info->path : "", info->vendor_id, info->product_id});
    hid_free_enumeration(list);
    return devices;
}

int HidapiPort::readTimeout(HidDeviceHandle *device, uint8_t *data, size_t length, int milliseconds)
{
    return hid_read_timeout(toHid(device), data, length, milliseconds);
}

std::string HidapiPort::libraryVersion()
{
#ifdef HID_API_VERSION_STR
    return hid_version_str(); // the library loaded, which may be newer than the header
#else
    return "older than 0.10";
#endif
}

std::string HidapiPort::usbString(HidDeviceHandle *device, UsbString which)
{
    if (!device)
        return {};
    // Zero-filled so that unused slots already act as terminators.
    wchar_t text[256] = {};
    int result = -1;
    switch (which) {
    case UsbString::Manufacturer:
        result = hid_get_manufacturer_string(toHid(device), text, std::size(text));
        break;
    case UsbString::Product:
        result = hid_get_product_string(toHid(device), text, std::size(text));
        break;
    case UsbString::Serial:
        result = hid_get_serial_number_string(toHid(device), text, std::size(text));
        break;
    }
    // hidapi returns 0 on success; any other result gives an empty string.
    if (result != 0)
        return {};
    // Forces a terminator into the last slot in case the library filled the whole buffer without
    // one.
    text[std::size(text) - 1] = 0;
    return QString::fromWCharArray(text).toStdString();
}

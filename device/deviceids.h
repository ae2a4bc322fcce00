#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The USB ids the tool looks for. The boot loader enumerates under the
// operating-mode product id plus one.
struct DeviceIds
{
    uint16_t vendorId = 0x1209;
    uint16_t productId = 0x5171;

    uint16_t updateModeProductId() const { return static_cast<uint16_t>(productId + 1); }
};

// "VID:PID" in hexadecimal, with or without 0x prefixes, as given on the
// command line. No value for anything else.
std::optional<DeviceIds> parseDeviceIds(const QString &text);

// "1209:5171", the form the user types.
QString formatDeviceIds(uint16_t vendorId, uint16_t productId);

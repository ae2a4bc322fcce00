#pragma once

// A firmware version: the device's, the shipped image's, the tool's own.
struct FirmwareVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    bool operator==(const FirmwareVersion &o) const
    {
        return major == o.major && minor == o.minor && build == o.build;
    }
};

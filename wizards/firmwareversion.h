#pragma once

#include <QString>
#include <QtGlobal>

// Firmware version numbers and the checks made on the device's firmware.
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

// The version of the firmware image shipped beside the tool, from its
// "VERSION" file; 0 for a missing file or key.
FirmwareVersion readIncludedFirmwareVersion(const QString &path);

// Compared in order: major, then minor, then build.
bool isOlder(const FirmwareVersion &device, const FirmwareVersion &image);

// Newer than this tool can handle: a major above the tool's, or a minor
// above the tool's. The build number does not count.
bool isTooNewForTool(const FirmwareVersion &device, const FirmwareVersion &tool);

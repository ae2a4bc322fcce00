#pragma once

#include "versionnumber.h"

#include <QString>
#include <QtGlobal>

// The checks made on the device's firmware version.

// The version of the firmware image shipped beside the tool, from its
// "VERSION" file; 0 for a missing file or key.
FirmwareVersion readIncludedFirmwareVersion(const QString &path);

// Compared in order: major, then minor, then build.
bool isOlder(const FirmwareVersion &device, const FirmwareVersion &image);

// Newer than this tool can handle: a major above the tool's, or a minor
// above the tool's. The build number does not count.
bool isTooNewForTool(const FirmwareVersion &device, const FirmwareVersion &tool);

// Under the compulsory update's notice: the version the device runs and the
// one that ships with the tool.
QString tooOldVersionsText(const FirmwareVersion &installed, const FirmwareVersion &shipped);

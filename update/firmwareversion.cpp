/*
 * Reads the shipped firmware's version from an INI file and compares device, image and tool
 * versions. It also builds the text naming both versions for the compulsory update.
 */
#include "firmwareversion.h"

#include "inisafety.h"

#include <QSettings>
#include <tuple>

namespace {
constexpr qint64 kLargestVersionFile = qint64(1024) * 1024; // a real one holds three numbers
}

FirmwareVersion readIncludedFirmwareVersion(const QString &path)
{
    // A file that is too large or fails the check gives the default version, 0.0.0.
    if (!iniFileSafeToRead(path, kLargestVersionFile))
        return {};
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Quorvane_Included_Firmware_Version"));
    FirmwareVersion version;
    // Each key missing from the group reads as 0.
    version.major = file.value(QStringLiteral("majorversion"), 0).toInt();
    version.minor = file.value(QStringLiteral("minorversion"), 0).toInt();
    version.build = file.value(QStringLiteral("buildversion"), 0).toInt();
    file.endGroup();
    return version;
}

bool isOlder(const FirmwareVersion &device, const FirmwareVersion &image)
{
    // std::tie compares the fields in order, so 1.2.9 is older than 1.3.0 and the build counts
    // only when major and minor are equal.
    return std::tie(device.major, device.minor, device.build) <
           std::tie(image.major, image.minor, image.build);
}

bool isTooNewForTool(const FirmwareVersion &device, const FirmwareVersion &tool)
{
    // The major and the minor are each compared on their own. Example: device 1.5 against tool 2.0
    // gives true, because 5 > 0.
    return device.major > tool.major || device.minor > tool.minor;
}

QString tooOldVersionsText(const FirmwareVersion &installed, const FirmwareVersion &shipped)
{
    return QStringLiteral(
               "Installed firmware: %1.%2.%3. Firmware shipped with this tool: %4.%5.%6.")
        .arg(installed.major)
        .arg(installed.minor)
        .arg(installed.build)
        .arg(shipped.major)
        .arg(shipped.minor)
        .arg(shipped.build);
}

/*
 * Builds the text for --version: a line with the tool's version, then either a note that no
 * VERSION file was found or the shipped image's version together with the file it was read from.
 */
#include "versionreport.h"

#include "firmwareversion.h"
#include "toolversion.h"

QString versionReport(const QString &versionFile)
{
    QString report = QStringLiteral("quorvane-config %1.%2.%3\n")
                         .arg(ToolVersion.major)
                         .arg(ToolVersion.minor)
                         .arg(ToolVersion.build);
    if (versionFile.isEmpty())
        return report + QStringLiteral("Shipped firmware image: none (no VERSION file beside the "
                                       "program or in ../share/quorvane-config)\n");
    // readIncludedFirmwareVersion is only called with a non-empty path, and the path is printed as
    // given.
    const FirmwareVersion image = readIncludedFirmwareVersion(versionFile);
    return report + QStringLiteral("Shipped firmware image: %1.%2.%3 (%4)\n")
                        .arg(image.major)
                        .arg(image.minor)
                        .arg(image.build)
                        .arg(versionFile);
}

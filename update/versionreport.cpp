/*
 * Builds the multi-line version text: the program's own version, then one line describing the
 * shipped firmware.
 */
#include "versionreport.h"

#include "firmwareversion.h"
#include "toolversion.h"

QString versionReport(const QString &program, const QString &versionFile, const QString &imageFile)
{
    QString report = QStringLiteral("%1 %2.%3.%4\n")
                         .arg(program)
                         .arg(ToolVersion.major)
                         .arg(ToolVersion.minor)
                         .arg(ToolVersion.build);
    const QString noVersionFile =
        QStringLiteral("no VERSION file beside the program or in ../share/quorvane-config");
    // The four cases are: neither file, an image without a VERSION file, a VERSION file without an
    // image, and both. Only the last two read the version.
    if (versionFile.isEmpty() && imageFile.isEmpty())
        return report + QStringLiteral("Shipped firmware image: none (%1)\n").arg(noVersionFile);
    if (versionFile.isEmpty())
        return report + QStringLiteral("Shipped firmware image: version unknown (%1; %2)\n")
                            .arg(noVersionFile, imageFile);
    // An unreadable or incomplete VERSION file shows as zeros here, for example 0.0.0.
    const FirmwareVersion named = readIncludedFirmwareVersion(versionFile);
    const QString version =
        QStringLiteral("%1.%2.%3").arg(named.major).arg(named.minor).arg(named.build);
    // VERSION alone ships in every build; the image only where one was added.
    if (imageFile.isEmpty())
        return report + QStringLiteral("Shipped firmware image: none (%1 names %2)\n")
                            .arg(versionFile, version);
    return report + QStringLiteral("Shipped firmware image: %1 (%2)\n").arg(version, imageFile);
}

// The VERSION file shipped beside the tool, and what the tool makes of it.

#include "firmwareversion.h"
#include "scratchfile.h"
#include "scriptedport.h"
#include "toolversion.h"
#include "versionreport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString path = writeScratchFile(data, size);
    const FirmwareVersion image = readIncludedFirmwareVersion(path);
    const FirmwareVersion tool{ToolVersion.major, ToolVersion.minor, ToolVersion.build};
    isOlder(tool, image);
    isTooNewForTool(image, tool);
    versionReport(QStringLiteral("quorvane-config"), path, QString());
    versionReport(QStringLiteral("quorvane-config"), path, path);
    return 0;
}

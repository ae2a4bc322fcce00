// The status replies of both modes, and every text made from a status.

#include "devicelink.h"
#include "scriptedport.h"
#include "status.h"
#include "statusreport.h"
#include "statustexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    ScriptedLink scripted(data, size);
    DeviceLink &link = scripted.link;
    link.connected = link.openDevice();
    // Until the script runs dry: each request takes the next batch.
    for (int request = 0; request < 4 && link.connected; ++request) {
        if (!askQuorvaneStatusNew(link))
            break;
        const DeviceStatus &status = link.deviceStatus;
        operatingModeText(status.operatingMode, status.driveFwUpdateProgress);
        estopFaultLine(status);
        effectsListHtml(status.effectsInMemory, status.effectsRecentlyChanged);
        firmwareVersionText(status.fwMajor, status.fwMinor, status.fwBuild);
        driveFirmwareText(status.driveFwVersion);
        hardwareRevisionText(status.hardwareRevision);
        verbosityLevelName(status.eventLogVerbosity);
        statusReportText(status, std::nullopt);
        statusReportJson(status, QStringLiteral("name"));
    }
    if (link.openDeviceUpdateMode())
        askQuorvaneBootloaderStatusNew(link);
    return 0;
}

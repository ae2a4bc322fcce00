#include "blocktransfer.h"

#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "logging.h"

#include <cstring>

namespace {
constexpr size_t kReplyPayload = 2; // in a reply
constexpr size_t kBlockOffset = 5;  // in a set report
// The set report has room for 55 of the hardware block's 57 bytes.
constexpr size_t kHardwareBytesSent = kOutputReportSize - kBlockOffset;

bool sendBlock(Command::Code code, const void *block, size_t size)
{
    OutputReport report = makeReport(kOperatingReportId, code);
    std::memcpy(report.data() + kBlockOffset, block, size);
    return sendCommandReport(report);
}
} // namespace

bool getHardwareData()
{
    if (!connected)
        return false;
    discardWaitingReports();
    if (!writeReport(makeReport(kOperatingReportId, Command::RequestHardwareSettings)) ||
        !readReply("getHardwareData")) {
        dropConnection();
        return false;
    }
    qCDebug(lcDevice).nospace() << "CPR was: " << hardwareSettings.encoderCpr;
    if (replyBuffer[1] != Reply::HardwareSettings) {
        dropConnection();
        return false;
    }
    std::memcpy(&lastReceivedHardwareSettings, replyBuffer.data() + kReplyPayload,
                sizeof lastReceivedHardwareSettings);
    const uint8_t mode = lastReceivedHardwareSettings.indexingMode;
    if (mode != 1 && mode != 2)
        return false;
    hardwareSettings = lastReceivedHardwareSettings;
    qCDebug(lcDevice).nospace() << "New CPR is: " << hardwareSettings.encoderCpr;
    return true;
}

bool setHardwareData()
{
    return sendBlock(Command::SetHardwareSettings, &hardwareSettings, kHardwareBytesSent);
}

bool getAnalogData()
{
    const OutputReport request = makeReport(kOperatingReportId, Command::RequestAnalogSettings);
    if (!requestWithReply(request, "AnalogData", Reply::AnalogSettings))
        return false;
    std::memcpy(&analogSettings, replyBuffer.data() + kReplyPayload, sizeof analogSettings);
    return true;
}

bool setAnalogData()
{
    return sendBlock(Command::SetAnalogSettings, &analogSettings, sizeof analogSettings);
}

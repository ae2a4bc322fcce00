/*
 * Reads and writes the hardware and analog settings blocks over the device link. A read sends a
 * request report and copies the reply's payload, from byte 2, over the tool's record. A write
 * copies the record into an operating set report from byte 5 and sends it. getHardwareData drops
 * the connection on a failed write, read or wrong reply type, but keeps it when only the block's
 * indexing mode is rejected.
 */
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

// `size` must not exceed kOutputReportSize minus kBlockOffset, or the copy runs past the report.
bool sendBlock(DeviceLink &link, Command::Code code, const void *block, size_t size)
{
    OutputReport report = makeReport(kOperatingReportId, code);
    std::memcpy(report.data() + kBlockOffset, block, size);
    return sendCommandReport(link, report);
}
} // namespace

bool getHardwareData(DeviceLink &link, DeviceData &data)
{
    if (!link.connected)
        return false;
    // Reports already waiting are dropped so the read that follows takes the reply to this
    // request.
    link.discardWaitingReports();
    if (!link.writeReport(makeReport(kOperatingReportId, Command::RequestHardwareSettings)) ||
        !link.readReply("getHardwareData")) {
        link.dropConnection();
        return false;
    }
    qCDebug(lcDevice).nospace() << "CPR was: " << data.hardwareSettings.encoderCpr;
    // Byte 1 holds the reply type; any other type is treated like a failed read.
    if (link.replyBuffer[1] != Reply::HardwareSettings) {
        link.dropConnection();
        return false;
    }
    // Copied before the mode check, so lastReceivedHardwareSettings holds even a block that is
    // then rejected.
    std::memcpy(&data.lastReceivedHardwareSettings, link.replyBuffer.data() + kReplyPayload,
                sizeof data.lastReceivedHardwareSettings);
    const uint8_t mode = data.lastReceivedHardwareSettings.indexingMode;
    if (mode != 1 && mode != 2)
        return false;
    data.hardwareSettings = data.lastReceivedHardwareSettings;
    qCDebug(lcDevice).nospace() << "New CPR is: " << data.hardwareSettings.encoderCpr;
    return true;
}

bool setHardwareData(DeviceLink &link, const HardwareSettings &hardware)
{
    return sendBlock(link, Command::SetHardwareSettings, &hardware, kHardwareBytesSent);
}

bool getAnalogData(DeviceLink &link, AnalogSettings &analog)
{
    const OutputReport request = makeReport(kOperatingReportId, Command::RequestAnalogSettings);
    // requestWithReply sends, reads and checks the reply type; on failure `analog` stays as it
    // was.
    if (!link.requestWithReply(request, "AnalogData", Reply::AnalogSettings))
        return false;
    std::memcpy(&analog, link.replyBuffer.data() + kReplyPayload, sizeof analog);
    return true;
}

bool setAnalogData(DeviceLink &link, const AnalogSettings &analog)
{
    return sendBlock(link, Command::SetAnalogSettings, &analog, sizeof analog);
}

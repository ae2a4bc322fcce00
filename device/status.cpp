#include "status.h"

#include "devicelink.h"
#include "logging.h"

#include <cstring>

namespace {
template <typename Record>
bool askStatus(uint8_t reportId, bool (*readTheReply)(const char *), const char *requestName,
               Record &into)
{
    discardWaitingReports();
    if (!writeReport(makeReport(reportId, 0))) {
        qCDebug(lcDevice) << "disconnection2";
        dropConnection();
        return false;
    }
    if (!readTheReply(requestName)) {
        qCDebug(lcDevice) << "disconnection3";
        dropConnection();
        return false;
    }
    std::memcpy(&into, replyBuffer.data(), sizeof into);
    return true;
}
} // namespace

bool askQuorvaneStatusNew()
{
    if (!connected) {
        qCDebug(lcDevice) << "disconnection1";
        return false;
    }
    if (!askStatus(kOperatingReportId, readReply, "askQuorvaneStatusNew()", deviceStatus))
        return false;
    statusReceived = true;
    return true;
}

bool askQuorvaneBootloaderStatusNew()
{
    return askStatus(kBootloaderReportId, readBootloaderReply, "askQuorvaneBootloaderStatusNew()",
                     bootloaderStatus);
}

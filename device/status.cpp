/*
 * Sends the status request in operating or boot loader mode and copies the reply into the link's
 * matching record. askStatus does the shared work, chosen by report id and by the reply reader
 * member to call. Only the operating-mode path sets statusReceived and adds the effect masks, with
 * a timestamp, to effectsHistory.
 */
#include "status.h"

#include "devicelink.h"
#include "logging.h"

#include <cstring>

namespace {
template <typename Record>
bool askStatus(DeviceLink &link, uint8_t reportId, bool (DeviceLink::*readTheReply)(const char *),
               const char *requestName, Record &into)
{
    // Reports already waiting are thrown away first, so the reply read next belongs to this
    // request.
    link.discardWaitingReports();
    // Command code 0 is the status request in both modes.
    if (!link.writeReport(makeReport(reportId, 0))) {
        qCDebug(lcDevice) << "disconnection2";
        link.dropConnection();
        return false;
    }
    if (!(link.*readTheReply)(requestName)) {
        qCDebug(lcDevice) << "disconnection3";
        link.dropConnection();
        return false;
    }
    // sizeof(into) bytes are copied from the start of the reply buffer, so the record must not be
    // larger than that buffer.
    std::memcpy(&into, link.replyBuffer.data(), sizeof into);
    return true;
}
} // namespace

bool askQuorvaneStatusNew(DeviceLink &link)
{
    if (!link.connected) {
        qCDebug(lcDevice) << "disconnection1";
        return false;
    }
    if (!askStatus(link, kOperatingReportId, &DeviceLink::readReply, "askQuorvaneStatusNew()",
                   link.deviceStatus))
        return false;
    link.statusReceived = true;
    const DeviceStatus &status = link.deviceStatus;
    // Each successful status adds one sample, so the history is only as fine as the polling rate.
    link.effectsHistory.add(
        {link.clock().nowUs(), status.effectsInMemory, status.effectsRecentlyChanged});
    return true;
}

bool askQuorvaneBootloaderStatusNew(DeviceLink &link)
{
    return askStatus(link, kBootloaderReportId, &DeviceLink::readBootloaderReply,
                     "askQuorvaneBootloaderStatusNew()", link.bootloaderStatus);
}

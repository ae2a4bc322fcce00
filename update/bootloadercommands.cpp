/*
 * Builds each boot-loader command as an output report from makeReport, fills its fields from byte
 * 2 on, and sends it through one helper that closes the link's connection when the write fails, so
 * callers only check the returned bool.
 */
#include "bootloadercommands.h"

#include "devicelink.h"
#include "firmwareimage.h"

#include <cstring>

namespace {
bool sendOrDrop(DeviceLink &link, const OutputReport &report)
{
    if (link.writeReport(report))
        return true;
    link.dropConnection();
    return false;
}

// Little-endian: 0x12345678 written at 2 puts 78, 56, 34, 12 into bytes 2 to 5.
void putU32(OutputReport &report, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        report[at + i] = uint8_t(value >> (8 * i));
}
} // namespace

bool bootloaderUnlockAndErase(DeviceLink &link)
{
    return sendOrDrop(link, makeReport(kBootloaderReportId, BootloaderCommand::UnlockAndErase));
}

bool bootloaderSendChunk(DeviceLink &link, bool first, const uint8_t *data, size_t length)
{
    // Rejected input returns false before anything is sent and, unlike a failed write, leaves the
    // connection open.
    if (length == 0 || length > size_t(kChunkDataBytes) || !data)
        return false;
    OutputReport report = makeReport(kBootloaderReportId, BootloaderCommand::DataChunk);
    report[2] = first ? 1 : 0;
    report[3] = uint8_t(length);
    std::memcpy(report.data() + 4, data, length);
    return sendOrDrop(link, report);
}

bool bootloaderVerify(DeviceLink &link, uint32_t checksum, uint32_t length)
{
    OutputReport report = makeReport(kBootloaderReportId, BootloaderCommand::Verify);
    putU32(report, 2, checksum);
    putU32(report, 6, length);
    return sendOrDrop(link, report);
}

bool bootloaderStartApplication(DeviceLink &link)
{
    return sendOrDrop(link, makeReport(kBootloaderReportId, BootloaderCommand::StartApplication));
}

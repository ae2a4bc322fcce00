/*
 * Builds operating-mode command reports and sends them through sendCommandReport, which refuses to
 * send while disconnected and drops the link when a write fails. The flash commands mark the link
 * flash-busy before they send, and saveSettingsAndMarkSaved chains a save, a fixed pause and the
 * not-changed command.
 */
#include "commands.h"

#include "devicelink.h"
#include "logging.h"

#include <cstring>

bool sendCommandReport(DeviceLink &link, const OutputReport &report)
{
    if (!link.connected)
        return false;
    // A failed write closes the handle, so later commands see connected as false and send nothing
    // until a reopen.
    if (!link.writeReport(report)) {
        link.dropConnection();
        return false;
    }
    return true;
}

bool sendCommand(DeviceLink &link, Command::Code code)
{
    return sendCommandReport(link, makeReport(kOperatingReportId, code));
}

bool sendCommandU16(DeviceLink &link, Command::Code code, uint16_t value)
{
    OutputReport report = makeReport(kOperatingReportId, code);
    putU16(report, 2, value);
    return sendCommandReport(link, report);
}

bool sendCommandFlagData(DeviceLink &link, Command::Code code, bool flag, const uint8_t *data,
                         size_t length)
{
    // A null pointer is refused only when there are bytes to copy; length 0 sends the flag with no
    // data.
    if (length > kMaxFlagDataLength || (length > 0 && !data))
        return false;
    OutputReport report = makeReport(kOperatingReportId, code);
    report[2] = flag ? 1 : 0;
    report[3] = static_cast<uint8_t>(length);
    if (length > 0)
        std::memcpy(report.data() + 4, data, length);
    return sendCommandReport(link, report);
}

bool saveSettingsToFlash(DeviceLink &link)
{
    link.setFlashBusy(true);
    ++link.flashSavesSent;
    return sendCommand(link, Command::SaveToFlash);
}

bool reloadSettingsFromFlash(DeviceLink &link)
{
    link.setFlashBusy(true);
    return sendCommand(link, Command::ReloadFromFlash);
}

bool saveSettingsAndMarkSaved(DeviceLink &link)
{
    constexpr int kSaveSettleMs = 500; // the device takes the save in before it hears more
    const bool saved = saveSettingsToFlash(link);
    // The pause runs even when the save could not be sent.
    link.clock().sleepMs(kSaveSettleMs);
    return saved && sendCommand(link, Command::SetSettingsNotChanged);
}

bool setCalibratedAnalogMode(DeviceLink &link)
{
    const bool sent = sendCommand(link, Command::SetCalibratedAnalogMode);
    if (!sent)
        qCInfo(lcDevice) << "calibrated analog mode set failed.";
    return sent;
}

#include "commands.h"

#include "devicelink.h"
#include "logging.h"

#include <QTimer>
#include <cstring>

namespace {
unsigned savesSent = 0;

void holdOffForFlash()
{
    flashBusy = true;
    if (flashDelayTimer)
        flashDelayTimer->start(kFlashDelayMs);
}
} // namespace

bool sendCommandReport(const OutputReport &report)
{
    if (!connected)
        return false;
    if (!writeReport(report)) {
        dropConnection();
        return false;
    }
    return true;
}

bool sendCommand(Command::Code code)
{
    return sendCommandReport(makeReport(kOperatingReportId, code));
}

bool sendCommandU16(Command::Code code, uint16_t value)
{
    OutputReport report = makeReport(kOperatingReportId, code);
    putU16(report, 2, value);
    return sendCommandReport(report);
}

bool sendCommandFlagData(Command::Code code, bool flag, const uint8_t *data, size_t length)
{
    if (length > kMaxFlagDataLength || (length > 0 && !data))
        return false;
    OutputReport report = makeReport(kOperatingReportId, code);
    report[2] = flag ? 1 : 0;
    report[3] = static_cast<uint8_t>(length);
    if (length > 0)
        std::memcpy(report.data() + 4, data, length);
    return sendCommandReport(report);
}

bool saveSettingsToFlash()
{
    holdOffForFlash();
    ++savesSent;
    return sendCommand(Command::SaveToFlash);
}

unsigned flashSavesSent()
{
    return savesSent;
}

bool reloadSettingsFromFlash()
{
    holdOffForFlash();
    return sendCommand(Command::ReloadFromFlash);
}

bool saveSettingsAndMarkSaved()
{
    constexpr int kSaveSettleMs = 500; // the device takes the save in before it hears more
    const bool saved = saveSettingsToFlash();
    deviceClock().sleepMs(kSaveSettleMs);
    return saved && sendCommand(Command::SetSettingsNotChanged);
}

bool setCalibratedAnalogMode()
{
    const bool sent = sendCommand(Command::SetCalibratedAnalogMode);
    if (!sent)
        qCInfo(lcDevice) << "calibrated analog mode set failed.";
    return sent;
}

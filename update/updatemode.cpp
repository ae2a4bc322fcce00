#include "updatemode.h"

#include "bootloadercommands.h"
#include "commands.h"
#include "devicelink.h"
#include "updatelogging.h"

bool enterUpdateMode()
{
    if (!connected)
        return false;
    if (!sendCommand(Command::StartBootloader))
        return false;
    qCDebug(lcUpdate) << "asked the Quorvane to start its boot loader";
    deviceClock().sleepProcessingEvents(kBootloaderSettleMs, Clock::WithoutUserInput);
    return openDeviceUpdateMode();
}

void startNewFirmware()
{
    bootloaderStartApplication();
    closeDevice();
}

/*
 * Sends the device into its boot loader and opens it there, and tells the boot loader to start the
 * application before closing the device.
 */
#include "updatemode.h"

#include "bootloadercommands.h"
#include "commands.h"
#include "devicelink.h"
#include "updatelogging.h"

bool enterUpdateMode(DeviceLink &link)
{
    if (!link.connected)
        return false;
    if (!sendCommand(link, Command::StartBootloader))
        return false;
    qCDebug(lcUpdate) << "asked the Quorvane to start its boot loader";
    // WithoutUserInput holds clicks and keys back for the whole settle time while the window still
    // paints.
    link.clock().sleepProcessingEvents(kBootloaderSettleMs, Clock::WithoutUserInput);
    // The result of this single attempt is the function's result. Further looks are left to the
    // caller.
    return link.openDeviceUpdateMode();
}

void startNewFirmware(DeviceLink &link)
{
    bootloaderStartApplication(link);
    link.closeDevice();
}

#include "motorsetup.h"

#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"

#include <algorithm>
#include <cmath>

uint16_t torqueConstantField(double torqueConstant)
{
    const double thousandths = torqueConstant * 1000.0;
    if (!(thousandths >= 0.0))
        return 0;
    return uint16_t(std::min(std::floor(thousandths + 0.5), 65535.0));
}

bool takeHardwareBlockForSetUp()
{
    const uint8_t mode = hardwareSettings.indexingMode;
    if (mode == kIndexingFromInitialisation || mode == kIndexingFromIndexPoint)
        return true;
    if (getHardwareData())
        return true;
    // Any other refusal drops the connection.
    if (!connected)
        return false;
    hardwareSettings = lastReceivedHardwareSettings;
    return true;
}

void applyMotorChoices(HardwareSettings &hardware, double torqueConstant, bool manualIndexing)
{
    if (torqueConstant * 1000.0 >= 0.0)
        hardware.torqueConstant = torqueConstantField(torqueConstant);
    hardware.indexingMode = manualIndexing ? kIndexingFromIndexPoint : kIndexingFromInitialisation;
}

bool finishMotorSetup(double torqueConstant, bool manualIndexing)
{
    if (!getHardwareData())
        return false;
    applyMotorChoices(hardwareSettings, torqueConstant, manualIndexing);
    if (!setHardwareData() || !sendCommand(Command::MotorWizardStep34) ||
        !sendCommand(Command::UnsetTemporaryCentering) || !saveSettingsToFlash())
        return false;
    // The device writes its flash meanwhile; the window keeps painting.
    deviceClock().sleepProcessingEvents(kMotorSetupSaveWaitMs, Clock::WithoutUserInput);
    return sendCommand(Command::MotorWizardStep37) && getHardwareData();
}

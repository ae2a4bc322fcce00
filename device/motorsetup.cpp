/*
 * Wraps the motor wizard's one-command steps and the steps that take, fill and commit the hardware
 * block. Each one-command step only calls sendCommand and reports whether it went out.
 * takeHardwareBlockForSetUp picks the block the wizard starts from. applyMotorChoices writes the
 * torque constant and indexing mode into a block. finishMotorSetup reads the block again before
 * applying the choices, then runs the closing sequence and stops at the first step that fails.
 */
#include "motorsetup.h"

#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"

#include <algorithm>
#include <cmath>

bool setTemporaryCenteringMode(DeviceLink &link)
{
    return sendCommand(link, Command::SetTemporaryCenteringMode);
}

bool unsetInitialConfigDone(DeviceLink &link)
{
    return sendCommand(link, Command::UnsetInitialConfigDone);
}

bool restartDrive(DeviceLink &link)
{
    return sendCommand(link, Command::RestartDrive);
}

bool initializeDrive(DeviceLink &link)
{
    return sendCommand(link, Command::InitializeDrive);
}

bool abortMotorWizard(DeviceLink &link)
{
    return sendCommand(link, Command::MotorWizardAbort);
}

bool setInitialConfigDone(DeviceLink &link)
{
    return sendCommand(link, Command::SetInitialConfigDone);
}

bool readDriveConfigToCurrentProfile(DeviceLink &link)
{
    return sendCommand(link, Command::ReadDriveConfigToCurrentProfile);
}

uint16_t torqueConstantField(double torqueConstant)
{
    const double thousandths = torqueConstant * 1000.0;
    // The negated test also catches NaN, whose comparisons are all false, so both NaN and negative
    // values give 0.
    if (!(thousandths >= 0.0))
        return 0;
    // Adding 0.5 before floor rounds half up: a thousandths value of 1234.5 floors from 1235.0 to
    // 1235. Anything above 65535 thousandths is held at 65535.
    return uint16_t(std::min(std::floor(thousandths + 0.5), 65535.0));
}

bool takeHardwareBlockForSetUp(DeviceLink &link, DeviceData &data)
{
    const uint8_t mode = data.hardwareSettings.indexingMode;
    // A block whose indexing mode is one of the two the wizard sets is kept as it stands, and the
    // device is not asked.
    if (mode == kIndexingFromInitialisation || mode == kIndexingFromIndexPoint)
        return true;
    if (getHardwareData(link, data))
        return true;
    // Any other refusal drops the connection.
    if (!link.connected)
        return false;
    // A refusal that left the link connected falls back to lastReceivedHardwareSettings, so the
    // wizard starts from the block the device sent last instead of failing.
    data.hardwareSettings = data.lastReceivedHardwareSettings;
    return true;
}

void applyMotorChoices(HardwareSettings &hardware, double torqueConstant, bool manualIndexing)
{
    // This is the same test as torqueConstantField's, so a NaN or negative constant leaves the
    // block's current field unchanged instead of writing 0.
    if (torqueConstant * 1000.0 >= 0.0)
        hardware.torqueConstant = torqueConstantField(torqueConstant);
    hardware.indexingMode = manualIndexing ? kIndexingFromIndexPoint : kIndexingFromInitialisation;
}

bool finishMotorSetup(DeviceLink &link, DeviceData &data, double torqueConstant,
                      bool manualIndexing)
{
    // The choices go into a freshly read block, so every field other than the two choices comes
    // from the device's current block.
    if (!getHardwareData(link, data))
        return false;
    applyMotorChoices(data.hardwareSettings, torqueConstant, manualIndexing);
    // The block goes out first, then the centre is set, temporary centering is left and flash is
    // saved. The || chain stops sending at the first call that fails.
    if (!setHardwareData(link, data.hardwareSettings) || !setInitialConfigDone(link) ||
        !sendCommand(link, Command::UnsetTemporaryCentering) || !saveSettingsToFlash(link))
        return false;
    // The device writes its flash meanwhile; the window keeps painting.
    link.clock().sleepProcessingEvents(kMotorSetupSaveWaitMs, Clock::WithoutUserInput);
    // Once the wait is over, the profile takes the drive configuration and the block is read back
    // into data.
    return readDriveConfigToCurrentProfile(link) && getHardwareData(link, data);
}

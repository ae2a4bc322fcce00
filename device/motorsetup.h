#pragma once

#include "wirerecords.h"

#include <cstdint>

class DeviceLink;
struct DeviceData;

// The tool's part in setting up motor, encoder and wheel centre: what the
// motor wizard writes into the hardware block and the sequence that makes it
// permanent. The device does the rest between the wizard's commands.

constexpr uint8_t kIndexingFromInitialisation = 1; // centre = the position at initialisation
constexpr uint8_t kIndexingFromIndexPoint = 2;     // centre relative to the encoder's index

// The set-up's steps, one command each, named by what the wheel base logs
// for them. True when the command went out.
bool setTemporaryCenteringMode(DeviceLink &link);       // into configuration: the block is reset
bool unsetInitialConfigDone(DeviceLink &link);          // back to the start of configuration
bool restartDrive(DeviceLink &link);                    // after a drive configuration is applied
bool initializeDrive(DeviceLink &link);                 // with the configuration applied
bool abortMotorWizard(DeviceLink &link);                // Cancel; after initialisation: go on
bool setInitialConfigDone(DeviceLink &link);            // the wheel stands at its centre
bool readDriveConfigToCurrentProfile(DeviceLink &link); // the set-up is complete

// The wizard's spin box stops here, so thousandths of it always fit 16 bits.
constexpr double kMaxTorqueConstant = 10.0;

// The block's torque constant field for a torque constant: thousandths,
// rounded half up. Values that do not fit are held at the field's limits.
uint16_t torqueConstantField(double torqueConstant);

// The hardware block the wizard starts from and sends back on its way. The
// status loop opens the wizard for a wheel base that needs its set-up before
// any hardware read, and the device's block is refused then for its indexing
// mode: such a block is taken as it came, so the device gets its own
// settings back instead of zeros. False when there is no block to take.
bool takeHardwareBlockForSetUp(DeviceLink &link, DeviceData &data);

// Writes the wizard's choices into a hardware block.
void applyMotorChoices(HardwareSettings &hardware, double torqueConstant, bool manualIndexing);

// The end of the set-up, with the wheel held where its centre belongs: reads
// the device's hardware block, applies the choices and sends it back, sets
// the centre, saves everything to flash, lets the device finish and reads
// the block again. False at the first step that fails.
bool finishMotorSetup(DeviceLink &link, DeviceData &data, double torqueConstant,
                      bool manualIndexing);
constexpr int kMotorSetupSaveWaitMs = 3000;

// The motor set-up side of the virtual wheel base: what the firmware does
// with the motor wizard's commands, how long initialisation takes, and when
// the encoder's index mark has passed.

#include "motorsetup.h"

#include "flashfile.h"
#include "virtualwheelbase.h"

#include <QLoggingCategory>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {
// What the drive tells the firmware about its motor when it initialises, for
// a hardware block that does not say yet.
constexpr uint32_t kDriveEncoderCpr = 40000;
constexpr uint16_t kDriveMaxCurrentMa = 10000;

// Only these two indexing modes mean the motor is set up. Any other value, such as the 0 written
// below, means set-up is due.
bool configured(const HardwareSettings &hardware)
{
    return hardware.indexingMode == kIndexingFromInitialisation ||
           hardware.indexingMode == kIndexingFromIndexPoint;
}

// The hardware block configuration mode starts from: factory values, no
// motor configuration.
HardwareSettings resetHardware()
{
    HardwareSettings hardware = SettingsStore::factoryDefaults().hardware;
    hardware.indexingMode = 0;
    hardware.torqueConstant = 0;
    return hardware;
}
} // namespace

// Writes the indexing mode into both the working and the flash blocks and saves the flash file, so
// the state survives a restart. Clearing the need keeps a mode that is already configured and
// fills in kIndexingFromInitialisation only where none is set.
void VirtualWheelBase::setNeedsMotorSetup(bool needed)
{
    HardwareSettings &working = settings.working.hardware;
    HardwareSettings &flash = settings.flash.hardware;
    if (needed) {
        working.indexingMode = 0;
        flash.indexingMode = 0;
    } else {
        if (!configured(working))
            working.indexingMode = kIndexingFromInitialisation;
        if (!configured(flash))
            flash.indexingMode = kIndexingFromInitialisation;
    }
    settings.noteChange();
    keepFlashFileUpToDate();

    // Any set-up in progress is dropped, and the motor and index flags follow the new need.
    motor.stage = Motor::Stage::Idle;
    motor.initialisationStartedMs = -1;
    motor.indexSearching = false;
    motor.setupPending = needed;
    firmware.motorInitialized = !needed;
    firmware.indexPointFound = !needed;
    setOperatingMode(needed ? kNeedsMotorSetupMode : kOperationalMode);
}

void VirtualWheelBase::turnWheelTo(uint16_t position)
{
    inputs.wheelPosition = position;
    noteWheelPosition(position);
}

void VirtualWheelBase::updateMotor()
{
    // Polled. Initialisation completes once initialisationMs has passed on the virtual clock since
    // startInitialisation; with failInitialisation set, it does not complete here and the mode
    // stays at initialising.
    if (motor.stage == Motor::Stage::Initialising && !motor.failInitialisation &&
        clock.nowMs() >= motor.initialisationStartedMs + motor.initialisationMs) {
        HardwareSettings &hardware = settings.working.hardware;
        if (!configured(hardware))
            hardware.indexingMode = kIndexingFromInitialisation;
        // A zero CPR or current is filled with what the drive reports, 40000 counts and 10000 mA;
        // values already set are kept.
        if (hardware.encoderCpr == 0)
            hardware.encoderCpr = kDriveEncoderCpr;
        if (hardware.maxMotorCurrentMa == 0)
            hardware.maxMotorCurrentMa = kDriveMaxCurrentMa;
        settings.noteChange();
        motor.stage = Motor::Stage::Initialised;
        firmware.motorInitialized = true;
        firmware.indexPointFound = false;
        motor.indexSearching = true;
        const uint16_t position = wheelMotion ? wheelMotion(clock.nowMs()) : inputs.wheelPosition;
        // Records which side of the index mark the wheel starts on; the index is found when the
        // wheel crosses to the other side.
        motor.indexSide = position >= kEncoderIndexPosition;
        setOperatingMode(kPausedForWizardMode);
    }
    // With a motion function the position is sampled on each update; otherwise turnWheelTo feeds
    // noteWheelPosition.
    if (motor.indexSearching && wheelMotion)
        noteWheelPosition(wheelMotion(clock.nowMs()));
}

void VirtualWheelBase::noteWheelPosition(uint16_t position)
{
    // A crossing is a change of side. Starting at or above kEncoderIndexPosition, any position
    // below it finds the index, and the reverse holds too.
    if (!motor.indexSearching || (position >= kEncoderIndexPosition) == motor.indexSide)
        return;
    motor.indexSearching = false;
    firmware.indexPointFound = true;
    // Only the power-up search moves on to operational; during the wizard the mode stays where it
    // is.
    if (firmware.operatingMode == kFindingIndexMode)
        setOperatingMode(kOperationalMode);
}

void VirtualWheelBase::startInitialisation()
{
    motor.stage = Motor::Stage::Initialising;
    motor.initialisationStartedMs = clock.nowMs();
    setOperatingMode(kInitialisingDriveMode);
}

void VirtualWheelBase::applyPowerUpMotorState()
{
    const HardwareSettings &hardware = settings.working.hardware;
    motor.stage = Motor::Stage::Idle;
    // At power-up a configured motor counts as initialised. Indexing from the index point also
    // starts a search from the wheel's current side, while indexing from initialisation leaves the
    // mode unchanged.
    motor.setupPending = !configured(hardware);
    firmware.motorInitialized = !motor.setupPending;
    if (motor.setupPending) {
        firmware.indexPointFound = false;
        setOperatingMode(kNeedsMotorSetupMode);
    } else if (hardware.indexingMode == kIndexingFromIndexPoint) {
        // The centre is only known once the index has passed.
        firmware.indexPointFound = false;
        motor.indexSearching = true;
        motor.indexSide = inputs.wheelPosition >= kEncoderIndexPosition;
        setOperatingMode(kFindingIndexMode);
    }
}

void VirtualWheelBase::keepFlashFileUpToDate()
{
    if (flashFilePath.isEmpty())
        return;
    QString problem;
    if (!saveFlashFile(flashFilePath, settings.flash, problem))
        qCWarning(lcSim).noquote() << "virtual wheel base:" << problem;
}

void VirtualWheelBase::enterConfigurationMode()
{
    // A new set-up forgets the last one; the demo's switches stay as they are.
    Motor fresh;
    // The fault switch and the duration carry over; every other field takes Motor's defaults.
    fresh.stage = Motor::Stage::Configuring;
    fresh.setupPending = true;
    fresh.failInitialisation = motor.failInitialisation;
    fresh.initialisationMs = motor.initialisationMs;
    motor = fresh;
    // Only the working block is reset; the flash block is not touched here.
    settings.working.hardware = resetHardware();
    settings.noteChange();
    firmware.drcBytesReceived = 0;
    firmware.motorInitialized = false;
    firmware.indexPointFound = false;
    setOperatingMode(kNeedsMotorSetupMode);
}

void VirtualWheelBase::handleMotorSetupCommand(const OutputReport &report)
{
    using Stage = Motor::Stage;
    const uint16_t value = uint16_t(report[2] | (report[3] << 8));
    switch (report[1]) {
    case Command::SetTemporaryCenteringMode: // configuration mode
        enterConfigurationMode();
        break;
    case Command::UnsetInitialConfigDone: // back to the start of configuration
        // Ignored when no set-up is running.
        if (motor.stage == Stage::Idle)
            break;
        motor.stage = Stage::Configuring;
        motor.initialisationStartedMs = -1;
        motor.indexSearching = false;
        firmware.motorInitialized = false;
        firmware.indexPointFound = false;
        setOperatingMode(kNeedsMotorSetupMode);
        break;
    case Command::SetHardwareSettings: // stored already; in configuration it starts the motor
        // This runs after handleOperatingCommand has copied the new hardware block in, so
        // initialisation starts from that block.
        if (motor.stage == Stage::Configuring)
            startInitialisation();
        break;
    case Command::TransferDriveConfigData: {
        // Sequence 1 in byte 2 starts a new transfer and clears the earlier bytes and the error;
        // other chunks append.
        if (report[2] == 1) {
            motor.drcReceived.clear();
            motor.drcError = false;
        }
        // Byte 3 gives the chunk length, capped at kMaxFlagDataLength, and the data starts at byte
        // 4.
        const int length = std::min<int>(report[3], int(kMaxFlagDataLength));
        motor.drcReceived.append(reinterpret_cast<const char *>(report.data() + 4), length);
        // The reported count stops at 0xFFFF rather than wrapping.
        firmware.drcBytesReceived = uint16_t(std::min<qsizetype>(motor.drcReceived.size(), 0xFFFF));
        break;
    }
    case Command::DriveConfigCommand: // apply what came, if it is what was announced
        // The announced size must match everything received. Chunks of 60 and 40 followed by an
        // announced 100 are applied; an announced 0 or 90 sets the error mode and blocks
        // InitializeDrive.
        if (value > 0 && value == motor.drcReceived.size()) {
            motor.driveConfiguration = motor.drcReceived;
            motor.drcError = false;
            setOperatingMode(kApplyingDrcMode);
        } else {
            motor.drcError = true;
            setOperatingMode(kDrcErrorMode);
        }
        break;
    case Command::InitializeDrive: // initialise with the applied configuration
        if (motor.stage == Stage::Configuring && !motor.drcError)
            startInitialisation();
        break;
    case Command::MotorWizardAbort:
        // Aborting right after initialisation releases the hold but keeps the motor initialised.
        // Aborting earlier drops back to idle, with set-up still pending.
        if (motor.stage == Stage::Initialised) {
            // The hold after initialisation ends; configuration goes on.
            motor.stage = Stage::Released;
            setOperatingMode(kNeedsMotorSetupMode);
        } else if (motor.stage != Stage::Idle) {
            // Interrupted: the set-up stays due.
            motor.stage = Stage::Idle;
            motor.initialisationStartedMs = -1;
            motor.indexSearching = false;
            firmware.motorInitialized = false;
            setOperatingMode(kNeedsMotorSetupMode);
        }
        break;
    case Command::SetInitialConfigDone: // this is the centre
        // The centre is taken from the current wheel position, and only once the motor has been
        // initialised.
        if (motor.stage == Stage::Initialised || motor.stage == Stage::Released)
            motor.centrePosition = wheelMotion ? wheelMotion(clock.nowMs()) : inputs.wheelPosition;
        break;
    case Command::ReadDriveConfigToCurrentProfile: // set-up complete
        // Completion needs an initialised motor; it clears the pending set-up and ends any index
        // search.
        if (motor.stage == Stage::Initialised || motor.stage == Stage::Released) {
            motor.stage = Stage::Idle;
            motor.setupPending = false;
            motor.indexSearching = false;
            setOperatingMode(kOperationalMode);
        }
        break;
    default:
        break;
    }
}

// The firmware side of the virtual wheel base: what it answers, how each
// command changes its state, and what it writes into its event ring.

#include "analogcalibration.h"
#include "flashfile.h"
#include "virtualwheelbase.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcSim, "quorvane.sim")

namespace {
// After a save, reportedOperatingMode reports kSavingToFlashMode until this many milliseconds have
// passed on the virtual clock.
constexpr int kFlashWriteMs = 1000; // the firmware reports mode 12 while it writes
// SetEventLogVerbosity accepts only 0, 1 and 2; larger values leave the verbosity as it was.
constexpr int kVerbosityLevels = 3;
// Requesting event page 0 stops logging for this long; the first command after the time runs out
// clears the pause.
constexpr int kLoggingPauseLimitMs = 30000;   // a download nobody finished
constexpr uint16_t kEffectCreatedEvent = 400; // + effect bit, logged at verbosity 1

// Little-endian: 0x34 at `at` and 0x12 after it give 0x1234. Both bytes must lie inside the
// report.
uint16_t readU16(const OutputReport &report, size_t at)
{
    return static_cast<uint16_t>(report[at] | (report[at + 1] << 8));
}

// The state event the firmware logs on entering a mode.
uint16_t stateEvent(int32_t mode)
{
    // Any mode not listed here logs event 170.
    switch (mode) {
    case kInitialisingDriveMode:
        return 153;
    case kDriveInitialisedMode:
        return 151;
    case kFindingIndexMode:
        return 152;
    case kDriveConnectionErrorMode:
        return 163;
    case kEstopWaitMode:
        return 164;
    case kWaitingForDriveMode:
        return 168;
    case kDriveFirmwareUpdateMode:
        return 165;
    case kNeedsMotorSetupMode:
        return 150;
    case kInitialisingParametersMode:
        return 154;
    case kOperationalMode:
        return 155;
    case kSavingToFlashMode:
        return 156;
    case kResettingSettingsMode:
        return 157;
    case kFlashFaultMode:
        return 158;
    case kDriveUsbConfigMode:
        return 160;
    case kApplyingDrcMode:
        return 167;
    case kDriveFirmwareUpdateErrorMode:
        return 166;
    case kPausedForWizardMode:
        return 172;
    default:
        return 170;
    }
}

// The event a received command is logged with; 0 for none.
uint16_t commandEvent(uint8_t code)
{
    // logCommand skips any command that maps to 0, such as RequestStatus.
    switch (code) {
    case Command::ReloadFromFlash:
        return 205;
    case Command::ReleaseDriveBus:
        return 219;
    case Command::RegainDriveBus:
        return 220;
    case Command::RequestHardwareSettings:
        return 208;
    case Command::RequestProfileData:
        return 207;
    case Command::SetHardwareSettings:
        return 211;
    case Command::SetProfileData:
        return 212;
    case Command::SetAnalogSettings:
        return 213;
    case Command::SetRawAnalogMode:
        return 221;
    case Command::SetCalibratedAnalogMode:
        return 222;
    case Command::UnsetTemporaryCentering:
        return 229;
    case Command::RequestAnalogSettings:
        return 209;
    case Command::TransferDriveConfigData:
        return 215;
    case Command::DriveConfigCommand:
        return 216;
    case Command::SetSettingsNotChanged:
        return 206;
    case Command::InitializeDrive:
        return 223;
    case Command::MotorWizardAbort:
        return 236;
    case Command::RestartDrive:
        return 224;
    case Command::UnsetInitialConfigDone:
        return 226;
    case Command::SetWheelCenterHere:
        return 227;
    case Command::SetInitialConfigDone:
        return 225;
    case Command::SetTemporaryCenteringMode:
        return 228;
    case Command::ReadDriveConfigToCurrentProfile:
        return 233;
    case Command::ActivateProfile:
        return 230;
    case Command::SetProfileCount:
        return 231;
    case Command::SetDefaultProfile:
        return 232;
    case Command::ResetFfbState:
        return 237;
    case Command::SetEventLogVerbosity:
        return 238;
    case Command::StartBootloader:
        return 234;
    default:
        return 0;
    }
}
} // namespace

// Points later saves at `path`, then boots from it. The loaded image, or the factory defaults when
// loading fails, becomes the flash, and settings.reload runs. The default profile then becomes the
// active one. Last, applyPowerUpMotorState derives the motor state from the working hardware
// block, so it must come after the reload.
void VirtualWheelBase::keepFlashIn(const QString &path)
{
    flashFilePath = path;
    SettingsImage image;
    QString problem;
    if (!loadFlashFile(path, image, problem)) {
        qCWarning(lcSim).noquote()
            << "virtual wheel base:" << problem << "- starting from the factory settings";
        image = SettingsStore::factoryDefaults();
    }
    settings.flash = image;
    settings.reload();
    settings.activeProfile = settings.working.defaultProfile;
    applyPowerUpMotorState();
}

// Nothing is stored while a page download holds the ring still, or when the level is above the
// current verbosity; a level-1 event is kept at verbosity 1 or 2 and dropped at 0. The head moves
// before the write, so headIndex names the newest entry. After the last slot it wraps to 0 and
// overwrites the oldest.
void VirtualWheelBase::logEvent(uint16_t code, int32_t parameter, int level)
{
    if (loggingPausedUntilMs > clock.nowMs() || level > firmware.eventLogVerbosity)
        return;
    events.headIndex = (events.headIndex + 1) % kEventRingSize;
    events.codes[size_t(events.headIndex)] = code;
    events.parameters[size_t(events.headIndex)] = parameter;
}

void VirtualWheelBase::setOperatingMode(int32_t mode)
{
    // Re-entering the current mode logs nothing, so repeated calls do not fill the ring.
    if (mode == firmware.operatingMode)
        return;
    firmware.operatingMode = mode;
    logEvent(stateEvent(mode));
}

void VirtualWheelBase::pressEstop(bool pressed)
{
    if (pressed == firmware.estopPressed)
        return;
    firmware.estopPressed = pressed;
    // The stored mode does not change. reportedOperatingMode shows the stop while it is pressed,
    // and a release logs the state event of the mode that returns.
    logEvent(stateEvent(pressed ? kEstopWaitMode : firmware.operatingMode));
}

void VirtualWheelBase::setEffects(uint32_t inMemory, uint32_t recentlyChanged)
{
    // Only effects that are newly present are logged. With 0b0101 in memory and 0b0111 arriving,
    // created is 0b0010, so event 401 is logged with parameter 1.
    const uint32_t created = inMemory & ~firmware.effectsInMemory;
    for (int bit = 0; bit < 13; ++bit) {
        if (created & (1u << bit))
            logEvent(uint16_t(kEffectCreatedEvent + bit), bit, 1);
    }
    firmware.effectsInMemory = inMemory;
    // An effect can count as recently changed only while it is in memory.
    firmware.effectsRecentlyChanged = recentlyChanged & inMemory;
}

std::array<uint16_t, kAnalogAxisCount> VirtualWheelBase::axisValues() const
{
    std::array<uint16_t, kAnalogAxisCount> values = {};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const AnalogAxisEntry &entry = settings.working.analog.axes[axis];
        // Pin 0 means the axis is not routed, and so does a pin past the end of the input array.
        const bool routed = entry.pin > 0 && entry.pin < inputs.pins.size();
        const uint16_t raw = routed ? inputs.pins[entry.pin] : 0;
        // Raw mode reports the pin reading without calibration, and 0 for an unrouted axis.
        if (analogRawMode)
            values[size_t(axis)] = raw;
        else if (routed)
            values[size_t(axis)] = calibratedAxisValue(raw, entry);
        else
            values[size_t(axis)] = axis == 0 ? 32767 : 0; // an unrouted Y rests in the middle
    }
    return values;
}

int32_t VirtualWheelBase::reportedOperatingMode() const
{
    // An emergency stop takes precedence over a flash write, and a flash write over the stored
    // mode.
    if (firmware.estopPressed)
        return kEstopWaitMode;
    if (flashBusyUntilMs > clock.nowMs())
        return kSavingToFlashMode;
    return firmware.operatingMode;
}

DeviceStatus VirtualWheelBase::currentStatus() const
{
    DeviceStatus status;
    status.replyId = kOperatingReplyId;
    status.replyCode = Reply::Status;
    status.fwMajor = firmware.fwMajor;
    status.fwMinor = firmware.fwMinor;
    status.fwBuild = firmware.fwBuild;
    status.operatingMode = reportedOperatingMode();
    status.statusFlags = static_cast<uint16_t>((firmware.estopPressed ? kStatusEstopPressed : 0) |
                                               (firmware.driveFaults ? kStatusDriveFault : 0));
    status.settingsUnsaved = settings.unsaved() ? 1 : 0;
    status.indexPointFound = firmware.indexPointFound ? 1 : 0;
    status.drcBytesReceived = firmware.drcBytesReceived;
    status.driveFwUpdateProgress = firmware.driveFwUpdateProgress;
    status.driveFwVersion = firmware.driveFwVersion;
    status.activeProfile = settings.activeProfile;
    status.defaultProfile = settings.working.defaultProfile;
    status.profileCount = settings.working.profileCount;
    status.hardwareRevision = firmware.hardwareRevision;
    status.busErrorCounter = firmware.busErrorCounter;
    status.effectsInMemory = firmware.effectsInMemory;
    status.effectsRecentlyChanged = firmware.effectsRecentlyChanged;
    status.driveFaults = firmware.driveFaults;
    status.eventLogVerbosity = firmware.eventLogVerbosity;
    status.motorInitialized = firmware.motorInitialized ? 1 : 0;
    return status;
}

void VirtualWheelBase::replyWithStatus()
{
    ReplyReport reply = {};
    const DeviceStatus status = currentStatus();
    // The status struct is laid over the start of the zeroed report, and the rest stays zero.
    std::memcpy(reply.data(), &status, sizeof status);
    // Overrides are then written byte by byte over the built status, clipped at the report's end;
    // where two overlap, the one applied later wins.
    for (const auto &[offset, bytes] : statusOverrides) {
        for (int i = 0; i < bytes.size() && offset + i < int(reply.size()); ++i)
            reply[size_t(offset + i)] = static_cast<uint8_t>(bytes[i]);
    }
    sendReply(reply.data(), reply.size());
}

void VirtualWheelBase::replyWithPayload(uint8_t replyCode, const void *payload, size_t size)
{
    ReplyReport reply = {};
    reply[0] = kOperatingReplyId;
    reply[1] = replyCode;
    // A payload longer than the report minus its two header bytes is cut off.
    std::memcpy(reply.data() + 2, payload, std::min(size, reply.size() - 2));
    sendReply(reply.data(), reply.size());
}

void VirtualWheelBase::replyWithEventPage(uint16_t first)
{
    EventLogPage page;
    page.replyId = kOperatingReplyId;
    page.replyCode = Reply::EventLogPage;
    // A forced head of 0 or more is reported instead of the real one, while the entries still come
    // from the ring.
    page.headIndex = uint16_t(forcedEventHead >= 0 ? forcedEventHead : events.headIndex);
    for (int i = 0; i < kEventsPerPage; ++i) {
        const int index = first + i;
        // Slots past the ring's end are not copied, so a page that starts near the end does not
        // wrap to the start.
        if (index < kEventRingSize) {
            page.codes[i] = events.codes[size_t(index)];
            page.parameters[i] = events.parameters[size_t(index)];
        }
    }
    ReplyReport reply = {};
    std::memcpy(reply.data(), &page, sizeof page);
    sendReply(reply.data(), reply.size());
}

// The parameter depends on the command. Profile requests and writes log the profile number from
// bytes 2-3, then a second event with byte 4: 239 for a write, 240 for a request. Drive-config
// transfers log byte 3, the chunk length. Commands that carry a number log it, and the rest log
// only the code.
void VirtualWheelBase::logCommand(const OutputReport &report)
{
    const uint8_t code = report[1];
    const uint16_t event = commandEvent(code);
    if (event == 0)
        return;
    switch (code) {
    case Command::RequestProfileData:
    case Command::SetProfileData:
        logEvent(event, readU16(report, 2));
        logEvent(code == Command::SetProfileData ? 239 : 240, report[4]);
        break;
    case Command::TransferDriveConfigData:
        logEvent(event, report[3]);
        break;
    case Command::DriveConfigCommand:
    case Command::ActivateProfile:
    case Command::SetProfileCount:
    case Command::SetDefaultProfile:
    case Command::SetEventLogVerbosity:
        logEvent(event, readU16(report, 2));
        break;
    default:
        logEvent(event);
        break;
    }
}

void VirtualWheelBase::handleOperatingCommand(const OutputReport &report)
{
    // An expired pause is cleared before logCommand runs, so the first command after the 30
    // seconds is itself logged.
    if (loggingPausedUntilMs >= 0 && loggingPausedUntilMs <= clock.nowMs())
        loggingPausedUntilMs = -1;
    logCommand(report);
    // Bytes 2-3 hold the number that most commands take, such as a profile, a count or an event
    // page.
    const uint16_t value = readU16(report, 2);
    switch (report[1]) {
    case Command::RequestStatus:
        replyWithStatus();
        break;
    case Command::SaveToFlash:
        // Logs the saving state and then the stored mode again around the write. It also opens the
        // window in which the status reports saving, and that window opens even when writing the
        // file fails.
        logEvent(stateEvent(kSavingToFlashMode));
        settings.save();
        if (!flashFilePath.isEmpty()) {
            QString problem;
            if (!saveFlashFile(flashFilePath, settings.flash, problem)) {
                qCWarning(lcSim).noquote() << "virtual wheel base:" << problem;
                logEvent(158); // State: Error saving data to flash
            }
        }
        flashBusyUntilMs = clock.nowMs() + kFlashWriteMs;
        logEvent(stateEvent(firmware.operatingMode));
        break;
    case Command::ReloadFromFlash:
        settings.reload();
        break;
    case Command::SetSettingsNotChanged:
        settings.clearUnsavedFlag();
        break;
    case Command::ReleaseDriveBus:
        // Only the operational mode hands over the drive bus; in any other mode the command is
        // logged and otherwise ignored.
        if (firmware.operatingMode == kOperationalMode) {
            logEvent(159);
            setOperatingMode(kDriveUsbConfigMode);
        }
        break;
    case Command::RegainDriveBus:
        if (firmware.operatingMode == kDriveUsbConfigMode) {
            logEvent(161);
            setOperatingMode(kOperationalMode);
        }
        break;
    case Command::RequestHardwareSettings:
        replyWithPayload(Reply::HardwareSettings, &settings.working.hardware,
                         sizeof settings.working.hardware);
        break;
    case Command::RequestProfileData:
        // Profile numbers past the slots are not answered.
        if (const ProfileRecord *record = settings.profile(value))
            replyWithPayload(Reply::ProfileData, record, sizeof *record);
        break;
    case Command::SetHardwareSettings:
        // Everything from byte 5 to the report's end is copied. handleMotorSetupCommand then sees
        // the same command and may start initialisation.
        std::memcpy(static_cast<void *>(&settings.working.hardware), report.data() + 5,
                    kOutputReportSize - 5);
        settings.noteChange();
        break;
    case Command::SetProfileData:
        // The record is written only when byte 4 is 0; other values are logged and ignored. A
        // rejected write leaves the unsaved flag alone.
        if (report[4] == 0) {
            ProfileRecord record;
            std::memcpy(&record, report.data() + 5, sizeof record);
            if (settings.writeProfile(value, record))
                settings.noteChange();
        }
        break;
    case Command::SetAnalogSettings:
        std::memcpy(&settings.working.analog, report.data() + 5, sizeof(AnalogSettings));
        settings.noteChange();
        break;
    case Command::SetRawAnalogMode:
        analogRawMode = true;
        break;
    case Command::SetCalibratedAnalogMode:
        analogRawMode = false;
        break;
    case Command::RequestAnalogSettings:
        replyWithPayload(Reply::AnalogSettings, &settings.working.analog,
                         sizeof settings.working.analog);
        break;
    case Command::SetWheelCenterHere:
        // The shift is how far the wheel sits from 32767: a wheel at 40000 gives 7233, and one at
        // 30000 gives -2767.
        centreShift = (wheelMotion ? wheelMotion(clock.nowMs()) : inputs.wheelPosition) - 32767;
        break;
    case Command::ActivateProfile:
        settings.activate(value);
        break;
    case Command::SetProfileCount:
        if (settings.setProfileCount(value))
            settings.noteChange();
        break;
    case Command::SetDefaultProfile:
        if (settings.setDefault(value))
            settings.noteChange();
        break;
    case Command::ResetFfbState:
        setEffects(0, 0);
        break;
    case Command::RequestEventLogPage:
        // Page 0 starts a download. Event 200 is logged first, and then logging pauses so that
        // later pages read the same ring.
        if (value == 0) {
            logEvent(200);
            loggingPausedUntilMs = clock.nowMs() + kLoggingPauseLimitMs;
        }
        replyWithEventPage(value);
        break;
    case Command::ResumeEventLogging:
        // The pause is cleared before 201 is logged, so that event is kept.
        loggingPausedUntilMs = -1;
        logEvent(201);
        break;
    case Command::SetEventLogVerbosity:
        if (value < kVerbosityLevels)
            firmware.eventLogVerbosity = static_cast<uint8_t>(value);
        break;
    case Command::StartBootloader:
        logEvent(169);
        enterBootloader();
        break;
    default:
        break;
    }
    // Every command goes on to the motor set-up handler, whether or not the switch above handled
    // it.
    handleMotorSetupCommand(report);
}

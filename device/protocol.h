#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Report framing and command codes the wheel base speaks. Shared by the
// device link and the virtual wheel base.

constexpr size_t kOutputReportSize = 60;   // every request, both modes
constexpr size_t kReplyReportSize = 61;    // operating-mode and boot loader replies
constexpr size_t kJoystickReportSize = 22; // report id 4 plus the kept 20 bytes and one spare

constexpr uint8_t kOperatingReportId = 0x6B;  // 'k'
constexpr uint8_t kOperatingReplyId = 0x6C;   // 'l'
constexpr uint8_t kBootloaderReportId = 0x7B; // '{'
constexpr uint8_t kBootloaderReplyId = 0x7C;  // '|'
constexpr uint8_t kJoystickReportId = 4;

constexpr int kReplyTimeoutMs = 500;       // wait for any input report at all
constexpr int kForeignReportLimitMs = 50;  // draining reports that are not the reply
constexpr int kJoystickReadTimeoutMs = 50; // wait for a joystick report
constexpr int kFlashDelayMs = 3000;        // device busy with its flash after save/reload
constexpr int kInputQueueDepth = 64;       // reports the OS keeps per open handle

using OutputReport = std::array<uint8_t, kOutputReportSize>;
using ReplyReport = std::array<uint8_t, kReplyReportSize>;

// Operating-mode command codes (byte 1 of a report with id 0x6B).
namespace Command {
enum Code : uint8_t
{
    RequestStatus = 0,
    SaveToFlash = 4,
    ReloadFromFlash = 5,
    ReleaseDriveBus = 9,
    RegainDriveBus = 10,
    RequestHardwareSettings = 11,
    RequestProfileData = 13,
    SetHardwareSettings = 15,
    SetProfileData = 16,
    SetAnalogSettings = 17,
    SetRawAnalogMode = 19,
    SetCalibratedAnalogMode = 20,
    UnsetTemporaryCentering = 21,
    RequestAnalogSettings = 23,
    TransferDriveConfigData = 25,
    DriveConfigCommand = 26,
    SetSettingsNotChanged = 27,
    InitializeDrive = 28,
    MotorWizardAbort = 29,
    RestartDrive = 30,
    UnsetInitialConfigDone = 31,
    SetWheelCenterHere = 32,
    SetInitialConfigDone = 34,
    SetTemporaryCenteringMode = 36,
    ReadDriveConfigToCurrentProfile = 37,
    ActivateProfile = 38,
    SetProfileCount = 39,
    SetDefaultProfile = 40,
    ResetFfbState = 41,
    RequestEventLogPage = 79,
    ResumeEventLogging = 82,
    SetEventLogVerbosity = 83,
    StartBootloader = 99,
};
}

// Reply codes checked by the requests that check them: request code + 1.
namespace Reply {
enum Code : uint8_t
{
    Status = 1,
    HardwareSettings = 12,
    ProfileData = 14,
    AnalogSettings = 24,
    EventLogPage = 80,
};
}

// Boot loader command codes (byte 1 of a report with id 0x7B).
namespace BootloaderCommand {
enum Code : uint8_t
{
    RequestStatus = 0,
    UnlockAndErase = 8,
    DataChunk = 9,
    Verify = 10,
    StartApplication = 11,
};
}

// Largest data block of a flag-length-data payload (bytes 4..59).
constexpr size_t kMaxFlagDataLength = 56;

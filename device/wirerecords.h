#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>

// Records that travel over the wire, byte for byte. Packed and little-endian
// like the device; every size and offset the tool relies on is pinned below.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "wire records are little-endian in memory");

#pragma pack(push, 1)

// The status reply's first 56 bytes.
struct DeviceStatus
{
    uint8_t replyId = 0x6C;
    uint8_t replyCode = 1;
    uint8_t fwMajor = 0;
    uint8_t fwMinor = 0;
    uint8_t fwBuild = 0;
    int32_t operatingMode = 0;
    uint8_t reserved9 = 0;
    uint16_t statusFlags = 0;
    uint8_t settingsUnsaved = 0;
    uint8_t indexPointFound = 0;
    uint16_t drcBytesReceived = 0;
    uint8_t driveFwUpdateProgress = 0;
    int16_t driveFwVersion = 0;
    uint16_t activeProfile = 0;
    uint16_t defaultProfile = 0;
    uint16_t profileCount = 1;
    uint8_t hardwareRevision = 0;
    uint32_t busErrorCounter = 0;
    uint32_t reserved30 = 0;
    uint32_t effectsInMemory = 0;
    uint32_t effectsRecentlyChanged = 0;
    uint32_t driveFaults = 0;
    uint16_t reserved46 = 0;
    uint8_t eventLogVerbosity = 0;
    uint8_t motorInitialized = 0;
    uint8_t reserved50[6] = {};
};

// The boot loader's status reply, first 14 bytes.
struct BootloaderStatus
{
    uint8_t replyId = 0x7C;
    uint8_t replyCode = 1;
    uint8_t reserved2[4] = {};
    uint32_t reserved6 = 0;
    uint32_t uploadCheckValue = 0;
};

// Bytes 1..20 of the joystick input report (report id 4).
struct WheelInputReport
{
    uint16_t wheelPosition = 0;
    uint16_t axes[7] = {};
    uint32_t buttons = 0;
};

// One force-feedback profile; the same 55 bytes in memory and on the wire.
struct ProfileRecord
{
    uint16_t steeringrange = 0; // degrees lock to lock
    uint8_t dxsinegain = 0;     // percent
    uint8_t dxsquaregain = 0;   // percent
    int8_t overallstrength = 0; // percent
    uint8_t dxspringgain = 0;   // percent
    int8_t dxfrictiongain = 0;  // percent, read as unsigned up to 200
    int8_t dxdampinggain = 0;   // percent, read as unsigned up to 200
    uint8_t reserved8 = 0;
    int16_t bumbstoprange = 0;             // degrees from the axis limit
    uint8_t kelva_torquebandwidth = 0;     // index 0..11
    uint32_t kelva_peakingnotchfilter = 0; // attenuation, Q and centre codes
    uint16_t kelva_damping = 0;            // hundredths of a percent
    uint16_t kelva_friction = 0;           // hundredths of a percent
    uint16_t kelva_inertia = 0;            // hundredths of a percent, at most 10000
    uint8_t kelva_reconfilter1 = 0;        // level 0..10
    uint16_t reserved23 = 0;
    char name[25] = {};         // Latin-1, NUL-terminated, at most 24 characters
    uint8_t dxsawtoothgain = 0; // percent
    uint8_t dxtrianglegain = 0; // percent
    uint8_t reserved52[3] = {};
};

// The device-wide hardware configuration block.
struct HardwareSettings
{
    uint8_t reserved0[4] = {};
    uint32_t encoderCpr = 0;
    uint8_t indexingMode = 0; // 1: from the position after initialisation, 2: from the index point
    uint8_t centeringSpringStrength = 0;
    uint8_t reserved10 = 0;
    uint8_t centeringSpringEnabled = 0;
    uint8_t bumpstopEnabled = 0;
    uint8_t bumpstopDamping = 0;
    uint8_t bumpstopRampRange = 0;
    uint8_t bumpstopMaxStrength = 0;
    uint8_t reserved16[2] = {};
    uint8_t audibleBeeps = 0;
    uint8_t reserved19 = 0;
    uint16_t maxMotorCurrentMa = 0;
    uint16_t torqueConstant = 0;
    uint16_t torqueConstantDivisor = 0;
    uint8_t reserved26[31] = {};
};

// Routing and calibration of one analog axis.
struct AnalogAxisEntry
{
    uint8_t pin = 0; // input the axis is read from; 0: not configured
    uint8_t invert = 0;
    uint16_t min = 0; // raw value that maps to 0
    uint16_t max = 0; // raw value that maps to 65535
};

constexpr int kAnalogAxisCount = 7; // Y, Z, brake, throttle, clutch, rudder, hat

struct AnalogSettings
{
    AnalogAxisEntry axes[kAnalogAxisCount];
};

constexpr int kEventsPerPage = 9;

// One page of the event ring as the device sends it.
struct EventLogPage
{
    uint8_t replyId = 0;
    uint8_t replyCode = 0;
    uint16_t headIndex = 0; // ring index of the newest entry
    uint16_t codes[kEventsPerPage] = {};
    int32_t parameters[kEventsPerPage] = {};
    uint8_t unused[2] = {};
};

#pragma pack(pop)

constexpr int kProfileNameCapacity = 24; // characters (bytes) before the NUL

// statusFlags bits
constexpr uint16_t kStatusEstopPressed = 0x80;
constexpr uint16_t kStatusDriveFault = 0x20;

// DeviceStatus::operatingMode, what the wheel base is doing.
constexpr int kBootingMode = 0;
constexpr int kInitialisingDriveMode = 2;
constexpr int kDriveInitialisedMode = 3;
constexpr int kFindingIndexMode = 4; // the wheel is turned until the encoder's index point passes
constexpr int kDriveConnectionErrorMode = 5;
constexpr int kEstopWaitMode = 6; // waiting for faults to clear, the E-stop's among them
constexpr int kWaitingForDriveMode = 7;
constexpr int kDriveFirmwareUpdateMode = 8;
constexpr int kNeedsMotorSetupMode = 9; // hardware settings not yet configured
constexpr int kInitialisingParametersMode = 10;
constexpr int kOperationalMode = 11;
constexpr int kSavingToFlashMode = 12;
constexpr int kResettingSettingsMode = 13;
constexpr int kFlashFaultMode = 14;
// 15 and 17 surround the drive bus handed to the drive's PC tool; neither has a text.
constexpr int kReleasingDriveBusMode = 15;
constexpr int kDriveUsbConfigMode = 16;
constexpr int kRegainingDriveBusMode = 17;
constexpr int kApplyingDrcMode = 18;
constexpr int kDrcErrorMode = 19;
constexpr int kOpenFailedMode = 20; // written by the tool itself when opening fails
constexpr int kDriveFirmwareUpdateErrorMode = 21;
constexpr int kPausedForWizardMode = 23; // initialised; the drive waits for the wizard

static_assert(sizeof(DeviceStatus) == 56);
static_assert(offsetof(DeviceStatus, replyId) == 0);
static_assert(offsetof(DeviceStatus, replyCode) == 1);
static_assert(offsetof(DeviceStatus, fwMajor) == 2);
static_assert(offsetof(DeviceStatus, fwMinor) == 3);
static_assert(offsetof(DeviceStatus, fwBuild) == 4);
static_assert(offsetof(DeviceStatus, operatingMode) == 5);
static_assert(offsetof(DeviceStatus, reserved9) == 9);
static_assert(offsetof(DeviceStatus, statusFlags) == 10);
static_assert(offsetof(DeviceStatus, settingsUnsaved) == 12);
static_assert(offsetof(DeviceStatus, indexPointFound) == 13);
static_assert(offsetof(DeviceStatus, drcBytesReceived) == 14);
static_assert(offsetof(DeviceStatus, driveFwUpdateProgress) == 16);
static_assert(offsetof(DeviceStatus, driveFwVersion) == 17);
static_assert(offsetof(DeviceStatus, activeProfile) == 19);
static_assert(offsetof(DeviceStatus, defaultProfile) == 21);
static_assert(offsetof(DeviceStatus, profileCount) == 23);
static_assert(offsetof(DeviceStatus, hardwareRevision) == 25);
static_assert(offsetof(DeviceStatus, busErrorCounter) == 26);
static_assert(offsetof(DeviceStatus, reserved30) == 30);
static_assert(offsetof(DeviceStatus, effectsInMemory) == 34);
static_assert(offsetof(DeviceStatus, effectsRecentlyChanged) == 38);
static_assert(offsetof(DeviceStatus, driveFaults) == 42);
static_assert(offsetof(DeviceStatus, reserved46) == 46);
static_assert(offsetof(DeviceStatus, eventLogVerbosity) == 48);
static_assert(offsetof(DeviceStatus, motorInitialized) == 49);
static_assert(offsetof(DeviceStatus, reserved50) == 50);

static_assert(sizeof(BootloaderStatus) == 14);
static_assert(offsetof(BootloaderStatus, uploadCheckValue) == 10);

static_assert(sizeof(WheelInputReport) == 20);
static_assert(offsetof(WheelInputReport, axes) == 2);
static_assert(offsetof(WheelInputReport, buttons) == 16);

static_assert(sizeof(ProfileRecord) == 55);
static_assert(offsetof(ProfileRecord, dxsinegain) == 2);
static_assert(offsetof(ProfileRecord, dxsquaregain) == 3);
static_assert(offsetof(ProfileRecord, overallstrength) == 4);
static_assert(offsetof(ProfileRecord, dxspringgain) == 5);
static_assert(offsetof(ProfileRecord, dxfrictiongain) == 6);
static_assert(offsetof(ProfileRecord, dxdampinggain) == 7);
static_assert(offsetof(ProfileRecord, bumbstoprange) == 9);
static_assert(offsetof(ProfileRecord, kelva_torquebandwidth) == 11);
static_assert(offsetof(ProfileRecord, kelva_peakingnotchfilter) == 12);
static_assert(offsetof(ProfileRecord, kelva_damping) == 16);
static_assert(offsetof(ProfileRecord, kelva_friction) == 18);
static_assert(offsetof(ProfileRecord, kelva_inertia) == 20);
static_assert(offsetof(ProfileRecord, kelva_reconfilter1) == 22);
static_assert(offsetof(ProfileRecord, reserved23) == 23);
static_assert(offsetof(ProfileRecord, name) == 25);
static_assert(offsetof(ProfileRecord, dxsawtoothgain) == 50);
static_assert(offsetof(ProfileRecord, dxtrianglegain) == 51);
static_assert(offsetof(ProfileRecord, reserved52) == 52);

static_assert(sizeof(HardwareSettings) == 57);
static_assert(offsetof(HardwareSettings, encoderCpr) == 4);
static_assert(offsetof(HardwareSettings, indexingMode) == 8);
static_assert(offsetof(HardwareSettings, centeringSpringStrength) == 9);
static_assert(offsetof(HardwareSettings, centeringSpringEnabled) == 11);
static_assert(offsetof(HardwareSettings, bumpstopEnabled) == 12);
static_assert(offsetof(HardwareSettings, bumpstopDamping) == 13);
static_assert(offsetof(HardwareSettings, bumpstopRampRange) == 14);
static_assert(offsetof(HardwareSettings, bumpstopMaxStrength) == 15);
static_assert(offsetof(HardwareSettings, audibleBeeps) == 18);
static_assert(offsetof(HardwareSettings, maxMotorCurrentMa) == 20);
static_assert(offsetof(HardwareSettings, torqueConstant) == 22);
static_assert(offsetof(HardwareSettings, torqueConstantDivisor) == 24);

static_assert(sizeof(AnalogAxisEntry) == 6);
static_assert(offsetof(AnalogAxisEntry, invert) == 1);
static_assert(offsetof(AnalogAxisEntry, min) == 2);
static_assert(offsetof(AnalogAxisEntry, max) == 4);
static_assert(sizeof(AnalogSettings) == 42);

static_assert(sizeof(EventLogPage) == 60);
static_assert(offsetof(EventLogPage, headIndex) == 2);
static_assert(offsetof(EventLogPage, codes) == 4);
static_assert(offsetof(EventLogPage, parameters) == 22);
static_assert(offsetof(EventLogPage, unused) == 58);

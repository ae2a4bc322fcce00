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

#pragma pack(pop)

// statusFlags bits
constexpr uint16_t kStatusEstopPressed = 0x80;
constexpr uint16_t kStatusDriveFault = 0x20;

constexpr int kOperationalMode = 11;
constexpr int kDriveUsbConfigMode = 16;
constexpr int kOpenFailedMode = 20; // written by the tool itself when opening fails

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

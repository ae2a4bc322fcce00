#pragma once

// Into and out of firmware-update mode, for the wizard and quorvane-cli.

class DeviceLink;

constexpr int kBootloaderSettleMs = 5000;       // after command 99, before the first look
constexpr int kBootloaderPollMs = 5000;         // between looks for the boot loader
constexpr int kBootloaderSearchLimitMs = 30000; // after this the search is reported as late

// A device connected in operating mode is told to start its boot loader
// (command 99); after kBootloaderSettleMs, with the event loop running, the
// boot loader is looked for once. Without an operating-mode connection
// nothing is sent and nothing waited for. True when the boot loader is open.
bool enterUpdateMode(DeviceLink &link);

// Tells the boot loader to start the application, then lets go of the device
// and the HID library.
void startNewFirmware(DeviceLink &link);

#pragma once

#include "eventlog.h"
#include "snapshot.h"

constexpr int kRecentInputSeconds = 10;

class DeviceLink;
struct DeviceData;

// Taking a diagnosis snapshot from the wheel base. Shared by the window,
// quorvane-cli and the tests.

// What the device link holds now, without talking to the device: the
// window's status loop keeps it fresh. The profile list as loaded so far;
// the link's figures and the last 10 s of reports once it has read them for
// that long.
DiagnosisSnapshot snapshotFromDeviceLink(const DeviceLink &link, const DeviceData &data,
                                         const FirmwareVersion &includedFirmware);

// Asks the status and reads every profile, the hardware and the analog
// blocks, then takes the snapshot. False when the device was lost on the way;
// one that does not answer its first request is a snapshot of that.
// Replaces the data's copies, so not for the window, whose copies may hold
// edits that are not sent yet.
bool readDeviceSnapshot(DeviceLink &link, DeviceData &data, const FirmwareVersion &includedFirmware,
                        DiagnosisSnapshot &snapshot);

// Downloads the event log into the snapshot (112 pages, 20 ms apart), then
// lets the device log again. False, with the snapshot unchanged, when the
// device stopped answering.
bool downloadEventLogInto(DeviceLink &link, DiagnosisSnapshot &snapshot,
                          const EventLogProgress &progress = nullptr);

// The firmware version in the VERSION file shipped beside the tool; 0.0.0
// when there is none.
FirmwareVersion shippedFirmwareVersion();

/*
 * Builds a DiagnosisSnapshot from a DeviceLink and its DeviceData. snapshotFromDeviceLink only
 * copies what these already hold. readDeviceSnapshot first refreshes the status, profiles,
 * hardware and analog blocks over the link, then calls it. downloadEventLogInto adds the event
 * ring as a separate step, and shippedFirmwareVersion supplies the version callers pass as
 * includedFirmware.
 */
#include "devicesnapshot.h"

#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profiletransfer.h"
#include "recording.h"
#include "status.h"
#include "toolpaths.h"
#include "toolversion.h"

namespace {
QString usbString(const DeviceLink &link, HidPort::UsbString which)
{
    return QString::fromStdString(link.openDeviceUsbString(which));
}
} // namespace

DiagnosisSnapshot snapshotFromDeviceLink(const DeviceLink &link, const DeviceData &data,
                                         const FirmwareVersion &includedFirmware)
{
    DiagnosisSnapshot snapshot;
    snapshot.connected = link.connected;
    // Set only while disconnected, so exactly one of the not-connected and not-answering findings
    // applies when the link is down.
    snapshot.notAnswering = !link.connected && link.lastOpenFailure() == OpenFailure::NotAnswering;
    snapshot.statusReceived = link.statusReceived;
    snapshot.status = link.deviceStatus;
    snapshot.hardware = data.lastReceivedHardwareSettings;
    snapshot.analog = data.analogSettings;
    for (const auto &record : data.profileList)
        snapshot.profiles.push_back(*record);
    const InputReportRing &reports = link.inputReports;
    const qint64 recentUs = kRecentInputSeconds * 1000000LL;
    const LinkHealth health = measureLinkHealth(link);
    // Link figures and the CSV are taken only once the ring's oldest and newest reports are at
    // least 10 s (10,000,000 us) apart. Before that, snapshot.link stays empty and the usb-stalls
    // rule stays silent.
    if (health.streaming && reports.at(reports.end() - 1).timeUs - reports.at(reports.begin()).timeUs >= recentUs) {
        snapshot.link = health;
        snapshot.recentInputCsv =
            recordingCsv(recordingOf(link, data, reports.lastLookUs() - recentUs + 1));
    }
    // Copied field by field because ToolVersion is a ToolVersionNumbers, not a FirmwareVersion.
    snapshot.toolVersion = {ToolVersion.major, ToolVersion.minor, ToolVersion.build};
    snapshot.includedFirmware = includedFirmware;

    DeviceIdentity &identity = snapshot.identity;
    identity.ids = link.ids();
    identity.manufacturer = usbString(link, HidPort::UsbString::Manufacturer);
    identity.product = usbString(link, HidPort::UsbString::Product);
    identity.serial = usbString(link, HidPort::UsbString::Serial);
    identity.hidLibraryVersion = QString::fromStdString(link.hidPort().libraryVersion());
    return snapshot;
}

bool readDeviceSnapshot(DeviceLink &link, DeviceData &data, const FirmwareVersion &includedFirmware,
                        DiagnosisSnapshot &snapshot)
{
    // A silent first status request still gives a snapshot and true; false is kept for losses
    // after the device answered.
    if (!askQuorvaneStatusNew(link)) {
        // Just opened, and silent: that is the finding, not a lost device.
        link.markNotAnswering();
        snapshot = snapshotFromDeviceLink(link, data, includedFirmware);
        return true;
    }
    // A count past the limit is itself a finding; the profiles are then left out.
    if (link.deviceStatus.profileCount <= kMaxProfileCount &&
        !readAllProfiles(link, data.profileList))
        return false;
    // A block of a motor that is not set up yet is kept as the last received one.
    getHardwareData(link, data);
    // The hardware read's result goes unchecked, so a loss there is caught through link.connected
    // before the analog read.
    if (!link.connected || !getAnalogData(link, data.analogSettings))
        return false;
    snapshot = snapshotFromDeviceLink(link, data, includedFirmware);
    return true;
}

bool downloadEventLogInto(DeviceLink &link, DiagnosisSnapshot &snapshot,
                          const EventLogProgress &progress)
{
    EventRing ring;
    // On failure it returns at once, leaving the snapshot untouched and sending no resume command.
    if (!downloadEventLog(link, ring, progress))
        return false;
    // The device pauses its logging for the download.
    sendCommand(link, Command::ResumeEventLogging);
    snapshot.eventLog = ring;
    return true;
}

FirmwareVersion shippedFirmwareVersion()
{
    const QString path = findShippedFile(QStringLiteral("VERSION"));
    // No shipped VERSION file gives 0.0.0, which firmwareOlderThanIncluded treats as nothing to
    // compare with.
    return path.isEmpty() ? FirmwareVersion() : readIncludedFirmwareVersion(path);
}

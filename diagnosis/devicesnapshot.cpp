#include "devicesnapshot.h"

#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profiletransfer.h"
#include "status.h"
#include "toolpaths.h"
#include "toolversion.h"

namespace {
QString usbString(HidPort::UsbString which)
{
    return QString::fromStdString(openDeviceUsbString(which));
}
} // namespace

DiagnosisSnapshot snapshotFromDeviceLink(const FirmwareVersion &includedFirmware)
{
    DiagnosisSnapshot snapshot;
    snapshot.connected = connected;
    snapshot.notAnswering = !connected && lastOpenFailure() == OpenFailure::NotAnswering;
    snapshot.statusReceived = statusReceived;
    snapshot.status = deviceStatus;
    snapshot.hardware = lastReceivedHardwareSettings;
    snapshot.analog = analogSettings;
    for (const auto &record : profileList)
        snapshot.profiles.push_back(*record);
    snapshot.toolVersion = {ToolVersion.major, ToolVersion.minor, ToolVersion.build};
    snapshot.includedFirmware = includedFirmware;

    DeviceIdentity &identity = snapshot.identity;
    identity.ids = deviceIds();
    identity.manufacturer = usbString(HidPort::UsbString::Manufacturer);
    identity.product = usbString(HidPort::UsbString::Product);
    identity.serial = usbString(HidPort::UsbString::Serial);
    identity.hidLibraryVersion = QString::fromStdString(hidPort().libraryVersion());
    return snapshot;
}

bool readDeviceSnapshot(const FirmwareVersion &includedFirmware, DiagnosisSnapshot &snapshot)
{
    if (!askQuorvaneStatusNew()) {
        // Just opened, and silent: that is the finding, not a lost device.
        markNotAnswering();
        snapshot = snapshotFromDeviceLink(includedFirmware);
        return true;
    }
    // A count past the limit is itself a finding; the profiles are then left out.
    if (deviceStatus.profileCount <= kMaxProfileCount && !readAllProfiles())
        return false;
    // A block of a motor that is not set up yet is kept as the last received one.
    getHardwareData();
    if (!connected || !getAnalogData())
        return false;
    snapshot = snapshotFromDeviceLink(includedFirmware);
    return true;
}

bool downloadEventLogInto(DiagnosisSnapshot &snapshot, const EventLogProgress &progress)
{
    EventRing ring;
    if (!downloadEventLog(ring, progress))
        return false;
    // The device pauses its logging for the download.
    sendCommand(Command::ResumeEventLogging);
    snapshot.eventLog = ring;
    return true;
}

FirmwareVersion shippedFirmwareVersion()
{
    const QString path = findShippedFile(QStringLiteral("VERSION"));
    return path.isEmpty() ? FirmwareVersion() : readIncludedFirmwareVersion(path);
}

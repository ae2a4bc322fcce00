/*
 * Sends the working copies to the device along one guarded path. It waits for the full profile
 * list, then checks the active profile's end stops against the current wheel angle. After that it
 * waits for operational mode and a closed motor wizard before writing. Only the sending path
 * clears settingsChanged; held and unsafe returns leave it as it was.
 */
#include "settingsmodel.h"

#include "applysafety.h"
#include "blocktransfer.h"
#include "devicesession.h"
#include "profilefields.h"
#include "profiletransfer.h"
#include "sessionlogging.h"

SettingsModel::SettingsModel(DeviceSession &deviceSession, QObject *parent)
    : QObject(parent), session(deviceSession)
{
}

SettingsModel::PendingEdits SettingsModel::sendPendingEdits()
{
    DeviceLink &link = session.link;
    DeviceData &data = session.data;
    // Nothing may be sent before every profile is known: the list is sent whole.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    // A missing active record, or fewer read profiles than the device reports, means the list is
    // incomplete. For example, profileCount 3 with 2 profiles read is held.
    if (!active || link.deviceStatus.profileCount > data.profileList.size())
        return PendingEdits::Held;

    // The check and its signal come before the mode and wizard tests, so an unsafe angle is
    // reported even when the send would be held anyway.
    const double angle = wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition);
    unsafeToApply = wouldCauseImmediateTorque(angle, active->steeringrange, active->bumbstoprange,
                                              data.hardwareSettings.bumpstopRampRange);
    qCDebug(lcSession) << "range" << active->steeringrange << "currentangle" << angle
                       << (unsafeToApply ? "unsafe!" : "safe");
    emit safetyChecked(unsafeToApply);
    if (unsafeToApply)
        return PendingEdits::Unsafe;

    if (link.deviceStatus.operatingMode != kOperationalMode)
        return PendingEdits::Held;
    if (session.motorWizard) {
        qCDebug(lcSession) << "changed settings but disallowed";
        return PendingEdits::Held;
    }
    // The flag is cleared before the writes. The hardware block goes first, then each profile,
    // with its list index used as the profile number.
    settingsChanged = false;
    setHardwareData(link, data.hardwareSettings);
    for (size_t index = 0; index < data.profileList.size(); ++index)
        setProfileData(link, uint16_t(index), *data.profileList[index]);
    qCDebug(lcSession) << "sent the edited hardware settings and" << data.profileList.size()
                       << "profiles";
    return PendingEdits::Sent;
}

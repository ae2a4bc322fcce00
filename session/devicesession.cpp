/*
 * Runs each piece of the status loop against the DeviceLink and keeps DeviceData's profile list in
 * step with it, reporting what changed through signals. Losing the device in requestStatus,
 * reloadIfAsked or readWheelInput emits connectionChanged(false). A failed reconnect only returns
 * false. reconnect emits connected, status and profiles only after the status, every profile and
 * analog mode are all set up.
 */
#include "devicesession.h"

#include "blocktransfer.h"
#include "commands.h"
#include "motorsetup.h"
#include "profiletransfer.h"
#include "sessionlogging.h"
#include "status.h"

DeviceSession::DeviceSession(HidPort &port, Clock &clock, const DeviceIds &ids, QObject *parent)
    : QObject(parent), link(port, clock, ids)
{
}

bool DeviceSession::requestStatus()
{
    // The connected flag comes straight from the status answer, so a single unanswered request
    // drops the connection.
    link.connected = askQuorvaneStatusNew(link);
    if (link.connected)
        emit statusChanged();
    else
        emit connectionChanged(false);
    return link.connected;
}

bool DeviceSession::reconnect()
{
    // The list is cleared first, so a failed attempt leaves no stale profiles. reloadAllRequested
    // is set here and reconnect itself does not clear it, so the next reloadIfAsked reads
    // profiles, hardware and analog again.
    data.profileList.clear();
    link.reloadAllRequested = true;
    if (link.openDevice()) {
        // A device that opens but does not answer (hung firmware, a hub
        // browning out) is as good as gone.
        if (askQuorvaneStatusNew(link) && readAllProfiles(link, data.profileList)) {
            setCalibratedAnalogMode(link);
            // The Cancel is sent only while no wizard is open. The pending flag stays set when the
            // send fails, so a later reconnect tries again.
            if (motorWizardAbortPending && !motorWizard && abortMotorWizard(link))
                motorWizardAbortPending = false;
            emit connectionChanged(true);
            emit statusChanged();
            emit profilesChanged();
            return true;
        }
        data.profileList.clear();
        link.connected = false;
        link.markNotAnswering();
    }
    return false;
}

DeviceSession::Reload DeviceSession::reloadIfAsked()
{
    if (!link.reloadAllRequested || !link.connected)
        return Reload::NotAsked;
    qCInfo(lcSession) << "more profile updates required";
    if (!readAllProfiles(link, data.profileList)) {
        link.connected = false;
        data.profileList.clear();
        emit connectionChanged(false);
        return Reload::Failed;
    }
    // The analog block is read only when the hardware read succeeds. Either failure is only
    // logged, and the flag is still cleared and both signals still fire.
    if (!getHardwareData(link, data))
        qCInfo(lcSession) << "couldn't get hardware data";
    else if (!getAnalogData(link, data.analogSettings))
        qCInfo(lcSession) << "analog data read error.";
    link.reloadAllRequested = false;
    emit profilesChanged();
    emit hardwareChanged();
    return Reload::Done;
}

bool DeviceSession::readWheelInput()
{
    // Frames are read only in operational mode and never while the flash is busy. Otherwise the
    // result is false and no signal is sent.
    if (!link.connected || link.flashBusy() || link.deviceStatus.operatingMode != kOperationalMode)
        return false;
    if (!link.readWheelInput()) {
        // The read lost the device: said now, not at the next status pass,
        // which finds it gone already.
        emit connectionChanged(false);
        return false;
    }
    emit wheelInput(link.wheelInput);
    return true;
}

#pragma once

#include <QObject>

class DeviceSession;

// The edits a person makes to the working copies in the session's data (the
// profiles and the hardware block), and the one way they reach the device,
// which auto-apply and Save share.
class SettingsModel : public QObject
{
    Q_OBJECT

public:
    explicit SettingsModel(DeviceSession &session, QObject *parent = nullptr);

    bool settingsChanged = false; // an edit waits to be sent
    // The wheel stands where the edited end stops would push it at once.
    bool unsafeToApply = false;

    // What became of the edits waiting for the device.
    enum class PendingEdits
    {
        Sent,
        Held,  // not yet: the device is not operational, not all profiles are read, ...
        Unsafe // the wheel stands where the edited end stops would push it at once
    };
    // Sends the edits whole, the hardware block and every profile, or keeps
    // them pending: they are never dropped with the flag.
    PendingEdits sendPendingEdits();

signals:
    // Each time the edits were checked against where the wheel stands, before
    // anything is sent.
    void safetyChecked(bool unsafe);

private:
    DeviceSession &session;
};

#pragma once

#include "devicedata.h"
#include "devicelink.h"

#include <QObject>
#include <QPointer>

// One wheel base as the tool knows it: the connection and the tool's copies
// of what the device stores. Created by the program's entry point and passed
// by reference to whatever talks to the device.
//
// It runs the device side of the status loop, piece by piece, so the window
// keeps its own order of work around them, and says what changed.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    DeviceSession(HidPort &port, Clock &clock, const DeviceIds &ids = DeviceIds(),
                  QObject *parent = nullptr);

    DeviceLink link;
    DeviceData data;

    // The motor wizard while it is open: it has the device, so edits wait and
    // a Cancel is not sent behind its back.
    QPointer<QObject> motorWizard;
    // A Cancel of the motor wizard the wheel base did not hear (it was away):
    // sent once it is back.
    bool motorWizardAbortPending = false;

    // The status request of a pass. False when it went unanswered; the
    // connection is dropped then.
    bool requestStatus();

    // A pass without a connection: forgets the profiles, opens the device,
    // asks its status and reads every profile, then sets calibrated analog
    // mode and sends a pending motor wizard Cancel. A device that opens but
    // does not answer is marked as not answering. True when connected again.
    bool reconnect();

    enum class Reload
    {
        NotAsked,
        Done,
        Failed // a profile read failed: the list is gone with the connection
    };
    // Every profile, then the hardware and analog blocks, when a reload was
    // asked for (reloadAllRequested). A block the device refuses is logged and
    // the reload still counts as done.
    Reload reloadIfAsked();

    // One frame of the wheel while the device streams it (connected,
    // operational, not busy with its flash): the newest joystick report.
    bool readWheelInput();

signals:
    void connectionChanged(bool connected);
    void statusChanged();
    void profilesChanged();
    void hardwareChanged(); // the hardware or the analog block
    void wheelInput(const WheelInputReport &input);
};

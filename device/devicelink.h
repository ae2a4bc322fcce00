#pragma once

#include "clock.h"
#include "deviceids.h"
#include "hidport.h"
#include "inputreports.h"
#include "protocol.h"
#include "wirerecords.h"

#include <QObject>
#include <string>

// Why the wheel base could not be reached: nothing with the ids is listed,
// the device is listed but this user may not open it (on Linux: no udev rule
// for it), or it opened but does not answer (hung firmware, a hub browning out).
enum class OpenFailure
{
    None,
    NotFound,
    NoAccess,
    NotAnswering
};

// The one connection to the wheel base: what the device last said and the
// transport primitives every request is built from. The protocol's requests
// (status.h, commands.h, ...) are free functions over it. GUI thread only.
class DeviceLink : public QObject
{
    Q_OBJECT

public:
    DeviceLink(HidPort &port, Clock &clock, const DeviceIds &ids = DeviceIds(),
               QObject *parent = nullptr);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    bool connected = false;            // open in operating mode and no transfer has failed since
    bool reloadAllRequested = true;    // read every profile and the settings again
    DeviceStatus deviceStatus;         // the last status reply
    bool statusReceived = false;       // deviceStatus holds a reply, not only the defaults
    BootloaderStatus bootloaderStatus; // the last boot loader status reply
    WheelInputReport wheelInput;       // the last joystick report
    // Counts the joystick reports taken: a change means wheelInput is a newer one.
    unsigned wheelInputSerial = 0;
    ReplyReport replyBuffer = {}; // the reply the last readReply took
    // Save requests made so far, so a dialog can tell whether one was made while it was open.
    unsigned flashSavesSent = 0;
    // Every joystick report read, in the wheel frame and while waiting for a
    // reply alike, with its time; the round trip of every reply; the effects
    // of every status reply.
    InputReportRing inputReports{kInputQueueDepth};
    RoundTripTimes roundTrips;
    EffectsHistory effectsHistory;

    // The device is writing or reading its flash. Each save or reload sets it
    // again (whoever pauses for it starts the pause over); the end of the
    // pause clears it.
    bool flashBusy() const { return busyWithFlash; }
    void setFlashBusy(bool busy);

    HidPort &hidPort() const { return *port; }
    Clock &clock() const { return *linkClock; }
    const DeviceIds &ids() const { return deviceIds; }
    void setIds(const DeviceIds &ids) { deviceIds = ids; }

    bool openDevice();
    bool openDeviceUpdateMode();
    OpenFailure lastOpenFailure() const { return openFailure; }
    // The device opened but its requests went unanswered; the next open clears it.
    void markNotAnswering() { openFailure = OpenFailure::NotAnswering; }
    void closeDevice();
    bool deviceHandleOpen() const { return handle != nullptr; }
    // One of the open device's USB strings; empty when none is open or it has none.
    std::string openDeviceUsbString(HidPort::UsbString which) const;

    bool writeReport(const OutputReport &report);
    bool readReply(const char *requestName);
    bool readBootloaderReply(const char *requestName);
    bool readWheelInput();
    void dropConnection();

    // Empties the handle's input queue before a request that awaits a reply, so a
    // late reply or a backlog of joystick reports cannot stand in for the answer
    // or crowd it out of the queue.
    void discardWaitingReports();

    // Sends an operating-mode request and waits for its reply, which must carry
    // the expected reply code. Any failure drops the connection. The reply is
    // left in replyBuffer.
    bool requestWithReply(const OutputReport &request, const char *requestName, uint8_t replyCode);

signals:
    void flashBusyChanged(bool busy);

private:
    bool openWithProductId(uint16_t productId);
    bool readReplyWithMarker(uint8_t marker, const char *requestName);
    bool failWheelRead(const char *line);
    // Keeps a report just read when it is a joystick report.
    void keepIfJoystick(const uint8_t *report);

    HidPort *port;
    Clock *linkClock;
    DeviceIds deviceIds;
    HidDeviceHandle *handle = nullptr;
    OpenFailure openFailure = OpenFailure::None;
    bool busyWithFlash = false;
    qint64 lastWriteUs = -1;
};

// A zeroed report with the report id and command code set.
OutputReport makeReport(uint8_t reportId, uint8_t code);
void putU16(OutputReport &report, size_t at, uint16_t value);

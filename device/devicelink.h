#pragma once

#include "clock.h"
#include "deviceids.h"
#include "hidport.h"
#include "protocol.h"
#include "wirerecords.h"

class QTimer;

// The one connection to the wheel base: process-wide state and the
// transport primitives every request is built from. GUI thread only.

extern bool connected;          // open in operating mode and no transfer has failed since
extern bool flashBusy;          // the device is writing or reading its flash
extern bool reloadAllRequested; // read every profile and the settings again

extern DeviceStatus deviceStatus;         // the last status reply
extern bool statusReceived;               // deviceStatus holds a reply, not only the defaults
extern BootloaderStatus bootloaderStatus; // the last boot loader status reply
extern WheelInputReport wheelInput;       // the last joystick report
extern ReplyReport replyBuffer;           // the reply the last readReply took
// Counts the joystick reports taken: a change means wheelInput is a newer one.
extern unsigned wheelInputSerial;

// Started with kFlashDelayMs by the save and reload commands; owned by the window.
extern QTimer *flashDelayTimer;

// Seams, installed once at start-up (tests swap them).
void setHidPort(HidPort *port);
HidPort &hidPort();
void setDeviceClock(Clock *clock);
Clock &deviceClock();
void setDeviceIds(const DeviceIds &ids);
const DeviceIds &deviceIds();

bool openDevice();
bool openDeviceUpdateMode();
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
OpenFailure lastOpenFailure();
// The device opened but its requests went unanswered; the next open clears it.
void markNotAnswering();
void closeDevice();
bool deviceHandleOpen();
// One of the open device's USB strings; empty when none is open or it has none.
std::string openDeviceUsbString(HidPort::UsbString which);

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

// A zeroed report with the report id and command code set.
OutputReport makeReport(uint8_t reportId, uint8_t code);
void putU16(OutputReport &report, size_t at, uint16_t value);

// Back to the state of a fresh process (tests).
void resetDeviceLink();

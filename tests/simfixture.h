#pragma once

#include "devicesession.h"
#include "simhidport.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <QStringList>
#include <QtGlobal>

// A virtual wheel base on a virtual clock, and a device session of its own
// on them.
struct SimulatedDevice
{
    VirtualClock clock;
    VirtualWheelBase wheelBase{clock};
    SimHidPort port{wheelBase, &clock};
    DeviceSession session{port, clock};
    DeviceLink &link = session.link;
    DeviceData &data = session.data;

    SimulatedDevice() = default;
    SimulatedDevice(const SimulatedDevice &) = delete;
    SimulatedDevice &operator=(const SimulatedDevice &) = delete;

    // Opens the device and clears what the open itself recorded.
    bool openAndClear()
    {
        const bool opened = link.openDevice();
        port.clearCalls();
        wheelBase.clearReceivedReports();
        return opened;
    }
};

// Collects every log message for the lifetime of the object.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return messages; }
    int count(const QString &line) const { return int(messages.count(line)); }
    bool contains(const QString &text) const;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
    QStringList messages;
    QtMessageHandler previous;
    static LogCapture *active;
};

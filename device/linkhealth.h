#pragma once

#include "inputreports.h"

#include <QtGlobal>

class DeviceLink;

// How well the joystick reports and the replies come over USB, over the last
// minute: what the Live view shows, quorvane-cli link prints and the
// diagnosis judges.
struct LinkHealth
{
    static constexpr qint64 kWindowUs = 60 * 1000000LL;
    static constexpr qint64 kStallUs = 10000;

    bool streaming = false;   // the link took reports in the last two seconds
    double reportRateHz = 0;  // over the last second the link looked at the queue
    int gaps = 0;             // reports missing for over 2 ms, a reconnect's not counted
    qint64 longestGapUs = 0;
    int queueOverflows = 0;   // of the gaps, those the tool made by reading too late
    int stalls = 0;           // gaps over 10 ms that the tool did not make
    int roundTrips = 0;       // replies in the window
    qint64 roundTripMedianUs = 0;
    qint64 roundTripP99Us = 0;
    bool busErrorCounterKnown = false;
    uint32_t busErrorCounter = 0; // of the bus between controller and drive, from the status
};

// The figures at `nowUs` on the link's clock.
LinkHealth measureLinkHealth(const InputReportRing &reports, const RoundTripTimes &roundTrips,
                             qint64 nowUs);
// The same for the link now, with the bus error counter of its last status.
LinkHealth measureLinkHealth(const DeviceLink &link);

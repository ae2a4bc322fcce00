#pragma once

#include "clock.h"

// Protocol time for tests: it moves only when someone sleeps or when the
// virtual wheel base's port reports an idle poll, so a 500 ms time-out costs
// microseconds and lands on the same millisecond every run.
class VirtualClock : public Clock
{
public:
    qint64 nowMs() override { return now; }
    void sleepMs(int ms) override { advance(ms); }
    void sleepProcessingEvents(int ms, EventPolicy policy = AllEvents) override;

    void advance(qint64 ms)
    {
        if (ms > 0)
            now += ms;
    }

private:
    qint64 now = 0;
};

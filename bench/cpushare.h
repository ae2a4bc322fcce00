#pragma once

#include <QElapsedTimer>
#include <ctime>

// The process's CPU time since this was made, as a share of one core over
// the wall time since then: every thread, to the nanosecond.
class CpuShare
{
public:
    CpuShare() { wall.start(); }

    double percent() const
    {
        return 100.0 * (processCpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9);
    }
    double wallSeconds() const { return double(wall.nsecsElapsed()) / 1e9; }

private:
    static double processCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
};

#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Every wait and stopwatch of the device link goes through a Clock, so tests
// can run protocol time virtually and exactly.
class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic milliseconds since an arbitrary start.
    virtual qint64 nowMs() = 0;
    // The same clock in microseconds, for timing reports a millisecond apart.
    virtual qint64 nowUs() { return nowMs() * 1000; }
    // Blocks the calling thread.
    virtual void sleepMs(int ms) = 0;
    enum EventPolicy
    {
        AllEvents,
        WithoutUserInput
    };
    // Waits while letting the Qt event loop run, so the window keeps painting.
    virtual void sleepProcessingEvents(int ms, EventPolicy policy = AllEvents) = 0;
};

// The wall clock of the machine.
class SteadyClock : public Clock
{
public:
    SteadyClock();
    qint64 nowMs() override;
    qint64 nowUs() override;
    void sleepMs(int ms) override;
    void sleepProcessingEvents(int ms, EventPolicy policy = AllEvents) override;

private:
    QElapsedTimer timer;
};

// A millisecond stopwatch on a Clock.
class Stopwatch
{
public:
    explicit Stopwatch(Clock &source) : clock(source), start(source.nowMs()) {}
    qint64 elapsedMs() const { return clock.nowMs() - start; }

private:
    Clock &clock;
    qint64 start;
};

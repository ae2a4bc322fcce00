#include "clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

SteadyClock::SteadyClock()
{
    timer.start();
}

qint64 SteadyClock::nowMs()
{
    return timer.elapsed();
}

qint64 SteadyClock::nowUs()
{
    return timer.nsecsElapsed() / 1000;
}

void SteadyClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

// The thread sleeps in the event loop until an event comes or the time is up,
// instead of waking every few milliseconds to look: the window's reconnect
// pause runs once a second for as long as no device is there.
void SteadyClock::sleepProcessingEvents(int ms, EventPolicy policy)
{
    const auto flags =
        policy == WithoutUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    if (!QCoreApplication::instance()) {
        sleepMs(ms);
        return;
    }
    const qint64 end = nowMs() + ms;
    for (qint64 left = ms; left > 0; left = end - nowMs()) {
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // An application on its way out runs no more loops.
        if (loop.exec(flags) < 0) {
            sleepMs(int(end - nowMs()));
            return;
        }
    }
}

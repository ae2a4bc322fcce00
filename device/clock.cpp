#include "clock.h"

#include <QCoreApplication>
#include <QThread>

SteadyClock::SteadyClock()
{
    timer.start();
}

qint64 SteadyClock::nowMs()
{
    return timer.elapsed();
}

void SteadyClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SteadyClock::sleepProcessingEvents(int ms, EventPolicy policy)
{
    const auto flags = policy == WithoutUserInput ? QEventLoop::ExcludeUserInputEvents
                                                  : QEventLoop::AllEvents;
    const qint64 end = nowMs() + ms;
    for (;;) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(flags, 10);
        const qint64 left = end - nowMs();
        if (left <= 0)
            break;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
    }
}

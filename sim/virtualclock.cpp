/*
 * Moves virtual time forward by the whole sleep at once, then lets Qt handle queued events if an
 * application object exists.
 */
#include "virtualclock.h"

#include <QCoreApplication>

void VirtualClock::sleepProcessingEvents(int ms, EventPolicy policy)
{
    advance(ms);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(policy == WithoutUserInput
                                            ? QEventLoop::ExcludeUserInputEvents
                                            : QEventLoop::AllEvents);
}

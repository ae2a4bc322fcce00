#include "virtualclock.h"

#include <QCoreApplication>

void VirtualClock::sleepProcessingEvents(int ms)
{
    advance(ms);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

#include "devicesession.h"

DeviceSession::DeviceSession(HidPort &port, Clock &clock, const DeviceIds &ids, QObject *parent)
    : QObject(parent), link(port, clock, ids)
{
}

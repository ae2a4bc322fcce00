/*
 * Answers the game watcher's questions from the device link's last status and the device data's
 * profile list, and passes each in-range profile choice on to the function given at construction.
 */
#include "deviceprofileselector.h"

#include "devicedata.h"
#include "devicelink.h"
#include "profilefields.h"

bool DeviceProfileSelector::ready()
{
    return link && link->connected && !link->flashBusy() &&
           link->deviceStatus.operatingMode == kOperationalMode && !data->profileList.empty() &&
           !(holdOff && holdOff());
}

QStringList DeviceProfileSelector::profileNames()
{
    QStringList names;
    if (!data)
        return names;
    for (const auto &record : data->profileList)
        names << profileName(*record);
    return names;
}

int DeviceProfileSelector::activeProfile()
{
    return link ? link->deviceStatus.activeProfile : 0;
}

void DeviceProfileSelector::selectProfile(int index)
{
    // Out-of-range numbers stop here, so the function given only ever sees a valid index.
    if (data && index >= 0 && index < int(data->profileList.size()))
        select(index);
}

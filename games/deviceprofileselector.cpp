#include "deviceprofileselector.h"

#include "devicedata.h"
#include "devicelink.h"
#include "profilefields.h"

bool DeviceProfileSelector::ready()
{
    return connected && !flashBusy && deviceStatus.operatingMode == kOperationalMode &&
           !profileList.empty() && !(holdOff && holdOff());
}

QStringList DeviceProfileSelector::profileNames()
{
    QStringList names;
    for (const auto &record : profileList)
        names << profileName(*record);
    return names;
}

int DeviceProfileSelector::activeProfile()
{
    return deviceStatus.activeProfile;
}

void DeviceProfileSelector::selectProfile(int index)
{
    if (index >= 0 && index < int(profileList.size()))
        select(index);
}

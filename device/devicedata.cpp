#include "devicedata.h"

#include "devicelink.h"

ProfileList profileList;
HardwareSettings hardwareSettings;
HardwareSettings lastReceivedHardwareSettings;
AnalogSettings analogSettings;

ProfileRecord *activeProfileRecord()
{
    const size_t index = deviceStatus.activeProfile;
    return index < profileList.size() ? profileList[index].get() : nullptr;
}

void resetDeviceData()
{
    profileList.clear();
    hardwareSettings = HardwareSettings();
    lastReceivedHardwareSettings = HardwareSettings();
    analogSettings = AnalogSettings();
}

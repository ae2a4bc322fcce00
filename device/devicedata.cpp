/*
 * Looks up the active profile's record by the status's index, bounds-checked.
 */
#include "devicedata.h"

ProfileRecord *DeviceData::activeProfileRecord(const DeviceStatus &status) const
{
    const size_t index = status.activeProfile;
    return index < profileList.size() ? profileList[index].get() : nullptr;
}

#pragma once

#include "gamewatcher.h"

#include <functional>

class DeviceLink;
struct DeviceData;

// The watcher's view of the device through the link's state and the data:
// the last status and the profile list, kept fresh by whoever owns them (the
// window's status loop, the watch command's loop). The choice itself goes
// through the function given, the one a person's choice goes through.
class DeviceProfileSelector : public ProfileSelector
{
public:
    explicit DeviceProfileSelector(std::function<void(int index)> selectProfile)
        : select(std::move(selectProfile))
    {
    }

    // The device it looks at; never ready before it has one.
    void setDevice(const DeviceLink &deviceLink, const DeviceData &deviceData)
    {
        link = &deviceLink;
        data = &deviceData;
    }

    // A further condition of the owner's: the window holds off while a
    // dialog or a long sequence has the device.
    void setHoldOff(std::function<bool()> holdingOff) { holdOff = std::move(holdingOff); }

    bool ready() override;
    QStringList profileNames() override;
    int activeProfile() override;
    void selectProfile(int index) override;

private:
    const DeviceLink *link = nullptr;
    const DeviceData *data = nullptr;
    std::function<void(int)> select;
    std::function<bool()> holdOff;
};

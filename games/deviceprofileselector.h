#pragma once

#include "gamewatcher.h"

#include <functional>

// The watcher's view of the device through the device link's state: the
// last status and the profile list, kept fresh by whoever owns the link (the
// window's status loop, the watch command's loop). The choice itself goes
// through the function given, the one a person's choice goes through.
class DeviceProfileSelector : public ProfileSelector
{
public:
    explicit DeviceProfileSelector(std::function<void(int index)> select)
        : select(std::move(select))
    {
    }

    // A further condition of the owner's: the window holds off while a
    // dialog or a long sequence has the device.
    void setHoldOff(std::function<bool()> holdingOff) { holdOff = std::move(holdingOff); }

    bool ready() override;
    QStringList profileNames() override;
    int activeProfile() override;
    void selectProfile(int index) override;

private:
    std::function<void(int)> select;
    std::function<bool()> holdOff;
};

// Filling the setting controls from the tool's copy of the device settings.
// Every control is set with its signals blocked: only a person's edit may
// count as a change.

#include "actionscolumn.h"
#include "devicedata.h"
#include "devicelink.h"
#include "hardwarepanel.h"
#include "mw.h"
#include "profilebar.h"
#include "profileeditor.h"
#include "quietwidgets.h"

void MW::updateAllConfigValues(bool force_all_values)
{
    hardwarePanel->showSettings(data.hardwareSettings);

    // Profile 0 is the read-only safe profile; no record, nothing to edit.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    const bool editable = link.deviceStatus.activeProfile != 0 && active;
    profileBar->showSafeProfileLock(link.deviceStatus.activeProfile == 0);
    if (!force_all_values) {
        setProfileControlsEnabled(editable);
        return;
    }

    actionsColumn->showVerbosity(link.deviceStatus.eventLogVerbosity);
    profileBar->showActiveProfile(active);
    profileEditor->showProfile(link.deviceStatus.activeProfile, active);

    // After the filter codes: Q and attenuation follow the centre frequency.
    setProfileControlsEnabled(editable);
    profileBar->showProfiles();
    profileEditor->showStrengthFigures();
}

void MW::setProfileControlsEnabled(bool enabled)
{
    profileBar->setNameEditable(enabled);
    profileEditor->setControlsEnabled(enabled);
}

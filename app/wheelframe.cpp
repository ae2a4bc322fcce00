// The wheel frame: the device's newest reports read every 40 ms and handed
// to the overview.

#include "actionscolumn.h"
#include "mw.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "wheelview.h"

// A report that came is painted through the session's wheelInput.
void MW::wheelUpdate()
{
    if (actionsColumn->kelvaConfigMode())
        return;
    session.readWheelInput();
}

// Every report read is handled, seen or not; only the display waits for
// somebody to look at it.
void MW::wheelUIUpdate()
{
    if (link.deviceStatus.profileCount > data.profileList.size())
        return; // the profiles are not all loaded yet

    if (const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus))
        profileEditor->closeSteeringWarningNearCentre(
            wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition));
    wheelView->reportCame();
}

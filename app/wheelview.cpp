// The live wheel, analog inputs and buttons on the overview.

#include "actionscolumn.h"
#include "mw.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "ui_mw.h"
#include "wheeldisplay.h"

#include <QDialog>

// A report that came is painted through the session's wheelInput.
void MW::wheelUpdate()
{
    if (!actionsColumn->kelvaConfigMode())
        session.readWheelInput();
}

void MW::wheelUIUpdate()
{
    if (link.deviceStatus.profileCount > data.profileList.size())
        return; // the profiles are not all loaded yet

    quiet::setText(ui->buttonsLabel, buttonMaskText(link.wheelInput.buttons));

    // Without a record at the active index there is no steering range to
    // turn the position into an angle.
    if (const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        const float angle = wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition);
        quiet::setText(ui->WheelDegreesLabel, wheelAngleText(angle));
        profileEditor->closeSteeringWarningNearCentre(angle);
        // The picture only changes with the angle; a wheel at rest costs nothing.
        if (!wheelPictureShown || angle != shownWheelAngle) {
            ui->wheelLabel->setPixmap(turnedWheel(wheelImage, angle));
            shownWheelAngle = angle;
            wheelPictureShown = true;
        }
    }

    QProgressBar *const bars[kAnalogAxisCount] = {
        ui->yProgressBar,      ui->zProgressBar,      ui->BrakeProgressBar, ui->ThrottleprogressBar,
        ui->ClutchprogressBar, ui->RudderprogressBar, ui->HatprogressBar};
    QLabel *const values[kAnalogAxisCount] = {ui->yLabel,        ui->zLabel,      ui->BrakeLabel,
                                              ui->Throttlelabel, ui->Clutchlabel, ui->Rudderlabel,
                                              ui->hatlabel};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        if (data.analogSettings.axes[axis].pin != 0) {
            quiet::setFormat(bars[axis], QStringLiteral("%p%"));
            quiet::setValue(bars[axis], link.wheelInput.axes[axis]);
            quiet::setText(values[axis], axisValueText(link.wheelInput.axes[axis]));
        } else {
            quiet::setText(values[axis], QStringLiteral("disabled"));
            quiet::setValue(bars[axis], 0);
        }
    }
}

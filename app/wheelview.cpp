// The live wheel, analog inputs and buttons on the overview.

#include "actionscolumn.h"
#include "mw.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "ui_mw.h"
#include "wheeldisplay.h"

#include <QDialog>
#include <QEvent>

namespace {
// Calls back when the overview comes into view: its tab is chosen, the
// window is shown, or it comes back from being minimised.
class ComesIntoView : public QObject
{
public:
    ComesIntoView(QWidget *overview, std::function<void()> inView)
        : QObject(overview), page(overview), shown(std::move(inView))
    {
        page->installEventFilter(this);
        page->window()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == page && event->type() == QEvent::Show) ||
            (watched == page->window() && event->type() == QEvent::WindowStateChange))
            shown();
        return false;
    }

private:
    QWidget *page;
    std::function<void()> shown;
};
} // namespace

// A report that came is painted through the session's wheelInput.
void MW::wheelUpdate()
{
    if (actionsColumn->kelvaConfigMode())
        return;
    session.readWheelInput();
    // A read that failed lost the device: Save goes with it at once.
    if (!link.connected)
        followSaveReminder();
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
    if (!wheelDisplaySeen()) {
        wheelDisplayMissed = true;
        return;
    }
    showWheelInput(true);
}

// Nobody sees the display in a hidden or minimised window or behind another
// tab. Qt does not tell a window covered by others from one in view.
bool MW::wheelDisplaySeen() const
{
    return ui->OverviewTab->isVisible() && !isMinimized();
}

void MW::watchWheelDisplay()
{
    // What came while nobody looked is shown as soon as somebody does; the
    // angle only while the wheel base is there to say it, else the status
    // pass's "???.?? °" stays.
    new ComesIntoView(ui->OverviewTab, [this] {
        if (wheelDisplayMissed && wheelDisplaySeen())
            showWheelInput(link.connected && !actionsColumn->kelvaConfigMode());
    });
}

void MW::showWheelInput(bool withAngleText)
{
    wheelDisplayMissed = false;
    const WheelInputReport &input = link.wheelInput;
    quiet::setText(ui->buttonsLabel, wheelTexts.buttons.text(input.buttons, buttonMaskText));

    // Without a record at the active index there is no steering range to
    // turn the position into an angle.
    if (const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        const float angle = wheelAngleDegrees(active->steeringrange, input.wheelPosition);
        if (withAngleText)
            quiet::setText(ui->WheelDegreesLabel, wheelTexts.angle.text(angle, wheelAngleText));
        ui->wheelLabel->showAngle(angle);
    }

    QProgressBar *const bars[kAnalogAxisCount] = {
        ui->yProgressBar,      ui->zProgressBar,      ui->BrakeProgressBar, ui->ThrottleprogressBar,
        ui->ClutchprogressBar, ui->RudderprogressBar, ui->HatprogressBar};
    QLabel *const values[kAnalogAxisCount] = {ui->yLabel,        ui->zLabel,      ui->BrakeLabel,
                                              ui->Throttlelabel, ui->Clutchlabel, ui->Rudderlabel,
                                              ui->hatlabel};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const uint16_t value = input.axes[axis];
        if (data.analogSettings.axes[axis].pin != 0) {
            quiet::setFormat(bars[axis], QStringLiteral("%p%"));
            quiet::setValue(bars[axis], value);
            quiet::setText(values[axis], wheelTexts.axes[size_t(axis)].text(value, axisValueText));
        } else {
            quiet::setText(values[axis], QStringLiteral("disabled"));
            quiet::setValue(bars[axis], 0);
        }
    }
}

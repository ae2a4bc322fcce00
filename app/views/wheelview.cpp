/*
 * Shows the session link's newest wheel input on the overview: the button mask, the wheel's angle
 * as text and as a turned picture, and one bar and value per analog axis. reportCame paints
 * through showInput only when seen() holds; otherwise it sets `missed`. A ComesIntoView filter
 * watches the view's Show and its window's state changes, and emits backInView when a missed
 * report can now be seen, leaving the repaint to whoever listens. showInput reads session.link and
 * session.data, so they must be current when it is called.
 */
#include "wheelview.h"

#include "devicesession.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "textreserve.h"
#include "ui_wheelview.h"

#include <QEvent>
#include <functional>

namespace {
// Calls back when the overview comes into view: its tab is chosen, the
// window is shown, or it comes back from being minimised.
class ComesIntoView : public QObject
{
public:
    // Parented to the overview, so it goes with it; the window's filter catches un-minimising,
    // which sends the page no Show.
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
        // Never consumes the event, so the watched widgets still get it.
        return false;
    }

private:
    QWidget *page;
    std::function<void()> shown;
};
} // namespace

WheelView::WheelView(DeviceSession &deviceSession, QWidget *parent)
    : QWidget(parent), session(deviceSession), ui(new Ui::WheelView)
{
    ui->setupUi(this);
    // WindowStateChange also comes on minimising, so seen() is checked again before asking for a
    // repaint.
    new ComesIntoView(this, [this] {
        if (missed && seen())
            emit backInView();
    });
}

WheelView::~WheelView()
{
    delete ui;
}

void WheelView::reserveAngleWidth(int widestRangeDegrees)
{
    // Half the widest range, negative, gives the longest angle text: 900 becomes -450.0f, shown as
    // "-450.00 °". The float division keeps odd ranges exact: 901 gives "-450.50 °".
    new TextReserve(ui->WheelDegreesLabel,
                    {wheelAngleText(-widestRangeDegrees / 2.0f), QStringLiteral("???.?? °")});
}

bool WheelView::seen() const
{
    return isVisible() && !window()->isMinimized();
}

void WheelView::reportCame()
{
    if (!seen()) {
        missed = true;
        return;
    }
    showInput(true);
}

void WheelView::showInput(bool withAngleText)
{
    // Every path that paints clears the backlog, so backInView does not fire for a report already
    // shown.
    missed = false;
    const DeviceLink &link = session.link;
    const WheelInputReport &input = link.wheelInput;
    quiet::setText(ui->buttonsLabel, texts.buttons.text(input.buttons, buttonMaskText));

    // Without a record at the active index there is no steering range to
    // turn the position into an angle.
    if (const ProfileRecord *active = session.data.activeProfileRecord(link.deviceStatus)) {
        const float angle = wheelAngleDegrees(active->steeringrange, input.wheelPosition);
        if (withAngleText)
            quiet::setText(ui->WheelDegreesLabel, texts.angle.text(angle, wheelAngleText));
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
        // An axis whose pin is 0 shows "disabled" and an empty bar instead of its raw value.
        if (session.data.analogSettings.axes[axis].pin != 0) {
            quiet::setFormat(bars[axis], QStringLiteral("%p%"));
            quiet::setValue(bars[axis], value);
            quiet::setText(values[axis], texts.axes[size_t(axis)].text(value, axisValueText));
        } else {
            quiet::setText(values[axis], QStringLiteral("disabled"));
            quiet::setValue(bars[axis], 0);
        }
    }
}

void WheelView::showAngleUnknown(const QString &styleSheet)
{
    quiet::setText(ui->WheelDegreesLabel, QStringLiteral("???.?? °"));
    quiet::setStyleSheet(ui->WheelDegreesLabel, styleSheet);
}

void WheelView::setAngleColour(const QString &styleSheet)
{
    quiet::setStyleSheet(ui->WheelDegreesLabel, styleSheet);
}

void WheelView::setAngleEnabled(bool enabled)
{
    quiet::setEnabled(ui->wheelpositioncaptionlabel, enabled);
    quiet::setEnabled(ui->WheelDegreesLabel, enabled);
}

void WheelView::setResetCenterEnabled(bool enabled)
{
    quiet::setEnabled(ui->resetWheelCenterpushButton, enabled);
}

void WheelView::on_resetWheelCenterpushButton_clicked()
{
    emit resetCenterAsked();
}

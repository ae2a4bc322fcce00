#pragma once

#include "wheeldisplay.h"

#include <QWidget>

class DeviceSession;

namespace Ui {
class WheelView;
}

// The overview: the wheel turned as the device reports it, its angle, the
// analog inputs and the buttons, and "Reset center". Every report is handed
// to it; it shows the newest only while somebody can see it (its tab
// chosen, the window neither hidden nor minimised), and what came meanwhile
// once somebody can.
class WheelView : public QWidget
{
    Q_OBJECT

public:
    explicit WheelView(DeviceSession &session, QWidget *parent = nullptr);
    ~WheelView() override;

    // The angle keeps the width of the widest steering range's, so a turning
    // wheel does not lay the overview out anew as its digits come and go.
    void reserveAngleWidth(int widestRangeDegrees);

    // A report came: shown now if somebody can see it, else when they can.
    void reportCame();
    // The link's newest report; the angle's text only when `withAngleText`.
    void showInput(bool withAngleText);
    // Qt does not tell a window covered by others from one in view.
    bool seen() const;

    // "???.?? °" in the colour of why the device does not say the angle.
    void showAngleUnknown(const QString &styleSheet);
    void setAngleColour(const QString &styleSheet);
    void setAngleEnabled(bool enabled);
    void setResetCenterEnabled(bool enabled);

signals:
    // Reports came while nobody looked, and now somebody can.
    void backInView();
    void resetCenterAsked();

private slots:
    void on_resetWheelCenterpushButton_clicked();

private:
    DeviceSession &session;
    Ui::WheelView *ui;
    WheelInputTexts texts;
    bool missed = false; // a report came while nobody could see the display
};

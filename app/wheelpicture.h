#pragma once

#include <QLabel>
#include <QPixmap>

// The wheel picture on the overview, turned to the wheel's angle as it is
// painted: no turned copy of the picture is made per frame, and a turn too
// small to see is not painted at all. A label still, under the form's name.
class WheelPicture : public QLabel
{
    Q_OBJECT

public:
    // A turn smaller than this from the angle drawn moves the rim by less
    // than a pixel, so it is not repainted.
    static constexpr double kRepaintStepDegrees = 0.1;

    explicit WheelPicture(QWidget *parent = nullptr);

    // The picture to turn; the tool's own wheel until one is set. Decoded
    // when first painted.
    void setWheelImage(const QPixmap &image);
    // Turned clockwise by `degrees`, upright at 0.
    void showAngle(float degrees);
    // The angle the picture is drawn at.
    float drawnAngle() const { return angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QPixmap &wheelImage();

    QPixmap image;
    float angle = 0.0f;
};

#include "wheelpicture.h"

#include <QPainter>
#include <cmath>

WheelPicture::WheelPicture(QWidget *parent) : QLabel(parent) {}

void WheelPicture::setWheelImage(const QPixmap &wheel)
{
    image = wheel;
    update();
}

void WheelPicture::showAngle(float degrees)
{
    // With a little slack, so that a turn of exactly one step, which a float
    // holds a hair short, still counts.
    if (std::abs(double(degrees) - double(angle)) < kRepaintStepDegrees - 1e-4)
        return;
    angle = degrees;
    update();
}

const QPixmap &WheelPicture::wheelImage()
{
    if (image.isNull())
        image = QPixmap(QStringLiteral(":/graphics/quorvane_gui_wheel_1_400px.png"));
    return image;
}

// The whole picture, scaled to the label and turned about its centre, without
// smoothing: what is drawn is the picture's central square, as the label
// always showed it.
void WheelPicture::paintEvent(QPaintEvent *)
{
    const QPixmap &wheel = wheelImage();
    if (wheel.isNull())
        return;
    const QRectF area = contentsRect();
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.translate(area.center());
    painter.scale(area.width() / wheel.width(), area.height() / wheel.height());
    painter.rotate(double(angle));
    painter.drawPixmap(QPointF(-wheel.width() / 2.0, -wheel.height() / 2.0), wheel);
}

/*
 * Formats the overview's wheel and input texts, and turns the wheel picture while keeping its
 * centre and its size on screen.
 */
#include "wheeldisplay.h"

#include <QTransform>

QString wheelAngleText(float degrees)
{
    return QString::number(double(degrees), 'f', 2) + QStringLiteral(" °");
}

QString buttonMaskText(uint32_t buttons)
{
    // A field width of 16 in base 2 zero-pads: 5 becomes "0000000000000101".
    return QStringLiteral("%1").arg(buttons, 16, 2, QLatin1Char('0'));
}

QString axisValueText(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 5, 10, QLatin1Char('0'));
}

QPixmap turnedWheel(const QPixmap &wheel, float degrees)
{
    const QPixmap turned =
        wheel.transformed(QTransform().rotate(double(degrees)), Qt::FastTransformation);
    // Rotating enlarges the bounding box: 400 px at 45° gives about 566 px. Copying the central
    // 400 px square from an offset of 83 keeps the wheel centred.
    const QPixmap centre =
        turned.copy((turned.width() - kWheelImageSize) / 2, (turned.height() - kWheelImageSize) / 2,
                    kWheelImageSize, kWheelImageSize);
    return centre.scaled(kWheelShownSize, kWheelShownSize, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
}

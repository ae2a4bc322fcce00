/*
 * Formats the overview's angle, button mask and axis values; QString::arg pads the latter two with
 * '0' to the given width.
 */
#include "wheeldisplay.h"

QString wheelAngleText(float degrees)
{
    return QString::number(double(degrees), 'f', 2) + QStringLiteral(" °");
}

QString buttonMaskText(uint32_t buttons)
{
    return QStringLiteral("%1").arg(buttons, 16, 2, QLatin1Char('0'));
}

QString axisValueText(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 5, 10, QLatin1Char('0'));
}

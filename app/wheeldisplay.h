#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>

// What the overview shows of the wheel and the inputs, as plain functions.

QString wheelAngleText(float degrees);    // "-450.00 °"
QString buttonMaskText(uint32_t buttons); // at least 16 binary digits
QString axisValueText(uint16_t value);    // five digits, "00042"

constexpr int kWheelImageSize = 400;
constexpr int kWheelShownSize = 170;
// The wheel picture turned clockwise by the angle, its central square scaled
// to the size shown.
QPixmap turnedWheel(const QPixmap &wheel, float degrees);

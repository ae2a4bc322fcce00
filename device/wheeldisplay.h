#pragma once

#include "wirerecords.h"

#include <QString>
#include <array>
#include <cstdint>

// What the overview shows of the wheel and the inputs, as plain functions.

QString wheelAngleText(float degrees);    // "-450.00 °"
QString buttonMaskText(uint32_t buttons); // at least 16 binary digits
QString axisValueText(uint16_t value);    // five digits, "00042"

// The text last made from a value, made again only when the value changes:
// the wheel frame runs 25 times a second, and the report mostly says what
// the last one said.
template <typename Value> class TextOfValue
{
public:
    template <typename Format> const QString &text(Value value, Format format)
    {
        if (!known || value != last) {
            shown = format(value);
            last = value;
            known = true;
        }
        return shown;
    }

private:
    Value last{};
    QString shown;
    bool known = false;
};

// The texts of the wheel frame, each made again only when its value changed.
struct WheelInputTexts
{
    TextOfValue<uint32_t> buttons;
    TextOfValue<float> angle;
    std::array<TextOfValue<uint16_t>, kAnalogAxisCount> axes;
};

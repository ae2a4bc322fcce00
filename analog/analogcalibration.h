#pragma once

#include "wirerecords.h"

#include <cstdint>

// The raw converter value's distance from an axis's minimum and maximum,
// turned into the axis value games see. The device computes it this way in
// calibrated mode; the analog dialog computes it to show what games will see.

constexpr uint16_t kDefaultDeadZone = 100;
constexpr uint16_t kAxisFullScale = 65535;

// min maps to 0, max to 65535, clamped; inverted axes run the other way.
// max below min reverses the direction (the span is signed); max equal to min
// gives 65535 above min and 0 at or below it.
uint16_t calibratedAxisValue(uint16_t raw, const AnalogAxisEntry &entry);

// What "Reset" gives an axis: not routed, not inverted, the default dead zones.
AnalogAxisEntry defaultAxisEntry();

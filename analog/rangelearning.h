#pragma once

#include "analogcalibration.h"

#include <cstdint>

// Calibrating an axis by moving its pedal or lever through its travel once:
// the limits follow the lowest and highest raw value seen.

struct AxisLimits
{
    uint16_t min;
    uint16_t max;
};

// The limits for a travel from lowest to highest: each end moved inward by
// the dead zone, so the ends are reached reliably. A travel shorter than two
// dead zones gives both limits in its middle rather than crossed ones.
AxisLimits learnedLimits(uint16_t lowest, uint16_t highest, uint16_t deadZone = kDefaultDeadZone);

// The travel seen since the last start.
class RangeLearner
{
public:
    void start() { seen = false; }
    void observe(uint16_t raw);
    bool hasSeen() const { return seen; }
    // Only meaningful once something was seen.
    AxisLimits limits() const { return learnedLimits(lowest, highest); }

private:
    bool seen = false;
    uint16_t lowest = 0;
    uint16_t highest = 0;
};

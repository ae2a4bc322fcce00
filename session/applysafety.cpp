/*
 * Checks whether the wheel's current angle already lies in or near the end-stop effect.
 */
#include "applysafety.h"

#include <cmath>

bool wouldCauseImmediateTorque(double wheelAngle, uint16_t steeringRange, int16_t bumpstopRange,
                               uint8_t rampRange)
{
    constexpr double margin = 5.0;
    // A range of 900 with bumpstop -30 and ramp 10 gives 450 - 30 - 10 = 410, so any angle beyond
    // ±405 counts.
    const double effectStart =
        steeringRange / 2.0 - std::abs(double(bumpstopRange)) - double(rampRange);
    const bool pastRight = wheelAngle > 0 && wheelAngle > effectStart - margin;
    const bool pastLeft = margin - effectStart > wheelAngle;
    return pastRight || pastLeft;
}

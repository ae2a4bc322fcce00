#pragma once

#include <cstdint>

// Whether sending edited end-stop settings would put the wheel, where it
// stands now, inside the end-stop effect: it would get torque at once.
// The effect begins at half the range less the bumpstop range (counted by
// its size) less the ramp; five degrees of margin.
bool wouldCauseImmediateTorque(double wheelAngle, uint16_t steeringRange, int16_t bumpstopRange,
                               uint8_t rampRange);

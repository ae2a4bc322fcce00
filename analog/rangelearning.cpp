/*
 * RangeLearner keeps the lowest and highest raw values since start(), and learnedLimits pulls each
 * end inward by the dead zone.
 */
#include "rangelearning.h"

#include <algorithm>

AxisLimits learnedLimits(uint16_t lowest, uint16_t highest, uint16_t deadZone)
{
    if (lowest > highest)
        std::swap(lowest, highest);
    const int min = std::min(int(lowest) + deadZone, int(kAxisFullScale));
    const int max = std::max(int(highest) - deadZone, 0);
    // Travel 1000 to 1150 with dead zone 100 gives 1100 and 1050, which are crossed, so both
    // limits become 1075.
    if (min > max) {
        const auto middle = uint16_t((int(lowest) + int(highest)) / 2);
        return {middle, middle};
    }
    return {uint16_t(min), uint16_t(max)};
}

void RangeLearner::observe(uint16_t raw)
{
    if (!seen) {
        lowest = highest = raw;
        seen = true;
        return;
    }
    lowest = std::min(lowest, raw);
    highest = std::max(highest, raw);
}

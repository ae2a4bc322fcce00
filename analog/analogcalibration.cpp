#include "analogcalibration.h"

uint16_t calibratedAxisValue(uint16_t raw, const AnalogAxisEntry &entry)
{
    const int span = int(entry.max) - int(entry.min);
    uint16_t value;
    if (span == 0) {
        value = raw > entry.min ? kAxisFullScale : 0;
    } else {
        // The firmware holds the quotient in single precision, so a result just
        // below a whole number can round up to it before it is truncated.
        const float x = float(double(int(raw) - int(entry.min)) * kAxisFullScale / span);
        if (x < 0.0f)
            value = 0;
        else if (x > float(kAxisFullScale))
            value = kAxisFullScale;
        else
            value = uint16_t(x);
    }
    return entry.invert ? uint16_t(kAxisFullScale - value) : value;
}

AnalogAxisEntry defaultAxisEntry()
{
    return AnalogAxisEntry{0, 0, kDefaultDeadZone, uint16_t(kAxisFullScale - kDefaultDeadZone)};
}

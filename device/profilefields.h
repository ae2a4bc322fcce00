#pragma once

#include "wirerecords.h"

#include <QString>
#include <cstdint>

// Conversions between a profile record's fields and the values people see.

// The name up to its NUL (or the whole field when the device sent none).
QString profileName(const ProfileRecord &record);
// At most 24 characters as Latin-1, each character Latin-1 cannot hold as
// '?'; the rest of the field zeroed.
void setProfileName(ProfileRecord &record, const QString &name);

// The drive's peaking/notch filter word: bits 0..7 attenuation code,
// 8..15 Q code, 16..27 centre-frequency code.
struct PeakingNotchCodes
{
    int attenuation = 0; // 0: -25.5 dB (notch), 254: -0.1 dB
    int q = 0;           // tenths
    int centre = 0;      // tenths of a hertz; 10 or less: filter off
    bool operator==(const PeakingNotchCodes &o) const
    {
        return attenuation == o.attenuation && q == o.q && centre == o.centre;
    }
};
uint32_t encodePeakingNotch(const PeakingNotchCodes &codes);
PeakingNotchCodes decodePeakingNotch(uint32_t word);

int attenuationCode(double decibels);
int qCode(double q);
int centreFrequencyCode(double hertz);
double attenuationDecibels(int code);
double qFactor(int code);
double centreFrequencyHertz(int code);
constexpr int kFilterOffCentreCode = 10; // 1.0 Hz, shown as "Filter disabled"

// Where the wheel stands in degrees, for a profile's steering range and the
// joystick report's position: -R/2 at position 0, +R/2 at 65535; held in
// single precision.
float wheelAngleDegrees(uint16_t steeringRange, uint16_t position);

// The wheel's travel between the bump stops: the steering range less a bump
// stop range at each end.
int lockToLockDegrees(const ProfileRecord &record);

// Drive damping, friction and inertia: percent with two decimals <-> hundredths.
uint16_t percentToHundredths(double percent);
uint16_t inertiaPercentToHundredths(double percent); // capped at 10000
double hundredthsToPercent(uint16_t hundredths);

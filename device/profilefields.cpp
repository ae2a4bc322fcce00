/*
 * Converts between a profile record's raw fields and the units people see: the fixed-size name,
 * the packed peaking/notch filter word and its decibel, Q and hertz codes, percent in hundredths,
 * and wheel angles. Every function works only on its arguments. The encode and decode functions
 * mirror each other, except that the centre frequency drops its fraction.
 */
#include "profilefields.h"

#include <QByteArray>
#include <QVector>
#include <QtMath>
#include <algorithm>
#include <cstring>

QString profileName(const ProfileRecord &record)
{
    const char *begin = record.name;
    // Without a NUL the search stops at the field's end, so a full field is read whole.
    const char *end = std::find(begin, begin + sizeof record.name, '\0');
    return QString::fromLatin1(begin, int(end - begin));
}

void setProfileName(ProfileRecord &record, const QString &name)
{
    // The device and every earlier tool read the field as Latin-1, one byte a character.
    QByteArray bytes;
    // toUcs4 walks code points, so a character outside the BMP counts once and becomes a single
    // '?', not two.
    for (const uint ch : name.toUcs4()) {
        if (bytes.size() == kProfileNameCapacity)
            break;
        bytes += ch <= 0xFF ? char(ch) : '?';
    }
    // Zeroing the whole field first pads a shorter name with NULs.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, bytes.constData(), size_t(bytes.size()));
}

uint32_t encodePeakingNotch(const PeakingNotchCodes &codes)
{
    // Each mask keeps a code within its bits. Centre 1000 (100.0 Hz) becomes 0x03E80000. A q or
    // attenuation code above 255 is cut to its low 8 bits instead of spilling into the next field.
    return ((uint32_t(codes.centre) << 16) & 0x0FFF0000u) | ((uint32_t(codes.q) << 8) & 0xFFFFu) |
           (uint32_t(codes.attenuation) & 0xFFu);
}

PeakingNotchCodes decodePeakingNotch(uint32_t word)
{
    return {int(word & 0xFF), int((word >> 8) & 0xFF), int(word >> 16)};
}

int attenuationCode(double decibels)
{
    // -6.0 dB gives 255 - 60 = 195, and 0 dB gives 255.
    return 255 - qRound(-decibels * 10);
}

int qCode(double q)
{
    return qRound(q * 10);
}

int centreFrequencyCode(double hertz)
{
    // For example, 49.99 Hz gives 499.
    return int(hertz * 10); // tenths of a hertz, the fraction dropped
}

double attenuationDecibels(int code)
{
    return -(255 - code) * 0.1;
}

double qFactor(int code)
{
    return code * 0.1;
}

double centreFrequencyHertz(int code)
{
    return code * 0.1;
}

uint16_t percentToHundredths(double percent)
{
    // For example, 33.33 percent gives 3333, and any negative percent gives 0.
    return uint16_t(qBound(0, qRound(percent * 100), 0xFFFF));
}

uint16_t inertiaPercentToHundredths(double percent)
{
    // 10000 hundredths is 100 percent.
    return std::min<uint16_t>(percentToHundredths(percent), 10000);
}

double hundredthsToPercent(uint16_t hundredths)
{
    return hundredths / 100.0;
}

float wheelAngleDegrees(uint16_t steeringRange, uint16_t position)
{
    const double range = steeringRange;
    // With a range of 900, position 0 gives -450, position 65535 gives +450, and position 32767
    // gives about -0.007.
    return float(range * position / 65535.0 + range * 0.5 - range);
}

int lockToLockDegrees(const ProfileRecord &record)
{
    // Both fields are cast to int first, so bump stops wider than half the range give a negative
    // result instead of wrapping. A range of 900 with 45 at each end gives 810.
    return int(record.steeringrange) - 2 * int(record.bumbstoprange);
}

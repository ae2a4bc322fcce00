/*
 * Works out the figures that a profile's overall strength gives with this motor: the drive current
 * in amperes, its text, and an estimate of torque.
 */
#include "strengthfigures.h"

#include <cmath>

double maximumCurrentAmps(uint16_t maxMotorCurrentMa, int8_t overallStrength)
{
    // The strength is a percentage of the maximum motor current. For example, 15000 mA at 80 %
    // gives 12.0 A, shown as "12.00 A".
    return double(maxMotorCurrentMa) * overallStrength / 100.0 / 1000.0;
}

QString maximumCurrentText(uint16_t maxMotorCurrentMa, int8_t overallStrength)
{
    return QString::number(maximumCurrentAmps(maxMotorCurrentMa, overallStrength), 'f', 2) +
           QStringLiteral(" A");
}

bool estimatedTorqueNm(int8_t overallStrength, uint16_t torqueConstant, uint16_t divisor,
                       double &torque)
{
    // A zero constant or divisor returns false and leaves torque as it was.
    if (torqueConstant == 0 || divisor == 0)
        return false;
    // 32.2 A peak into the drive; the root of two makes it the RMS figure.
    torque = (overallStrength / 100.0) * (torqueConstant / 1000.0 * 32.2) / (divisor / 1000.0) /
             std::sqrt(2.0);
    // The two factors of 1000 cancel, leaving the constant over the divisor. For example, constant
    // 100, divisor 1000 and strength 100 give 0.1 × 32.2 / 1 / 1.414 ≈ 2.28 Nm.
    return true;
}

QString torqueConstantMissingText()
{
    // The settings report writes these same words itself when the constant is 0.
    return QStringLiteral("Torque Constant missing");
}

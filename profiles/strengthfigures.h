#pragma once

#include <QString>
#include <cstdint>

// What a profile's overall strength means with this motor.

// Current the drive may use, in amperes.
double maximumCurrentAmps(uint16_t maxMotorCurrentMa, int8_t overallStrength);
QString maximumCurrentText(uint16_t maxMotorCurrentMa, int8_t overallStrength); // "6.00 A"

// Estimated maximum torque in newton metres; false when the torque constant
// (or its divisor) is not configured.
bool estimatedTorqueNm(int8_t overallStrength, uint16_t torqueConstant, uint16_t divisor,
                       double &torque);
// Shown in the estimate's place then.
QString torqueConstantMissingText();

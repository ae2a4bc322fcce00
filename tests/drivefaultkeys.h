#pragma once

#include <cstdint>

// The diagnosis rule that each drive fault bit raises on its own, written
// out here rather than taken from the rules so that a rule on the wrong bit
// shows.
struct DriveFaultKey
{
    uint32_t bit;
    const char *key;
};

inline constexpr DriveFaultKey kDriveFaultKeys[] = {
    {0x0002, "fault-tracking"},           {0x0004, "fault-over-current"},
    {0x0008, "fault-communication"},      {0x0010, "fault-encoder"},
    {0x0020, "fault-over-temperature"},   {0x0040, "fault-undervoltage"},
    {0x0080, "fault-overvoltage"},        {0x0100, "fault-program"},
    {0x0200, "fault-hardware"},           {0x0400, "fault-overvelocity"},
    {0x0800, "fault-initialization"},     {0x1000, "fault-motion"},
    {0x2000, "fault-motion-range"},       {0x4000, "fault-power-stage-off"},
    {0x8000, "fault-host-communication"},
};

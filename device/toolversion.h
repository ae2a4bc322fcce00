#pragma once

struct ToolVersionNumbers
{
    int major = 0;
    int minor = 0;
    int build = 0;
};

// The tool's own version, also the newest device firmware it accepts.
constexpr ToolVersionNumbers ToolVersion{0, 9, 2};

#pragma once

// The tool's own version, also the newest device firmware it accepts.
struct ToolVersionNumbers
{
    int major = 0;
    int minor = 0;
    int build = 0;
};
extern ToolVersionNumbers ToolVersion;

// Set by the entry point before the window exists.
void setToolVersion();

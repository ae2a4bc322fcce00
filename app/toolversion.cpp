/*
 * Fills the shared version record with fixed numbers when setToolVersion runs.
 */
#include "toolversion.h"

ToolVersionNumbers ToolVersion;

void setToolVersion()
{
    ToolVersion.minor = 9;
    ToolVersion.major = 0;
    ToolVersion.build = 2;
}

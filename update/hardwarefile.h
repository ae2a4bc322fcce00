#pragma once

#include "wirerecords.h"

#include <QString>

// The hardware block as an INI file, kept in a backup for the user's
// reference: the fields a person reads by name, and the whole block as hex,
// which is what reading it back uses.

bool writeHardwareFile(const QString &path, const HardwareSettings &hardware, QString &problem);
// False for a file without a whole block.
bool readHardwareFile(const QString &path, HardwareSettings &hardware, QString &problem);

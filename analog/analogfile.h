#pragma once

#include "wirerecords.h"

#include <QString>

// The analog settings file: an INI file whose one group,
// "Quorvane_Analog_Axis_Settings_V1", holds four keys per axis ("ypin",
// "yinvert", "ymin", "ymax", "zpin", ... "hatmax"). Files written by earlier
// versions of the tool read the same way.

// The name offered when the user has not chosen one yet.
inline QString defaultAnalogFileName()
{
    return QStringLiteral("analogsettings.ini");
}

// Replaces the file with one that holds only the analog group. The previous
// file stays whole unless the new one was written completely. On failure
// returns false and, when asked, says why.
bool writeAnalogSettingsFile(const QString &path, const AnalogSettings &settings,
                             QString *problem = nullptr);

// Reads the group into `settings`; false, leaving `settings` alone, when the
// file cannot be read or its group has no "ypin". Other missing keys read as
// 0, values too wide for their field keep their low bits.
bool readAnalogSettingsFile(const QString &path, AnalogSettings &settings);

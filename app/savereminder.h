#pragma once

#include <QString>

// The line under "Save settings to Quorvane": the device's flash holds what
// it uses, or it holds unsaved settings (shown blinking).
inline QString settingsSavedText()
{
    return QStringLiteral(
        "<span style=\"color:#008800;\">Settings up to date in permanent memory</span>");
}

inline QString settingsUnsavedText()
{
    return QStringLiteral(
        "<span style=\"color:#FF0000;\">Settings updated - save to make permanent</span>");
}

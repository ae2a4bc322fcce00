#pragma once

#include "devicelink.h"
#include "statustexts.h"
#include "udevrule.h"

#include <QString>

// What a person is told when no wheel base could be opened, so the window and
// quorvane-cli say the same thing. A wheel base that is plugged in but cannot
// be opened must not look like no wheel base at all.

// The window's operating-mode line after a failed open.
StatusText disconnectedLine(OpenFailure failure);

// quorvane-cli's message after a failed open, with the USB id it looked for
// and, without permission, the commands that install the shipped udev rule.
QString openFailureMessage(OpenFailure failure, const QString &deviceId);

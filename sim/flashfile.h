#pragma once

#include "settingsstore.h"

#include <QString>

// Where the virtual wheel base keeps its flash between runs of the demo,
// the way the device keeps it across power cycles.

QString defaultFlashFilePath();

// The image in the file; false with the reason when the file is missing or
// is not a whole image (then `image` is untouched).
bool loadFlashFile(const QString &path, SettingsImage &image, QString &problem);

// Replaces the file in one step: a crash midway leaves the old one.
bool saveFlashFile(const QString &path, const SettingsImage &image, QString &problem);

#pragma once

#include <QString>
#include <QStringList>

// Where the tool's files live, the same for the window and quorvane-cli.
// Nothing is ever read from or written to the current folder.

// The tool's own data: backups, drive configuration files the user adds, the
// virtual wheel base's flash (~/.local/share/Orvelin Devices/quorvane-config
// on Linux). Not created here.
QString toolDataDir();

// The tool's own settings, kept between runs (~/.config/Orvelin Devices/
// quorvane-config on Linux). Not created here.
QString toolConfigDir();

// Where exports are offered first: the user's documents folder, or the home
// folder when there is none.
QString documentsDir();

// The folders that hold the files shipped with the tool (VERSION, the
// firmware image, drive configuration files), most specific first: beside
// the program (the build tree), then ../share/quorvane-config (installed).
QStringList shippedDataDirs();

// The first shipped file of that name, or an empty string when none exists.
QString findShippedFile(const QString &name);

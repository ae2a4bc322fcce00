#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
struct CliRequest;

// quorvane-cli update FILE: the firmware update the wizard runs, in a
// terminal, backup first. Progress goes to stderr, as a bar when stderr is a
// terminal. quorvane-cli backup DIR: the backup set alone.

// FILE, or nothing (then only --simulate has an image: the virtual wheel
// base's own). The usage error or an empty text.
QString checkUpdateArguments(const QStringList &arguments);
// Refuses an image that cannot be flashed before the device is opened.
int checkUpdateImage(const CliRequest &request, QTextStream &out, QTextStream &err);
int updateCommand(const CliRequest &request, QTextStream &out, QTextStream &err);

// One folder, DIR. The usage error or an empty text.
QString checkBackupArguments(const QStringList &arguments);
int backupCommand(const CliRequest &request, QTextStream &out, QTextStream &err);

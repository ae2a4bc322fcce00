#pragma once

class QTextStream;
struct CliRequest;

// quorvane-cli update FILE: the firmware update the wizard runs, in a
// terminal. Progress goes to stderr, as a bar when stderr is a terminal.

// Refuses an image that cannot be flashed before the device is opened.
int checkUpdateImage(const CliRequest &request, QTextStream &out, QTextStream &err);
int updateCommand(const CliRequest &request, QTextStream &out, QTextStream &err);

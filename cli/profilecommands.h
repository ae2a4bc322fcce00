#pragma once

#include "cli.h"

class QTextStream;

// quorvane-cli's profile management commands, over the same functions the
// window uses (profilemanagement.h, profilefile.h).

int addCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int copyCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int deleteCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int renameCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int defaultCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int exportCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int importCommand(const CliRequest &request, QTextStream &out, QTextStream &err);
int saveCommand(const CliRequest &request, QTextStream &out, QTextStream &err);

#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the device link. Never shown to the user; the GUI
// prints them, the command-line tool only with --verbose.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)

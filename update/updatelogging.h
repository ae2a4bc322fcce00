#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the firmware update; never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

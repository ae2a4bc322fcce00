#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the device session and the edits it sends; never shown
// to the user.
Q_DECLARE_LOGGING_CATEGORY(lcSession)

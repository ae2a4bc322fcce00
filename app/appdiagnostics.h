#pragma once

#include <QLoggingCategory>

// The window's diagnostic lines; never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

#pragma once

#include <QLoggingCategory>

// The analog axes' diagnostic lines (the settings file, the dialog).
Q_DECLARE_LOGGING_CATEGORY(lcAnalog)

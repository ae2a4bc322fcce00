/*
 * Defines the lcAnalog logging category that the header declares.
 */
#include "analoglogging.h"

Q_LOGGING_CATEGORY(lcAnalog, "quorvane.analog")

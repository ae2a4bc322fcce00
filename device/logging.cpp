/*
 * Defines the diagnostic logging category that the device code writes its lines to.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcDevice, "quorvane.device")

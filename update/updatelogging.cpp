/*
 * Defines the update's logging category under the name quorvane.update, so its messages can be
 * enabled or filtered by that name.
 */
#include "updatelogging.h"

Q_LOGGING_CATEGORY(lcUpdate, "quorvane.update")

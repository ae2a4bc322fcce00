#pragma once

#include "traystatus.h"

#include <QColor>
#include <QIcon>

// The badge colour of each state: the window's own colours for the same
// states (green operational, red faults and no wheel base, orange waiting),
// blue while updating.
QColor trayBadgeColour(TrayState state);
// The wheel with the state's badge in its lower right corner.
QIcon trayIcon(TrayState state);

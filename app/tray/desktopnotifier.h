#pragma once

#include <QString>

// The desktop's own notifications (the freedesktop notification service on
// the session bus). False when there is none, and nothing was sent: the
// caller falls back to the tray's balloon.
bool sendDesktopNotification(const QString &title, const QString &body, bool urgent);

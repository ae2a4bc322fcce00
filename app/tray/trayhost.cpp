/*
 * Backs TrayHost with a Qt system tray icon, which it creates and deletes itself, and passes each
 * call straight through.
 */
#include "trayhost.h"

#include <QSystemTrayIcon>

SystemTrayHost::SystemTrayHost() : icon(new QSystemTrayIcon)
{
    QObject::connect(
        icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a single or double click counts; any other activation does not call activated,
            // which may also be empty.
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                activated)
                activated();
        });
}

SystemTrayHost::~SystemTrayHost()
{
    delete icon;
}

bool SystemTrayHost::available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayHost::setIcon(const QIcon &picture)
{
    icon->setIcon(picture);
}

void SystemTrayHost::setToolTip(const QString &text)
{
    icon->setToolTip(text);
}

void SystemTrayHost::setMenu(QMenu *menu)
{
    icon->setContextMenu(menu);
}

void SystemTrayHost::show()
{
    icon->show();
}

void SystemTrayHost::showMessage(const QString &title, const QString &body, bool urgent)
{
    // Urgent notices get the warning icon, others the information icon.
    icon->showMessage(title, body,
                      urgent ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
}

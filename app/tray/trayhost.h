#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;

// Where the companion's icon lives. The desktop's tray in the program; in
// tests, where no tray exists offscreen, a stand-in that records.
class TrayHost
{
public:
    virtual ~TrayHost() = default;
    // A notifier host is there to hold the icon (asked each time: the
    // desktop's panel may come or go).
    virtual bool available() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setMenu(QMenu *menu) = 0;
    virtual void show() = 0;
    // The tray's own balloon, for desktops without a notification service.
    virtual void showMessage(const QString &title, const QString &body, bool urgent) = 0;
    // A click on the icon itself (not its menu).
    std::function<void()> activated;
};

class SystemTrayHost : public TrayHost
{
public:
    SystemTrayHost();
    ~SystemTrayHost() override;

    bool available() const override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    void setMenu(QMenu *menu) override;
    void show() override;
    void showMessage(const QString &title, const QString &body, bool urgent) override;

private:
    QSystemTrayIcon *icon;
};

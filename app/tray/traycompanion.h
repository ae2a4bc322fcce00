#pragma once

#include "traysettings.h"
#include "traystatus.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class DeviceSession;
class MW;
class QAction;
class QActionGroup;
class QMenu;
class TrayHost;

// The tool beside the game: the tray icon and its menu, closing to the
// tray, and the notices. It watches what the window's status loop and game
// watcher learn and adds no work of its own to them.
class TrayCompanion : public QObject
{
    Q_OBJECT

public:
    TrayCompanion(MW &window, DeviceSession &session, TrayHost &host,
                  const QString &settingsPath = traySettingsPath(), QObject *parent = nullptr);
    ~TrayCompanion() override;

    // Where notices go first; false sends them to the tray's balloon. The
    // desktop's notification service by default.
    std::function<bool(const QString &title, const QString &body, bool urgent)> desktopNotify;
    // The program the autostart entry starts.
    QString programPath;

    // Start-up: the window comes up hidden when asked on the command line,
    // or by the setting while a tray is there to reach it from.
    bool startsHidden(bool askedOnCommandLine) const;
    void showIcon();

    const TraySettings &settings() const { return traySettings; }
    const TrayFacts &facts() const { return lastFacts; }
    QMenu *menu() const { return trayMenu; }

public slots:
    // Another look at the device; announces what changed.
    void refresh();

signals:
    void quitAsked();

private:
    TrayFacts look() const;
    bool closeToTray();
    void announce(const QString &title, const QString &body, bool urgent);
    void buildMenu();
    void refreshProfileActions();
    void refreshMenuChecks();
    void changeSettings(const std::function<void(TraySettings &)> &change);
    bool eventFilter(QObject *watched, QEvent *event) override;

    MW &window;
    DeviceSession &session;
    TrayHost &host;
    QString settingsPath;
    TraySettings traySettings;
    TrayFacts lastFacts;
    bool deviceHeard = false;
    bool stateShown = false;
    TrayState shownState = TrayState::NotConnected;
    QString shownToolTip;
    QPointer<QObject> firmwareUpdate; // the firmware update's wizard while it runs

    QMenu *trayMenu;
    QMenu *settingsMenu = nullptr;
    QAction *profilesEnd = nullptr; // the profiles come before it
    QActionGroup *profileGroup;
    QStringList shownProfiles;
    int shownActive = -1;
    bool profilesEnabled = false;
    QAction *autoSwitchAction = nullptr;
    QAction *startHiddenAction = nullptr;
    QAction *autostartAction = nullptr;
    QList<QPair<QAction *, NoticeKind>> noticeActions;
};

/*
 * Keeps a tray icon, its tooltip and its menu in step with the device session and the window's
 * game-profile box, and turns the differences between two looks at the device into notices. Each
 * refresh takes a fresh TrayFacts snapshot through look(), picks icon, tooltip and notices from it
 * against lastFacts, and then stores it as the next baseline. The session's signals, the game
 * box's watch status, menu clicks and the firmware update wizard coming or going all lead into
 * refresh. Settings live in traySettings and are written to settingsPath on every change through
 * changeSettings.
 */
#include "traycompanion.h"

#include "desktopnotifier.h"
#include "devicesession.h"
#include "fwupdatewizard.h"
#include "gameprofilesgroupbox.h"
#include "mw.h"
#include "profilefields.h"
#include "statustexts.h"
#include "trayhost.h"
#include "trayicons.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QChildEvent>
#include <QMenu>
#include <QMessageBox>

// desktopNotify starts as the desktop notifier; being a public member, it can be replaced after
// construction.
TrayCompanion::TrayCompanion(MW &mainWindow, DeviceSession &deviceSession, TrayHost &trayHost,
                             const QString &settingsFile, QObject *parent)
    : QObject(parent), desktopNotify(sendDesktopNotification),
      programPath(QCoreApplication::applicationFilePath()), window(mainWindow),
      session(deviceSession), host(trayHost), settingsPath(settingsFile),
      traySettings(loadTraySettings(settingsFile)), trayMenu(new QMenu),
      profileGroup(new QActionGroup(this))
{
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    // Built before any signal is connected, so every action that refresh and refreshMenuChecks
    // touch already exists.
    buildMenu();

    // The window is handed closeToTray as its close hook; a true return means the tool goes on in
    // the tray.
    window.setClosesToTray([this] { return closeToTray(); });
    // Back from the tray, closing the window without a tray ends the tool again.
    connect(&window, &MW::shownChanged, this, [](bool shown) {
        if (shown)
            QApplication::setQuitOnLastWindowClosed(true);
    });
    // Watches the window for a close sent by the program and for the firmware update wizard being
    // added or removed as its child.
    window.installEventFilter(this);
    // What the device says first is its state at start: shown, not announced.
    auto heard = [this] {
        // Set before the refresh, so the snapshot reports known from the first status or
        // connection change on.
        deviceHeard = true;
        refresh();
    };
    connect(&session, &DeviceSession::statusChanged, this, heard);
    connect(&session, &DeviceSession::connectionChanged, this, heard);
    // A profile list change alone does not mark the device as heard.
    connect(&session, &DeviceSession::profilesChanged, this, &TrayCompanion::refresh);
    connect(window.gameProfilesGroup(), &gameprofilesgroupbox::watchStatusChanged, this,
            &TrayCompanion::refresh);
    host.activated = [this] { this->window.showFromTray(); };

    // Seeds the baseline that the first refresh compares against; deviceHeard is still false here,
    // so it is not marked known.
    lastFacts = look();
}

TrayCompanion::~TrayCompanion()
{
    // Clears the hooks handed to the window and the host, so neither calls a lambda bound to this
    // object once it is gone.
    window.setClosesToTray(nullptr);
    host.activated = nullptr;
    // The icon lets go of the menu before the menu is deleted; created without a parent, the menu
    // is owned here.
    host.setMenu(nullptr);
    delete trayMenu;
}

bool TrayCompanion::startsHidden(bool askedOnCommandLine) const
{
    // A command-line request wins even with no tray; the saved setting counts only while the host
    // reports a tray, so the setting alone never hides the window with no way back.
    return askedOnCommandLine || (traySettings.startHidden && host.available());
}

void TrayCompanion::showIcon()
{
    // Refreshed first, so icon and tooltip are set before the icon appears.
    refresh();
    host.setMenu(trayMenu);
    host.show();
    // With the window hidden at start, closing a dialog must not end the tool; with it shown,
    // closing the last window quits as usual.
    QApplication::setQuitOnLastWindowClosed(window.isVisible());
}

TrayFacts TrayCompanion::look() const
{
    const DeviceLink &link = session.link;
    const DeviceStatus &status = link.deviceStatus;
    TrayFacts facts;
    facts.known = deviceHeard;
    facts.connected = link.connected;
    // Updating while the wizard is alive, even before the link or the mode follow, or whenever a
    // connected device reports its firmware update mode.
    facts.updating =
        firmwareUpdate || (link.connected && status.operatingMode == kDriveFirmwareUpdateMode);
    facts.operational = status.operatingMode == kOperationalMode;
    facts.estopPressed = status.statusFlags & kStatusEstopPressed;
    facts.driveFault = status.statusFlags & kStatusDriveFault;
    const ModeText mode = operatingModeText(status.operatingMode, status.driveFwUpdateProgress);
    // As the window's mode line says it while the update has the device.
    facts.modeText = firmwareUpdate ? QStringLiteral("Firmware update in progress")
                     : mode.hasText ? mode.line.text
                                    : lastFacts.modeText;
    facts.faultText = estopFaultLine(status).text;
    // The drive fault line is built from a copy with the E-Stop bit cleared, so it is computed as
    // if only the other flags were set.
    DeviceStatus faultsOnly = status;
    faultsOnly.statusFlags &= ~kStatusEstopPressed;
    facts.driveFaultText = estopFaultLine(faultsOnly).text;
    // Only a connected device is asked for its active profile; otherwise activeProfile stays as
    // TrayFacts starts it.
    if (link.connected)
        if (const ProfileRecord *active = session.data.activeProfileRecord(status))
            facts.activeProfile = profileName(*active);
    const gameprofilesgroupbox *games = window.gameProfilesGroup();
    facts.game = games->gameWatcher().status();
    facts.autoSwitch = games->switchesAutomatically();
    return facts;
}

void TrayCompanion::refresh()
{
    const TrayFacts now = look();
    const TrayState state = trayState(now);
    // stateShown forces the first icon even when the state equals shownState's starting value,
    // NotConnected.
    if (!stateShown || state != shownState) {
        host.setIcon(trayIcon(state));
        shownState = state;
        stateShown = true;
    }
    const QString toolTip = trayToolTip(now);
    if (toolTip != shownToolTip) {
        host.setToolTip(toolTip);
        shownToolTip = toolTip;
    }
    // Notices come from the difference between the old and new snapshot, filtered by the user's
    // choices; lastFacts must be replaced afterwards, or the same change would be announced again
    // on the next refresh.
    for (const TrayNotice &notice : trayNotices(lastFacts, now))
        if (traySettings.wants(notice.kind))
            announce(notice.title, notice.body, notice.urgent);
    lastFacts = now;
    refreshProfileActions();
}

void TrayCompanion::announce(const QString &title, const QString &body, bool urgent)
{
    // An empty desktopNotify or a false return falls back to the host's balloon.
    if (!desktopNotify || !desktopNotify(title, body, urgent))
        host.showMessage(title, body, urgent);
}

bool TrayCompanion::closeToTray()
{
    // Without a tray the close goes ahead as a normal close, since there would be no icon to come
    // back by.
    if (!host.available())
        return false;
    // A dialog opened from the tray must not end the tool when it closes
    // while the window is away.
    QApplication::setQuitOnLastWindowClosed(false);
    // The explanation is shown once; the flag is saved at once so later closes skip it.
    if (!traySettings.closeNoticeShown) {
        announce(QStringLiteral("Quorvane Configuration Tool is still running"),
                 QStringLiteral("It switches game profiles and warns of faults from the tray. "
                                "\"Quit\" in the tray icon's menu ends it."),
                 false);
        changeSettings([](TraySettings &s) { s.closeNoticeShown = true; });
    }
    return true;
}

void TrayCompanion::changeSettings(const std::function<void(TraySettings &)> &change)
{
    // Every change is saved at once, so the settings in memory and in the file stay the same.
    change(traySettings);
    saveTraySettings(traySettings, settingsPath);
}

void TrayCompanion::buildMenu()
{
    profileGroup->setExclusive(true);
    // profilesEnd marks where profile entries are inserted: above it, at the top of the menu.
    profilesEnd = trayMenu->addSeparator();

    autoSwitchAction = trayMenu->addAction(QStringLiteral("Switch profiles automatically"));
    autoSwitchAction->setObjectName(QStringLiteral("trayAutoSwitchAction"));
    autoSwitchAction->setCheckable(true);
    connect(autoSwitchAction, &QAction::triggered, this, [this](bool on) {
        window.gameProfilesGroup()->setSwitchAutomatically(on);
        // Refreshes at once, so the facts pick up the new autoSwitch value without waiting for the
        // next status.
        refresh();
    });
    trayMenu->addSeparator();

    QAction *open = trayMenu->addAction(QStringLiteral("Open Quorvane Configuration Tool"));
    open->setObjectName(QStringLiteral("trayOpenAction"));
    connect(open, &QAction::triggered, &window, &MW::showFromTray);
    QAction *diagnose = trayMenu->addAction(QStringLiteral("Diagnose..."));
    diagnose->setObjectName(QStringLiteral("trayDiagnoseAction"));
    connect(diagnose, &QAction::triggered, &window, &MW::openDiagnosis);

    settingsMenu = trayMenu->addMenu(QStringLiteral("Settings"));
    settingsMenu->setObjectName(QStringLiteral("traySettingsMenu"));
    startHiddenAction = settingsMenu->addAction(QStringLiteral("Start hidden"));
    startHiddenAction->setObjectName(QStringLiteral("trayStartHiddenAction"));
    startHiddenAction->setCheckable(true);
    connect(startHiddenAction, &QAction::triggered, this,
            [this](bool on) { changeSettings([on](TraySettings &s) { s.startHidden = on; }); });
    autostartAction = settingsMenu->addAction(QStringLiteral("Start with the desktop session"));
    autostartAction->setObjectName(QStringLiteral("trayAutostartAction"));
    autostartAction->setCheckable(true);
    connect(autostartAction, &QAction::triggered, this, [this](bool on) {
        QString error;
        // On failure the error goes out as an urgent notice; the check is then re-read from
        // autostartEnabled() instead of trusting the click.
        if (!setAutostart(on, programPath, &error))
            announce(QStringLiteral("Start with the desktop session"), error, true);
        refreshMenuChecks();
    });
    settingsMenu->addSeparator();
    // noticeActions keeps each entry with its kind, so refreshMenuChecks can set the checks later.
    const QPair<const char *, NoticeKind> notices[] = {
        {"Notify when a game's profile is switched in", NoticeKind::GameProfile},
        {"Notify when the E-Stop is pressed", NoticeKind::Estop},
        {"Notify of drive faults", NoticeKind::DriveFault},
        {"Notify when the wheel base is lost and back", NoticeKind::Connection},
    };
    for (const auto &notice : notices) {
        QAction *action = settingsMenu->addAction(QLatin1String(notice.first));
        action->setCheckable(true);
        const NoticeKind kind = notice.second;
        connect(action, &QAction::triggered, this, [this, kind](bool on) {
            changeSettings([kind, on](TraySettings &s) { s.setWants(kind, on); });
        });
        noticeActions << qMakePair(action, kind);
    }
    trayMenu->addSeparator();
    QAction *quit = trayMenu->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("trayQuitAction"));
    // Quit only emits quitAsked; ending the tool is left to whoever listens.
    connect(quit, &QAction::triggered, this, &TrayCompanion::quitAsked);

    // The checks may have changed elsewhere (the window's check box, another
    // copy's autostart entry); read when the menu opens.
    connect(trayMenu, &QMenu::aboutToShow, this, [this] {
        refreshMenuChecks();
        refreshProfileActions();
    });
    // Initial checks, before the menu is ever opened.
    refreshMenuChecks();
}

void TrayCompanion::refreshMenuChecks()
{
    const gameprofilesgroupbox *games = window.gameProfilesGroup();
    // Automatic switching can be chosen only when the game box has rules; otherwise the entry is
    // greyed out.
    autoSwitchAction->setEnabled(games->hasRules());
    autoSwitchAction->setChecked(games->switchesAutomatically());
    startHiddenAction->setChecked(traySettings.startHidden);
    autostartAction->setChecked(autostartEnabled());
    for (const auto &notice : qAsConst(noticeActions))
        notice.first->setChecked(traySettings.wants(notice.second));
}

// The profiles as the profile box lists them; rebuilt only when the list,
// the active one or whether a choice is possible changes.
void TrayCompanion::refreshProfileActions()
{
    const DeviceLink &link = session.link;
    QStringList names;
    if (link.connected)
        for (const auto &record : session.data.profileList)
            names << profileName(*record);
    // The status's active profile is used as an index into the list, and -1 stands for none when
    // the list is empty.
    const int active = names.isEmpty() ? -1 : int(link.deviceStatus.activeProfile);
    const bool enabled = link.connected && !link.flashBusy() &&
                         link.deviceStatus.operatingMode == kOperationalMode && !names.isEmpty() &&
                         !window.profileChoiceHeldOff();
    // The actions().isEmpty() test forces the first build even when every cached value still
    // matches its starting one, as with no device: names empty, active -1, enabled false.
    if (names == shownProfiles && active == shownActive && enabled == profilesEnabled &&
        !profileGroup->actions().isEmpty())
        return;
    shownProfiles = names;
    shownActive = active;
    profilesEnabled = enabled;

    // Deleting an action takes it out of its group and off the menu.
    for (QAction *action : profileGroup->actions())
        delete action;
    if (names.isEmpty()) {
        // The placeholder sits in the group, so actions() is not empty and the cache test above
        // can skip later rebuilds.
        auto *none = new QAction(QStringLiteral("No wheel base connected"), profileGroup);
        none->setEnabled(false);
        trayMenu->insertAction(profilesEnd, none);
        return;
    }
    for (int index = 0; index < names.size(); ++index) {
        auto *action = new QAction(names[index], profileGroup);
        action->setObjectName(QStringLiteral("trayProfileAction%1").arg(index));
        action->setCheckable(true);
        // An active index outside the list leaves every entry unchecked.
        action->setChecked(index == active);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, index] {
            // The menu may have stood open while the device went away or a
            // dialog took it.
            const DeviceLink &device = session.link;
            // The captured index is checked against the current list, which may have shrunk since
            // the menu was built.
            if (device.connected && !device.flashBusy() &&
                device.deviceStatus.operatingMode == kOperationalMode &&
                index < int(session.data.profileList.size()) && !window.profileChoiceHeldOff())
                window.chooseProfile(index);
            // Refreshes after the click so the facts and profile entries follow whatever the
            // choice changed.
            refresh();
        });
        trayMenu->insertAction(profilesEnd, action);
    }
}

// The firmware update stops the status loop while it runs; its wizard
// coming and going is what tells the tray. The window's own close (after an
// update, the too-new prompt, the session's end) ends the tool also while
// the window is hidden, when Qt would not count it as the last one closing.
bool TrayCompanion::eventFilter(QObject *watched, QEvent *event)
{
    // A close sent by the program, not one from the window system, ends the tool; queued so
    // quitAsked is emitted after the window has handled its close.
    if (watched == &window && event->type() == QEvent::Close && !event->spontaneous())
        QMetaObject::invokeMethod(this, &TrayCompanion::quitAsked, Qt::QueuedConnection);
    if (watched == &window &&
        (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildRemoved)) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // ChildPolished rather than ChildAdded: by then the child is fully constructed, so
        // qobject_cast can recognise the wizard.
        if (event->type() == QEvent::ChildPolished && qobject_cast<fwupdatewizard *>(child)) {
            // The QPointer turns null by itself once the wizard is destroyed, which makes look()
            // stop reporting the update.
            firmwareUpdate = child;
            refresh();
        } else if (event->type() == QEvent::ChildRemoved && !firmwareUpdate && lastFacts.updating &&
                   session.link.deviceStatus.operatingMode != kDriveFirmwareUpdateMode) {
            refresh();
        }
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include "gamewatcher.h"

#include <QString>
#include <QVector>

// What the tray shows and says, decided from plain values so the decisions
// can be checked without a tray.

// What the wheel base is doing, as far as the tray tells it.
struct TrayFacts
{
    bool known = false; // false until the first look: nothing is announced from it
    bool connected = false;
    bool updating = false; // a firmware update runs, or the drive updates its own
    bool operational = false;
    bool estopPressed = false;
    bool driveFault = false;
    QString modeText;       // the operating mode line the window shows
    QString faultText;      // the E-stop and faults line the window shows
    QString driveFaultText; // the drive's faults alone, also while the E-stop is pressed
    QString activeProfile;
    GameWatchStatus game;
    bool autoSwitch = false; // profiles switch with games (and rules exist)
};

enum class TrayState
{
    Operational,
    EstopPressed,
    DriveFault,
    NotConnected,
    Updating,
    NotReady, // connected, starting or waiting: not a fault, not ready for a game
};

TrayState trayState(const TrayFacts &facts);
QString trayToolTip(const TrayFacts &facts);

enum class NoticeKind
{
    GameProfile,
    Estop,
    DriveFault,
    Connection,
};

struct TrayNotice
{
    NoticeKind kind;
    QString title;
    QString body;
    bool urgent = false;

    bool operator==(const TrayNotice &o) const
    {
        return kind == o.kind && title == o.title && body == o.body && urgent == o.urgent;
    }
};

// What happened between two looks that the user should hear of. A first
// look announces nothing: the state at start is on the icon.
QVector<TrayNotice> trayNotices(const TrayFacts &before, const TrayFacts &now);

#pragma once

#include "gamerules.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class ProcessList;

// How often the watcher looks at the process list.
constexpr int kGamePollIntervalMs = 2000;

// The device's profiles as the watcher sees them, and the way to choose one.
class ProfileSelector
{
public:
    virtual ~ProfileSelector() = default;
    // The device is there, operational, not busy with its flash, its profiles read.
    virtual bool ready() = 0;
    virtual QStringList profileNames() = 0; // by profile number
    virtual int activeProfile() = 0;
    // Makes the profile active the way a person's choice does.
    virtual void selectProfile(int index) = 0;
    // A linked game started or stopped, so a choice may follow: a holder
    // whose profile names may be stale reads them again.
    virtual void refreshProfiles() {}
};

struct GameWatchStatus
{
    enum State
    {
        NoGame,         // no linked game runs
        Waiting,        // a linked game runs; the device is not ready for it
        InForce,        // the game's profile was made active
        ChosenByHand,   // someone chose another profile while the game runs
        ProfileMissing, // linked games run, but no profile of theirs exists
    };
    State state = NoGame;
    QString game;    // the game in force, or the newest of those running
    QString profile; // its rule's profile

    bool operator==(const GameWatchStatus &o) const
    {
        return state == o.state && game == o.game && profile == o.profile;
    }
};

// The line the window shows for the watcher.
QString gameWatchStatusText(const GameWatchStatus &status, bool autoSwitch, bool anyRules);

// Switches the device's profile while linked games run. A game's start
// makes its profile active; the one started last wins; when it stops, the
// profile of the game still running returns, and when none runs any more,
// the profile that was active before the first one. A profile chosen by
// hand while a game runs stands until that game is no longer the one in force.
// Nothing is sent while the device is not ready; the rules apply once it is.
class GameWatcher
{
public:
    // Without a list of its own it reads the installed one (processList()).
    explicit GameWatcher(ProfileSelector &selector, ProcessList *processes = nullptr);

    // Games whose rule is gone count as stopped from the next poll on.
    void setRules(const QVector<GameRule> &rules);
    // One look at the process list and, when something changed, one profile
    // choice. Returns what it did, one line each, for a log.
    QStringList poll();
    // Forgets running games and the profile to return to; the device stays as it is.
    void reset();

    const GameWatchStatus &status() const { return current; }

private:
    struct RunningGame
    {
        QString key;
        QString game;
        QString profile;
    };
    // A profile as the watcher remembers it: names repeat ("New Profile"),
    // numbers move when profiles are deleted or reordered.
    struct ProfileRef
    {
        int index;
        QString name;
    };
    // The remembered number while it still has the name, else the first
    // profile of that name; -1 when none has it.
    static int findProfile(const QStringList &names, const ProfileRef &profile);
    void updateRunningGames(QStringList &events);

    ProcessList *processes;
    ProfileSelector &selector;
    QVector<GameRule> rules;
    QVector<RunningGame> running; // linked games, in the order they started

    std::optional<ProfileRef> returnTo;     // active before the first game took over
    std::optional<ProfileRef> lastSelected; // the watcher's own last choice
    QString inForceKey;
    bool chosenByHand = false;
    bool wasReady = false;
    GameWatchStatus current;
};

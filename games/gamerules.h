#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The links from games to profiles, kept in the user's settings (not on the
// device) and shared by the window and quorvane-cli. Profiles are linked by
// name: device profile numbers move when profiles are deleted or reordered.

struct GameRule
{
    QString game;    // the executable name as the user gave it ("acgame.exe")
    QString profile; // a profile name on the device

    bool operator==(const GameRule &o) const { return game == o.game && profile == o.profile; }
};

struct GameRules
{
    QVector<GameRule> rules;
    bool autoSwitch = true; // the window's "Switch profiles automatically"
};

// What a process list entry and a rule are compared by: no folder, lower
// case, no ".exe" (a game under Wine shows as "Game.exe", a native one as "game").
QString gameKey(const QString &executable);

// The rule for that game (by key), or -1.
int findGameRule(const QVector<GameRule> &rules, const QString &game);

// Adds a rule, or gives the game's existing rule the new profile. The game
// is kept without any folder part. A profile name longer than the device's
// name field is refused: no profile could ever match it. Returns an error
// text, or an empty string.
QString addGameRule(QVector<GameRule> &rules, const QString &game, const QString &profile);
// How a rule's profile is shown when the device has no profile of that name.
QString missingProfileText(const QString &profile);

// False when no rule names that game.
bool removeGameRule(QVector<GameRule> &rules, const QString &game);

// The settings file: gameprofiles.ini in the tool's config folder.
QString gameRulesPath();

struct GameRulesLoad : GameRules
{
    QStringList problems; // one line per entry left out, for the user
};

// Reads the rules; entries without a game or a profile, and a second rule
// for the same game, are left out and named in `problems`. A missing file
// gives no rules and no problems.
GameRulesLoad loadGameRules(const QString &path);

// Writes the rules; false (and the file untouched) when it cannot be written.
bool saveGameRules(const QString &path, const GameRules &rules);

// The rules file as the window and the watch loop keep it: read again when
// someone else (the other program) changed it, problems reported once per change.
class GameRulesFile
{
public:
    explicit GameRulesFile(QString path = gameRulesPath());

    const QString &path() const { return filePath; }
    const GameRules &current() const { return loaded; }

    // Reads the file when it changed since the last read (or was never read).
    // True when it was read; problems of that read are in `problems`.
    bool reloadIfChanged(QStringList *problems = nullptr);
    // Reads the file afresh, applies `edit` and writes it back, so an edit
    // never undoes one the other program made meanwhile. False when it
    // could not be written; current() then still holds what the file holds.
    bool edit(const std::function<void(GameRules &)> &change);

private:
    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1; // two writes within the clock's resolution keep the time
        bool operator==(const Stamp &o) const { return modified == o.modified && size == o.size; }
    };
    Stamp fileStamp() const;

    QString filePath;
    GameRules loaded;
    bool everRead = false;
    Stamp readStamp;
};

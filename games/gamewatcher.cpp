/*
 * Decides on each poll which linked game is in force and switches the device's profile to match,
 * through a ProfileSelector. poll updates the running list from the process names and waits until
 * the selector is ready. It then notices a choice made by hand and picks the newest running game
 * whose profile exists; when no game holds any more, it returns to the profile remembered before
 * the first one. Each step appends a line to the returned events.
 */
#include "gamewatcher.h"

#include "processlist.h"

#include <QSet>
#include <algorithm>

QString gameWatchStatusText(const GameWatchStatus &status, bool autoSwitch, bool anyRules)
{
    // Missing rules and a switched-off auto switch take precedence over any state; NoGame falls
    // through the switch to the final line.
    if (!anyRules)
        return QStringLiteral("Link a game to a profile with \"Add game...\".");
    if (!autoSwitch)
        return QStringLiteral("Profiles are not switched automatically.");
    switch (status.state) {
    case GameWatchStatus::NoGame:
        break;
    case GameWatchStatus::Waiting:
        return QStringLiteral("%1 runs: %2 follows once the Quorvane is ready")
            .arg(status.game, status.profile);
    case GameWatchStatus::InForce:
        return QStringLiteral("%1 profile active for %2").arg(status.profile, status.game);
    case GameWatchStatus::ChosenByHand:
        return QStringLiteral("%1 runs: the profile chosen by hand stays until it stops")
            .arg(status.game);
    case GameWatchStatus::ProfileMissing:
        return QStringLiteral("%1 runs, but there is no profile named %2")
            .arg(status.game, status.profile);
    }
    return QStringLiteral("No linked game is running.");
}

GameWatcher::GameWatcher(ProfileSelector &profileSelector, ProcessList *processList)
    : processes(processList), selector(profileSelector)
{
}

void GameWatcher::setRules(const QVector<GameRule> &newRules)
{
    rules = newRules;
    // Walks backwards so remove(i) does not shift unvisited entries. Survivors take a changed
    // profile at once, and removed games log no "stopped" line.
    for (int i = running.size() - 1; i >= 0; --i) {
        const int rule = findGameRule(rules, running[i].game);
        if (rule < 0)
            running.remove(i);
        else
            running[i].profile = rules[rule].profile;
    }
}

void GameWatcher::reset()
{
    running.clear();
    returnTo.reset();
    lastSelected.reset();
    inForceKey.clear();
    chosenByHand = false;
    wasReady = false;
    current = {};
}

void GameWatcher::updateRunningGames(QStringList &events)
{
    // Reading every process costs more than all else the idle window does;
    // without a rule nothing in it matters.
    if (rules.isEmpty() && running.isEmpty())
        return;
    QSet<QString> keys;
    for (const QString &name : (processes ? *processes : processList()).executableNames())
        keys.insert(gameKey(name));

    for (int i = running.size() - 1; i >= 0; --i) {
        if (!keys.contains(running[i].key)) {
            events << QStringLiteral("%1 stopped").arg(running[i].game);
            running.remove(i);
        }
    }
    // Games found in the same poll are appended in rule order, so the later rule counts as started
    // last and wins.
    for (const GameRule &rule : qAsConst(rules)) {
        const QString key = gameKey(rule.game);
        if (!keys.contains(key))
            continue;
        const bool known = std::any_of(running.cbegin(), running.cend(),
                                       [&](const RunningGame &game) { return game.key == key; });
        if (!known) {
            events << QStringLiteral("%1 started").arg(rule.game);
            running.append({key, rule.game, rule.profile});
        }
    }
}

int GameWatcher::findProfile(const QStringList &names, const ProfileRef &profile)
{
    // Example: with names ["A","B","A"], the ref {2,"A"} keeps 2. After the first profile is
    // deleted, names ["B","A"] make value(2) empty, so indexOf finds 1.
    return names.value(profile.index) == profile.name ? profile.index : names.indexOf(profile.name);
}

QStringList GameWatcher::poll()
{
    QStringList events;
    updateRunningGames(events);
    if (!events.isEmpty())
        selector.refreshProfiles();

    // While not ready nothing is sent, and the newest running game shows as waiting. Clearing
    // wasReady makes the return drop the hand-choice memory.
    if (!selector.ready()) {
        wasReady = false;
        if (running.isEmpty())
            current = {};
        else
            current = {GameWatchStatus::Waiting, running.last().game, running.last().profile};
        return events;
    }
    if (!wasReady) {
        // Back after an absence: what the device holds now is its own state,
        // not a choice someone made against the watcher.
        lastSelected.reset();
        chosenByHand = false;
        wasReady = true;
    }

    const QStringList names = selector.profileNames();
    const int activeIndex = selector.activeProfile();
    const QString active = names.value(activeIndex);
    // A profile of ours that vanished was renamed or deleted, not left by choice.
    const int ours = lastSelected ? findProfile(names, *lastSelected) : -1;
    if (ours >= 0 && activeIndex != ours && !chosenByHand) {
        chosenByHand = true;
        events << QStringLiteral("Profile %1 chosen by hand: it stays while %2 runs")
                      .arg(active, current.game);
    }

    const RunningGame *inForce = nullptr;
    // Searches from the newest game back, so the game started last whose profile exists wins;
    // games whose profile is missing are passed over.
    for (auto game = running.crbegin(); game != running.crend(); ++game) {
        if (names.contains(game->profile)) {
            inForce = &*game;
            break;
        }
    }

    if (inForce) {
        // A different game taking over cancels an earlier hand choice, so the new game's profile
        // is applied.
        if (inForce->key != inForceKey) {
            inForceKey = inForce->key;
            chosenByHand = false;
        }
        // Set only at the first takeover and kept through later games until none holds.
        if (!returnTo)
            returnTo = ProfileRef{activeIndex, active};
        if (!chosenByHand) {
            if (active != inForce->profile) {
                // When names repeat, indexOf takes the first profile of that name.
                lastSelected = ProfileRef{int(names.indexOf(inForce->profile)), inForce->profile};
                selector.selectProfile(lastSelected->index);
                events << QStringLiteral("Profile %1 activated for %2")
                              .arg(inForce->profile, inForce->game);
            } else if (!lastSelected || lastSelected->name != active) {
                lastSelected = ProfileRef{activeIndex, active};
            }
        }
        current = {chosenByHand ? GameWatchStatus::ChosenByHand : GameWatchStatus::InForce,
                   inForce->game, inForce->profile};
        return events;
    }

    // A rule whose profile is missing does nothing, except that the game in
    // force keeps its hold when its profile is renamed or deleted meanwhile.
    const auto held = std::find_if(running.cbegin(), running.cend(),
                                   [&](const RunningGame &game) { return game.key == inForceKey; });
    // For the status only: the game still in force by key (its profile vanished meanwhile), else
    // the newest running game.
    const RunningGame *missing = held != running.cend() ? &*held
                                 : running.isEmpty()    ? nullptr
                                                        : &running.last();
    // No game holds any more: the device goes back to returnTo if that profile exists and is not
    // already active, then all takeover state is forgotten.
    if (held == running.cend()) {
        if (returnTo) {
            const int back = findProfile(names, *returnTo);
            if (back < 0) {
                events
                    << QStringLiteral("Profile %1 is gone: %2 stays").arg(returnTo->name, active);
            } else if (back != activeIndex) {
                selector.selectProfile(back);
                events << QStringLiteral("Profile %1 back").arg(returnTo->name);
            }
        }
        returnTo.reset();
        lastSelected.reset();
        inForceKey.clear();
        chosenByHand = false;
    }
    if (!missing) {
        current = {};
        return events;
    }
    const GameWatchStatus status{GameWatchStatus::ProfileMissing, missing->game, missing->profile};
    // The missing-profile line is logged only when the status changes, not on every poll.
    if (!(current == status))
        events << QStringLiteral("%1 runs, but there is no profile named %2")
                      .arg(status.game, status.profile);
    current = status;
    return events;
}

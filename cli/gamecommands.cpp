/*
 * Manages the file that links games to profiles, and runs the watch that switches the wheel base's
 * profile while a linked game runs. The games command lists, adds and removes rules through
 * GameRulesFile. Listing briefly opens the device only to flag rules whose profile the base does
 * not have. runGameWatch repeats one pass: reload the rules if the file changed, bring the device
 * up to date with refreshDevice, and let GameWatcher poll through a WatchProfileSelector. Between
 * passes it sleeps in short slices, so the flag set by requestWatchStop ends the loop within
 * kStopCheckMs. With once, a single pass runs and the outcome is reported.
 */
#include "gamecommands.h"

#include "accesstexts.h"
#include "clock.h"
#include "commandsupport.h"
#include "devicedata.h"
#include "devicelink.h"
#include "deviceprofileselector.h"
#include "gamerules.h"
#include "gamewatcher.h"
#include "processlist.h"
#include "profilefields.h"
#include "profilemanagement.h"
#include "profiletransfer.h"
#include "status.h"
#include "statustexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <atomic>
#include <optional>

namespace {
// Set by requestWatchStop, which may run in a signal handler. The lock-free atomic makes that
// write and the loop's reads well defined. runGameWatch clears it at its start.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

constexpr int kStopCheckMs = 100; // how soon a stop request is noticed

QString rulesFileName()
{
    return QDir::toNativeSeparators(gameRulesPath());
}

void printProblems(QTextStream &err, const QStringList &problems)
{
    for (const QString &problem : problems)
        err << "quorvane-cli: " << problem << "\n";
}

// The wheel base's profile names, read when one answers; the rules need
// no device, so without one they are listed unchecked.
std::optional<QStringList> deviceProfileNames(DeviceLink &link, DeviceData &data)
{
    // Opens its own connection and always closes it again. nullopt means the names are unknown,
    // whether because opening, the status or the profile read failed.
    if (!link.openDevice())
        return std::nullopt;
    std::optional<QStringList> names;
    if (askQuorvaneStatusNew(link) && readAllProfiles(link, data.profileList)) {
        names.emplace();
        for (const auto &record : data.profileList)
            *names << profileName(*record);
    }
    link.closeDevice();
    // Clears the list so none of the profiles read here stay behind in the shared data.
    data.profileList.clear();
    return names;
}

int listGames(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
              QTextStream &err)
{
    const GameRulesLoad load = loadGameRules(gameRulesPath());
    printProblems(err, load.problems);
    const GameRules &rules = load;
    // With no rules there is nothing to check, so the device is not opened.
    const std::optional<QStringList> names =
        rules.rules.isEmpty() ? std::nullopt : deviceProfileNames(link, data);
    // Flags nothing when the names are unknown, so a rule is only marked missing against a list
    // actually read.
    const auto missing = [&](const GameRule &rule) {
        return names && !names->contains(rule.profile);
    };
    if (request.json) {
        QJsonArray entries;
        for (const GameRule &rule : rules.rules) {
            QJsonObject entry{{"game", rule.game}, {"profile", rule.profile}};
            if (names)
                entry.insert(QStringLiteral("profileMissing"), missing(rule));
            entries.append(entry);
        }
        out << QJsonDocument(QJsonObject{{"autoSwitch", rules.autoSwitch}, {"rules", entries}})
                   .toJson(QJsonDocument::Indented);
        return CliOk;
    }
    if (rules.rules.isEmpty()) {
        out << "No game is linked to a profile. Link one with: quorvane-cli games add EXE "
               "PROFILE\n";
        return CliOk;
    }
    // The column is at least 4 wide, the length of "Game", and grows to the longest game name. A
    // name of "rally.exe" makes it 9. The negative width in arg() pads on the right.
    int width = 4;
    for (const GameRule &rule : rules.rules)
        width = std::max(width, int(rule.game.size()));
    out << QStringLiteral("%1  %2\n").arg(QStringLiteral("Game"), -width).arg("Profile");
    for (const GameRule &rule : rules.rules)
        out << QStringLiteral("%1  %2\n")
                   .arg(rule.game, -width)
                   .arg(missing(rule) ? missingProfileText(rule.profile) : rule.profile);
    return CliOk;
}

int cannotWrite(QTextStream &err)
{
    err << "quorvane-cli: could not write " << rulesFileName() << "; nothing changed\n";
    return CliDeviceError;
}

// Keeps the link's status and the data's profile list fresh for the watcher:
// reconnects after a loss and reads the profiles again when their number
// changed. False while the wheel base cannot be reached.
bool refreshDevice(DeviceLink &link, DeviceData &data)
{
    if (!link.connected) {
        // Emptying the list means its size differs from the status count after a reconnect, so the
        // profiles are read again. With a count of 0, the sizes already match and nothing is read.
        data.profileList.clear();
        if (!link.openDevice())
            return false;
    }
    if (!askQuorvaneStatusNew(link))
        return false;
    if (data.profileList.size() != link.deviceStatus.profileCount) {
        data.profileList.clear();
        // The list stays empty while the count is impossibly large. True keeps the link counted as
        // present.
        if (link.deviceStatus.profileCount > kMaxProfileCount)
            return true; // nonsense count: connected, but the watcher waits
        if (!readAllProfiles(link, data.profileList)) {
            // A partial read is dropped, so the next call sees a size mismatch and tries again.
            data.profileList.clear();
            return false;
        }
    }
    return true;
}

// The window is not there to keep the names current (someone may rename a
// profile elsewhere), so they are read again whenever a switch may follow.
class WatchProfileSelector : public DeviceProfileSelector
{
public:
    WatchProfileSelector(DeviceLink &deviceLink, DeviceData &deviceData,
                         std::function<void(int)> selectProfile)
        : DeviceProfileSelector(std::move(selectProfile)), link(deviceLink), data(deviceData)
    {
        setDevice(link, data);
    }
    void refreshProfiles() override
    {
        // A failed read clears the list rather than leaving names that may be out of date. While
        // disconnected, the list is left as it is.
        if (link.connected && !readAllProfiles(link, data.profileList))
            data.profileList.clear();
    }

private:
    DeviceLink &link;
    DeviceData &data;
};

// Sleeps one poll interval on the device clock, waking early for a stop.
void waitForNextPoll(DeviceLink &link)
{
    Clock &clock = link.clock();
    const Stopwatch waited(clock);
    // Sleeps in slices of at most kStopCheckMs, and the last slice is cut to what remains. A 250
    // ms interval would be slept as 100, 100 and 50. Events are processed while it waits.
    while (!stopRequested && waited.elapsedMs() < kGamePollIntervalMs)
        clock.sleepProcessingEvents(
            int(std::min<qint64>(kStopCheckMs, kGamePollIntervalMs - waited.elapsedMs())));
}
} // namespace

QString checkGamesArguments(const QStringList &arguments)
{
    const QString action = arguments.value(0);
    const int count = arguments.size();
    if (count == 0)
        return QString();
    if (action == QLatin1String("add"))
        return count == 3 ? QString() : QStringLiteral("games add wants EXE PROFILE");
    if (action == QLatin1String("remove"))
        return count == 2 ? QString() : QStringLiteral("games remove wants EXE");
    return QStringLiteral("games knows add and remove, not %1").arg(action);
}

QString checkWatchArguments(const QStringList &arguments)
{
    return arguments.isEmpty() ? QString() : QStringLiteral("watch takes no argument");
}

int gamesCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                 QTextStream &err)
{
    const QString action = request.arguments.value(0);
    // No action means a listing; only add and remove write the file.
    if (action.isEmpty())
        return listGames(link, data, request, out, err);

    GameRulesFile file;
    QStringList problems;
    // Loads the file before editing it, so the edit works on what is on disk now.
    file.reloadIfChanged(&problems);
    printProblems(err, problems);
    const QString game = request.arguments.value(1);
    if (action == QLatin1String("add")) {
        QString error, before;
        const QString profile = request.arguments.value(2);
        // The callback notes the game's previous profile before addGameRule replaces it.
        // addGameRule's error is checked before the save result, so a refused rule is a usage
        // error.
        const bool saved = file.edit([&](GameRules &rules) {
            if (const int existing = findGameRule(rules.rules, game); existing >= 0)
                before = rules.rules[existing].profile;
            error = addGameRule(rules.rules, game, profile);
        });
        if (!error.isEmpty()) {
            err << "quorvane-cli: " << error << "\n";
            return CliUsageError;
        }
        if (!saved)
            return cannotWrite(err);
        // Looks the rule up again in the rules as they now stand, and prints it from there.
        const GameRule &rule = file.current().rules[findGameRule(file.current().rules, game)];
        out << rule.game << " now switches to profile " << rule.profile;
        if (!before.isEmpty() && before != rule.profile)
            out << " (was " << before << ")";
        out << "\n";
        return CliOk;
    }

    QString removed;
    const bool saved = file.edit([&](GameRules &rules) {
        // Keeps the game name as the rule stored it. If nothing matched, it stays empty and the
        // command fails as a usage error before the save result is looked at.
        if (const int existing = findGameRule(rules.rules, game); existing >= 0)
            removed = rules.rules[existing].game;
        removeGameRule(rules.rules, game);
    });
    if (removed.isEmpty()) {
        err << "quorvane-cli: no game named " << game << " is linked to a profile\n";
        return CliUsageError;
    }
    if (!saved)
        return cannotWrite(err);
    out << removed << " no longer switches profiles\n";
    return CliOk;
}

int watchCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                 QTextStream &err)
{
    // A single pass has nothing to wait for: no wheel base, no pass.
    if (request.once && !link.openDevice()) {
        err << openFailureMessage(link.lastOpenFailure(), deviceIdText(link));
        return CliDeviceError;
    }
    // The same choice as quorvane-cli select and the window's profile box.
    const int result = runGameWatch(
        link, data, request.once, [&link](int index) { selectProfile(link, uint16_t(index)); }, out,
        err);
    link.closeDevice();
    return result;
}

void requestWatchStop()
{
    stopRequested = true;
}

int runGameWatch(DeviceLink &link, DeviceData &data, bool once,
                 const std::function<void(int)> &select, QTextStream &out, QTextStream &err)
{
    // Clears any stop left from an earlier run, so it cannot end this one at once.
    stopRequested = false;
    GameRulesFile rules;
    WatchProfileSelector selector(link, data, select);
    GameWatcher watcher(selector);
    Clock &clock = link.clock();
    // People start the watch before the wheel base: until it has been found
    // once, it is awaited without a limit; only a loss after that has one.
    bool found = false;
    bool waitingSaid = false;
    // -1 means not lost. Otherwise it holds the clock time at which the first failure after
    // finding the device happened.
    qint64 lostAtMs = -1;

    if (!once)
        out << "Watching for linked games; Ctrl+C stops.\n";
    for (;;) {
        QStringList problems;
        // Only a changed file hands the rules to the watcher again and prints its problems.
        if (rules.reloadIfChanged(&problems)) {
            printProblems(err, problems);
            watcher.setRules(rules.current().rules);
            if (rules.current().rules.isEmpty())
                err << "quorvane-cli: no game is linked to a profile in " << rulesFileName()
                    << "\n";
        }

        if (refreshDevice(link, data)) {
            // "Found" is printed only if the wait was announced, and "back" only after a loss. An
            // uneventful connection prints nothing.
            if (!found && waitingSaid)
                out << "Found the wheel base.\n";
            else if (lostAtMs >= 0)
                out << "The wheel base is back.\n";
            found = true;
            lostAtMs = -1;
        } else if (!found) {
            // Before the first find, the wait has no limit and is announced once. With once,
            // nothing is announced.
            if (!once && !waitingSaid)
                err << openFailureMessage(link.lastOpenFailure(), deviceIdText(link))
                    << "quorvane-cli: waiting for it to be connected; Ctrl+C stops\n";
            waitingSaid = true;
        } else if (lostAtMs < 0) {
            lostAtMs = clock.nowMs();
            out << "Lost the wheel base; waiting for it.\n";
        } else if (clock.nowMs() - lostAtMs >= kWatchDeviceGraceMs) {
            err << "quorvane-cli: the wheel base did not come back within "
                << kWatchDeviceGraceMs / 1000 << " s\n";
            return CliDeviceError;
        }

        for (const QString &line : watcher.poll())
            out << line << "\n";
        // Flushes each pass so the lines appear while the loop runs, even when output goes to a
        // pipe.
        out.flush();

        if (once)
            break;
        waitForNextPoll(link);
        if (stopRequested)
            break;
    }

    // After its single pass, once reports failure if the link dropped or the selector is not ready
    // to switch. Otherwise it prints the watch status, provided any rules exist.
    if (once) {
        if (!link.connected) {
            err << "quorvane-cli: lost the wheel base while reading its profiles\n";
            return CliDeviceError;
        }
        if (!selector.ready()) {
            const ModeText mode = operatingModeText(link.deviceStatus.operatingMode,
                                                    link.deviceStatus.driveFwUpdateProgress);
            err << "quorvane-cli: the wheel base is not ready to switch profiles (operating mode "
                << link.deviceStatus.operatingMode
                << (mode.hasText ? QStringLiteral(": ") + mode.line.text : QString()) << ")\n";
            return CliDeviceError;
        }
        if (!rules.current().rules.isEmpty())
            out << gameWatchStatusText(watcher.status(), true, true) << "\n";
    } else {
        out << "Stopped.\n";
    }
    return CliOk;
}

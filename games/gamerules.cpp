/*
 * Keeps the game-to-profile rules in an INI file through QSettings. gameKey and findGameRule match
 * games by a normalized key, and addGameRule and removeGameRule edit a rule vector in memory.
 * loadGameRules and saveGameRules move that vector to and from disk, and loading reports each
 * skipped entry instead of failing. GameRulesFile wraps these with a remembered file stamp, so
 * reloadIfChanged rereads only after the file changed.
 */
#include "gamerules.h"

#include "inisafety.h"
#include "toolpaths.h"
#include "wirerecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
const QString kRulesArray = QStringLiteral("rules");
const QString kAutoSwitchKey = QStringLiteral("autoSwitch");
const QString kGameKey = QStringLiteral("game");
const QString kProfileKey = QStringLiteral("profile");
const QString kExeSuffix = QStringLiteral(".exe");

// Cuts at whichever of '/' or '\\' comes last, so Unix and Windows paths both work; with neither,
// lastIndexOf gives -1 and mid(0) keeps the whole name. Example: "C:\\Games/Foo.exe " gives
// "Foo.exe".
QString withoutFolder(const QString &name)
{
    const int slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(slash + 1).trimmed();
}

void useUtf8(QSettings &settings)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    settings.setIniCodec("UTF-8"); // Qt 6 reads and writes UTF-8 anyway
#else
    Q_UNUSED(settings)
#endif
}
} // namespace

QString gameKey(const QString &executable)
{
    // Lowered before the suffix test, so ".EXE" is chopped too. Example: "/opt/x/ACGame.EXE"
    // becomes "acgame.exe", then "acgame".
    QString key = withoutFolder(executable).toLower();
    if (key.endsWith(kExeSuffix))
        key.chop(kExeSuffix.size());
    return key;
}

int findGameRule(const QVector<GameRule> &rules, const QString &game)
{
    const QString key = gameKey(game);
    for (int i = 0; i < rules.size(); ++i) {
        // Keys are compared, not stored names, so "Game.exe" and "game" find the same rule; the
        // first match wins.
        if (gameKey(rules[i].game) == key)
            return i;
    }
    return -1;
}

QString addGameRule(QVector<GameRule> &rules, const QString &game, const QString &profile)
{
    const QString name = withoutFolder(game);
    if (gameKey(name).isEmpty())
        return QStringLiteral("Give the game's program name, such as acgame.exe.");
    if (profile.trimmed().isEmpty())
        return QStringLiteral("Choose the profile to link %1 to.").arg(name);
    if (profile.size() > kProfileNameCapacity)
        return QStringLiteral("A profile name has at most %1 characters; \"%2\" has %3, so no "
                              "profile can match it.")
            .arg(QString::number(kProfileNameCapacity), profile, QString::number(profile.size()));
    // Replacing in place keeps the rule's position in the vector; the stored game name takes the
    // new spelling.
    const int existing = findGameRule(rules, name);
    if (existing >= 0)
        rules[existing] = {name, profile};
    else
        rules.append({name, profile});
    return QString();
}

QString missingProfileText(const QString &profile)
{
    return QStringLiteral("%1 (no such profile)").arg(profile);
}

bool removeGameRule(QVector<GameRule> &rules, const QString &game)
{
    const int existing = findGameRule(rules, game);
    if (existing < 0)
        return false;
    rules.remove(existing);
    return true;
}

QString gameRulesPath()
{
    return toolConfigDir() + QStringLiteral("/gameprofiles.ini");
}

GameRulesLoad loadGameRules(const QString &path)
{
    GameRulesLoad load;
    // A missing file is not an error: the default load comes back, with no rules, autoSwitch true
    // and no problems.
    if (!QFileInfo::exists(path))
        return load;
    if (!iniFileSafeToRead(path)) {
        load.problems << QStringLiteral("%1 is not a settings file the tool can read.")
                             .arg(QDir::toNativeSeparators(path));
        return load;
    }
    QSettings settings(path, QSettings::IniFormat);
    useUtf8(settings);
    load.autoSwitch = settings.value(kAutoSwitchKey, true).toBool();

    // The entries as numbered, whatever "size" says: the file may be written by hand.
    settings.beginGroup(kRulesArray);
    // Sorted as numbers, since as strings "10" would precede "2". A non-numeric name converts to 0
    // and sorts among the low entries; it is reported below and not read.
    QStringList entries = settings.childGroups();
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    for (const QString &entry : entries) {
        bool numbered = false;
        entry.toLongLong(&numbered);
        const QString game =
            settings.value(entry + QLatin1Char('/') + kGameKey).toString().trimmed();
        const QString profile = settings.value(entry + QLatin1Char('/') + kProfileKey).toString();
        const QString where = QStringLiteral("Game profile entry %1").arg(entry);
        if (!numbered) {
            load.problems << where + QStringLiteral(": not a numbered entry, left out.");
        } else if (gameKey(game).isEmpty()) {
            load.problems << where + QStringLiteral(": no game named, left out.");
        } else if (profile.trimmed().isEmpty()) {
            load.problems << where + QStringLiteral(" (%1): no profile named, left out.").arg(game);
        } else if (const int first = findGameRule(load.rules, game); first >= 0) {
            load.problems << where + QStringLiteral(": a second rule for %1, left out (the "
                                                    "first links it to %2).")
                                         .arg(game, load.rules[first].profile);
        } else {
            load.rules.append({withoutFolder(game), profile});
        }
    }
    settings.endGroup();
    // Rules already gathered are still returned alongside this problem.
    if (settings.status() != QSettings::NoError)
        load.problems << QStringLiteral("%1 is not a settings file the tool can read.")
                             .arg(QDir::toNativeSeparators(path));
    return load;
}

bool saveGameRules(const QString &path, const GameRules &rules)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSettings reads the old file before it clears it; one it must not read
    // holds nothing the tool could keep anyway.
    if (QFileInfo::exists(path) && !iniFileSafeToRead(path))
        QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    useUtf8(settings);
    // clear() drops every key, stale array entries beyond the new size included, so the file holds
    // exactly these rules.
    settings.clear();
    settings.setValue(kAutoSwitchKey, rules.autoSwitch);
    // QSettings numbers array entries from 1 and adds a size key; loadGameRules ignores size and
    // reads the numbered groups.
    settings.beginWriteArray(kRulesArray, rules.rules.size());
    for (int i = 0; i < rules.rules.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kGameKey, rules.rules[i].game);
        settings.setValue(kProfileKey, rules.rules[i].profile);
    }
    settings.endArray();
    // Writes now, so status() below reports a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

GameRulesFile::GameRulesFile(QString path) : filePath(std::move(path)) {}

GameRulesFile::Stamp GameRulesFile::fileStamp() const
{
    const QFileInfo info(filePath);
    // A missing file gives the default stamp (null time, size -1), equal to that of any other
    // missing file, so a file that stays absent is not reread.
    if (!info.exists())
        return {};
    return {info.lastModified(), info.size()};
}

bool GameRulesFile::reloadIfChanged(QStringList *problems)
{
    const Stamp stamp = fileStamp();
    // The first call always reads, even when the file is missing and the stamp is the default one.
    if (everRead && stamp == readStamp)
        return false;
    GameRulesLoad load = loadGameRules(filePath);
    loaded = load;
    everRead = true;
    readStamp = stamp;
    if (problems)
        *problems = load.problems;
    return true;
}

bool GameRulesFile::edit(const std::function<void(GameRules &)> &change)
{
    // The problems of this read are dropped: copying into GameRules keeps only the rules and
    // autoSwitch.
    const GameRules before = loadGameRules(filePath);
    GameRules rules = before;
    change(rules);
    const bool unchanged = rules.rules == before.rules && rules.autoSwitch == before.autoSwitch;
    // An edit that changes nothing skips the write and counts as saved.
    const bool saved = unchanged || saveGameRules(filePath, rules);
    // After a failed save the file is read again, so loaded mirrors the disk and not the rejected
    // change. The stamp is taken after the write, so reloadIfChanged does not reread this
    // process's own write.
    loaded = saved ? rules : loadGameRules(filePath);
    everRead = true;
    readStamp = fileStamp();
    return saved;
}

/*
 * Turns a DeviceStatus into the status report twice, as aligned text lines and as a JSON object,
 * with both built from the same statustexts helpers for firmware, mode, fault and effect wording.
 * The helpers in the anonymous namespace build only the text rows that combine several fields. The
 * JSON form keeps the raw numbers next to their text and uses null where there is no wording or no
 * name. Neither function talks to the device: the caller supplies the status and, when it was
 * read, the active profile name.
 */
#include "statusreport.h"

#include "statustexts.h"

#include <QJsonArray>
#include <QStringList>

namespace {
// When operatingModeText has no wording for the mode, the raw number is shown instead, so mode 7
// prints "(mode 7)".
QString modeLine(const DeviceStatus &status)
{
    const ModeText mode = operatingModeText(status.operatingMode, status.driveFwUpdateProgress);
    return mode.hasText ? mode.line.text : QStringLiteral("(mode %1)").arg(status.operatingMode);
}

// Names are joined with commas, and each recently changed effect gets a trailing '*'. The star's
// footnote is added once, and only when at least one name carries a star: effects A and B where
// only B changed give "A, B*   (* changed ...)". An empty memory prints kEmptyEffectMemoryText
// rather than an empty value.
QString effectsLine(const DeviceStatus &status)
{
    const QVector<EffectEntry> effects =
        effectsInMemory(status.effectsInMemory, status.effectsRecentlyChanged);
    if (effects.isEmpty())
        return QLatin1String(kEmptyEffectMemoryText);
    QStringList names;
    bool anyRecent = false;
    for (const EffectEntry &effect : effects) {
        names << (effect.recentlyChanged ? effect.name + QLatin1Char('*') : effect.name);
        anyRecent = anyRecent || effect.recentlyChanged;
    }
    QString line = names.join(QStringLiteral(", "));
    if (anyRecent)
        line += QStringLiteral("   (* changed by the game in the last 30 s)");
    return line;
}

// An active index at or past profileCount is flagged together with the count, so index 4 on a base
// with 4 profiles reads "4 (no such profile; the wheel base has 4)". This check comes before the
// name is looked at. A missing or empty name leaves just the number.
QString activeProfileLine(const DeviceStatus &status, const std::optional<QString> &name)
{
    QString number = QString::number(status.activeProfile);
    if (status.activeProfile >= status.profileCount)
        return QStringLiteral("%1 (no such profile; the wheel base has %2)")
            .arg(number)
            .arg(status.profileCount);
    if (!name || name->isEmpty())
        return number;
    return QStringLiteral("%1 (%2)").arg(number, *name);
}

// A level with an empty name prints as the bare number; a named level prints as "level (name)".
QString verbosityLine(uint8_t level)
{
    const QString name = verbosityLevelName(level);
    return name.isEmpty() ? QString::number(level) : QStringLiteral("%1 (%2)").arg(level).arg(name);
}
} // namespace

QString statusReportText(const DeviceStatus &status,
                         const std::optional<QString> &activeProfileName)
{
    // The rows print in the order they are listed here.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Firmware version"),
         firmwareVersionText(status.fwMajor, status.fwMinor, status.fwBuild)},
        {QStringLiteral("Hardware revision"), hardwareRevisionText(status.hardwareRevision)},
        {QStringLiteral("Drive firmware"), driveFirmwareText(status.driveFwVersion)},
        {QStringLiteral("Operating mode"), modeLine(status)},
        {QStringLiteral("E-stop and faults"), estopFaultLine(status).text},
        {QStringLiteral("Active profile"), activeProfileLine(status, activeProfileName)},
        {QStringLiteral("Default profile"), QString::number(status.defaultProfile)},
        {QStringLiteral("Profile count"), QString::number(status.profileCount)},
        {QStringLiteral("Effects in memory"), effectsLine(status)},
        {QStringLiteral("Bus error counter"), QString::number(status.busErrorCounter)},
        {QStringLiteral("Event log verbosity"), verbosityLine(status.eventLogVerbosity)},
    };
    QString text;
    // The label and its colon are left-aligned in 20 columns because the field width is negative,
    // so the values line up in one column. "Firmware version:" is 17 characters, so it gets 3 pad
    // spaces plus the separating space. A longer label is not cut.
    for (const auto &[label, value] : rows)
        text += QStringLiteral("%1 %2\n").arg(label + QLatin1Char(':'), -20).arg(value);
    return text;
}

QJsonObject statusReportJson(const DeviceStatus &status,
                             const std::optional<QString> &activeProfileName)
{
    // Unlike the text form, operatingModeText goes out as null when there is no wording, not as
    // the "(mode N)" fallback.
    const ModeText mode = operatingModeText(status.operatingMode, status.driveFwUpdateProgress);
    QJsonArray effects;
    // Each effect becomes a name and a recentlyChanged flag. An empty memory gives an empty array,
    // not the empty-memory text.
    for (const EffectEntry &effect :
         effectsInMemory(status.effectsInMemory, status.effectsRecentlyChanged))
        effects.append(QJsonObject{{QStringLiteral("name"), effect.name},
                                   {QStringLiteral("recentlyChanged"), effect.recentlyChanged}});
    // driveFaults and busErrorCounter are widened to qint64 because QJsonValue has no unsigned
    // constructor. activeProfileName is null only for nullopt; an empty name stays an empty string
    // here, while the text form hides it.
    return QJsonObject{
        {QStringLiteral("firmwareVersion"),
         firmwareVersionText(status.fwMajor, status.fwMinor, status.fwBuild)},
        {QStringLiteral("hardwareRevision"), status.hardwareRevision},
        {QStringLiteral("hardwareRevisionText"), hardwareRevisionText(status.hardwareRevision)},
        {QStringLiteral("driveFirmwareVersion"), status.driveFwVersion},
        {QStringLiteral("driveFirmwareText"), driveFirmwareText(status.driveFwVersion)},
        {QStringLiteral("operatingMode"), status.operatingMode},
        {QStringLiteral("operatingModeText"),
         mode.hasText ? QJsonValue(mode.line.text) : QJsonValue()},
        {QStringLiteral("estopPressed"), (status.statusFlags & kStatusEstopPressed) != 0},
        {QStringLiteral("driveFaults"), qint64(status.driveFaults)},
        {QStringLiteral("estopFaultText"), estopFaultLine(status).text},
        {QStringLiteral("activeProfile"), status.activeProfile},
        {QStringLiteral("activeProfileName"),
         activeProfileName ? QJsonValue(*activeProfileName) : QJsonValue()},
        {QStringLiteral("defaultProfile"), status.defaultProfile},
        {QStringLiteral("profileCount"), status.profileCount},
        {QStringLiteral("effects"), effects},
        {QStringLiteral("busErrorCounter"), qint64(status.busErrorCounter)},
        {QStringLiteral("eventLogVerbosity"), status.eventLogVerbosity},
        {QStringLiteral("eventLogVerbosityText"), verbosityLevelName(status.eventLogVerbosity)},
    };
}

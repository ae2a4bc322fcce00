/*
 * Builds the support report: one JSON object holding the tool and system details, the device's
 * identity, each device record both decoded and as raw hex bytes, the event log, the USB link
 * figures, the recent input and the findings with their summary. It also renders the findings as
 * wrapped plain text. The helpers in the anonymous namespace each build one section from the
 * snapshot and share no state. A caller builds the object with supportReportJson, may check the
 * target path first with supportReportPathProblem, and then hands the object to
 * writeSupportReport, with supportReportFileName supplying a timestamped default name.
 */
#include "supportreport.h"

#include "deviceids.h"
#include "devicesnapshot.h"
#include "linkreport.h"
#include "profilefields.h"
#include "profilefile.h"
#include "settingsreport.h"
#include "statusreport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSysInfo>
#include <algorithm>

namespace {
// The limit counts the indent as well as the words.
constexpr int kTextWidth = 78;
// Written into the report as formatVersion.
constexpr int kReportFormatVersion = 1;

// Words on lines of at most kTextWidth characters, each line indented.
QString wrapped(const QString &text, const QString &indent)
{
    // Words are never split, so a single word longer than the width gets a line of its own and
    // runs past it. Empty text still gives one line holding just the indent.
    QString result;
    QString line = indent;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A line breaks only when it already holds a word, so a long first word never leaves an
        // empty indented line behind. Example: the line "  abc" (5 characters) and a 73-character
        // word give 5 + 1 + 73 = 79 > 78, so the line ends before that word.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kTextWidth) {
            result += line + QLatin1Char('\n');
            line = indent;
        }
        if (line.size() > indent.size())
            line += QLatin1Char(' ');
        line += word;
    }
    return result + line + QLatin1Char('\n');
}

// Copies the record's bytes in memory order, padding included, as two lowercase hex digits per
// byte.
template <typename Record> QString hex(const Record &record)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(&record), sizeof record).toHex());
}

QString versionText(const FirmwareVersion &version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.build);
}

// The fields quorvane-cli's status leaves out, so that every named field of
// the raw bytes is there decoded too.
QJsonObject decodedStatus(const DiagnosisSnapshot &snapshot)
{
    const DeviceStatus &status = snapshot.status;
    std::optional<QString> activeName;
    // An active profile index past the downloaded records leaves the name out instead of reading
    // out of range.
    if (status.activeProfile < snapshot.profiles.size())
        activeName = profileName(snapshot.profiles[status.activeProfile]);
    QJsonObject decoded = statusReportJson(status, activeName);
    decoded.insert(QStringLiteral("firmwareMajor"), status.fwMajor);
    decoded.insert(QStringLiteral("firmwareMinor"), status.fwMinor);
    decoded.insert(QStringLiteral("firmwareBuild"), status.fwBuild);
    decoded.insert(QStringLiteral("statusFlags"), status.statusFlags);
    decoded.insert(QStringLiteral("driveReportsFaults"),
                   (status.statusFlags & kStatusDriveFault) != 0);
    decoded.insert(QStringLiteral("settingsUnsaved"), status.settingsUnsaved);
    decoded.insert(QStringLiteral("indexPointFound"), status.indexPointFound);
    decoded.insert(QStringLiteral("drcBytesReceived"), status.drcBytesReceived);
    decoded.insert(QStringLiteral("driveFwUpdateProgress"), status.driveFwUpdateProgress);
    decoded.insert(QStringLiteral("effectsInMemory"), qint64(status.effectsInMemory));
    decoded.insert(QStringLiteral("effectsRecentlyChanged"), qint64(status.effectsRecentlyChanged));
    decoded.insert(QStringLiteral("motorInitialized"), status.motorInitialized);
    return decoded;
}

QJsonObject toolSection(const DiagnosisSnapshot &snapshot)
{
    return QJsonObject{
        {"version", versionText(snapshot.toolVersion)},
        {"includedFirmware", versionText(snapshot.includedFirmware)},
        {"qtVersion", QString::fromLatin1(qVersion())},
        {"hidapiVersion", snapshot.identity.hidLibraryVersion},
        {"operatingSystem", QSysInfo::prettyProductName()},
        {"kernel", QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {"cpuArchitecture", QSysInfo::currentCpuArchitecture()},
    };
}

QJsonObject deviceSection(const DiagnosisSnapshot &snapshot)
{
    const DeviceIdentity &identity = snapshot.identity;
    return QJsonObject{
        {"connected", snapshot.connected},
        {"openedButNotAnswering", snapshot.notAnswering},
        {"usbId", formatDeviceIds(identity.ids.vendorId, identity.ids.productId)},
        {"vendorId", identity.ids.vendorId},
        {"productId", identity.ids.productId},
        {"manufacturer", identity.manufacturer},
        {"product", identity.product},
        {"serial", identity.serial},
    };
}

// Every record, the safe profile 0 included; and the user's profiles as an
// export writes them, so support can import them as they are.
QJsonObject profilesSection(const DiagnosisSnapshot &snapshot)
{
    QJsonArray records;
    for (size_t index = 0; index < snapshot.profiles.size(); ++index) {
        const ProfileRecord &record = snapshot.profiles[index];
        records.append(
            QJsonObject{{"decoded", profileJson(int(index), record)}, {"raw", hex(record)}});
    }
    // The profile file gets only the user's profiles: record 0 is skipped, and the list stops at
    // the device's profile count or the number of records, whichever is smaller. Example: a count
    // of 4 with 6 records gives records 1 to 3.
    const auto end =
        std::ptrdiff_t(std::min<size_t>(snapshot.status.profileCount, snapshot.profiles.size()));
    // With no records, end is 0 and min(1, end) is 0, so the range stays empty and never starts
    // past the vector's end.
    const std::vector<ProfileRecord> userProfiles(snapshot.profiles.begin() +
                                                      std::min<std::ptrdiff_t>(1, end),
                                                  snapshot.profiles.begin() + end);
    return QJsonObject{{"records", records},
                       {"profileFile", QString::fromUtf8(profileFileText(userProfiles))}};
}

QJsonValue eventLogSection(const DiagnosisSnapshot &snapshot)
{
    // The key is kept with a null value, so a reader can tell the log was not downloaded.
    if (!snapshot.eventLog)
        return QJsonValue(); // not downloaded
    const EventRing &ring = *snapshot.eventLog;
    QJsonArray codes, parameters;
    // The ring goes out in storage order, together with headIndex, so a reader can rebuild the
    // entry order from the raw values.
    for (int i = 0; i < kEventRingSize; ++i) {
        codes.append(ring.codes[size_t(i)]);
        parameters.append(ring.parameters[size_t(i)]);
    }
    return QJsonObject{
        {"lines", eventLogJson(ring)},
        {"ring",
         QJsonObject{{"headIndex", ring.headIndex}, {"codes", codes}, {"parameters", parameters}}},
    };
}
} // namespace

// Starts with the summary line. Each finding then follows after a blank line, with its title flush
// left and its explanation, advice and optional command indented by two spaces.
QString findingsText(const QVector<Finding> &findings)
{
    QString text = findingsSummary(findings) + QLatin1Char('\n');
    for (const Finding &finding : findings) {
        QString severity = severityName(finding.severity);
        // Capitalises the first letter, turning "problem" into "Problem".
        severity[0] = severity[0].toUpper();
        text += QLatin1Char('\n') + wrapped(severity + QStringLiteral(": ") + finding.title, {});
        text += wrapped(finding.explanation, QStringLiteral("  "));
        text += wrapped(QStringLiteral("What to do: ") + finding.advice, QStringLiteral("  "));
        if (!finding.command.isEmpty())
            text += wrapped(QStringLiteral("From the command line: ") + finding.command,
                            QStringLiteral("  "));
    }
    return text;
}

// The command is left out of the JSON. eventLogLine appears only for event log findings, whose
// logLine is at least 1.
QJsonArray findingsJson(const QVector<Finding> &findings)
{
    QJsonArray array;
    for (const Finding &finding : findings) {
        QJsonObject object{{"key", finding.key},
                           {"severity", severityName(finding.severity)},
                           {"title", finding.title},
                           {"explanation", finding.explanation},
                           {"advice", finding.advice}};
        if (finding.logLine > 0)
            object.insert(QStringLiteral("eventLogLine"), finding.logLine);
        array.append(object);
    }
    return array;
}

QJsonObject supportReportJson(const DiagnosisSnapshot &snapshot, const QVector<Finding> &findings,
                              const QDateTime &created)
{
    // Indexing modes 1 and 2 count as configured, and hardwareJson is told which case applies.
    const bool configured =
        snapshot.hardware.indexingMode == 1 || snapshot.hardware.indexingMode == 2;
    return QJsonObject{
        {"report", "Quorvane support report"},
        {"formatVersion", kReportFormatVersion},
        // In UTC, marked so: support reads reports from every time zone.
        {"created", created.toUTC().toString(Qt::ISODate)},
        {"tool", toolSection(snapshot)},
        {"device", deviceSection(snapshot)},
        {"status",
         QJsonObject{{"decoded", decodedStatus(snapshot)}, {"raw", hex(snapshot.status)}}},
        {"hardware", QJsonObject{{"decoded", hardwareJson(snapshot.hardware, configured)},
                                 {"raw", hex(snapshot.hardware)}}},
        {"analog",
         QJsonObject{{"decoded", analogJson(snapshot.analog)}, {"raw", hex(snapshot.analog)}}},
        {"profiles", profilesSection(snapshot)},
        {"eventLog", eventLogSection(snapshot)},
        {"usbLink", snapshot.link ? QJsonValue(linkHealthJson(*snapshot.link)) : QJsonValue()},
        // The wheel and the pedals as the Live view's recording file has them.
        {"recentInput", snapshot.recentInputCsv.isEmpty()
                            ? QJsonValue()
                            : QJsonValue(QJsonObject{
                                  {"seconds", kRecentInputSeconds},
                                  {"recordingCsv", QString::fromUtf8(snapshot.recentInputCsv)}})},
        {"summary", findingsSummary(findings)},
        {"findings", findingsJson(findings)},
    };
}

// Returns an empty string when none of the checks fire. It checks the path in order: is it a
// folder, does its parent folder exist, and is that folder writable. It never tries to write, so
// writeSupportReport can still fail.
QString supportReportPathProblem(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString reason;
    if (file.isDir())
        reason = QStringLiteral("it is a folder");
    else if (!folder.isDir())
        reason = QStringLiteral("there is no folder %1").arg(folder.filePath());
    else if (!folder.isWritable())
        reason = QStringLiteral("the folder %1 is not writable").arg(folder.filePath());
    return reason.isEmpty() ? QString()
                            : QStringLiteral("Could not write %1: %2").arg(path, reason);
}

bool writeSupportReport(const QString &path, const QJsonObject &report, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(report).toJson(QJsonDocument::Indented));
    // Commit also fails when an earlier write failed, which is why the write call's result goes
    // unchecked.
    if (!file.commit()) {
        error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The time is used as given, in its own time zone. The fixed-width digits make names sort by time,
// but two reports made within the same second get the same name.
QString supportReportFileName(const QDateTime &when)
{
    return QStringLiteral("quorvane-support-report-%1.json")
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

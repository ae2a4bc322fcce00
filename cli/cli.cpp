/*
 * Turns the command line into a CliRequest and runs one command on the wheel base.
 * parseCliArguments separates options from the command word and its arguments, finds the command
 * in the kCommands table, and checks the arguments. Each argument is checked by its name in the
 * table (N, NAME, FILE, LEVEL), or the entry supplies its own checker. runCliCommand finds the
 * entry again, runs the entry's pre-open check, opens the device (or its boot loader, for entries
 * that allow it), calls the handler and closes the device. Handlers print JSON or text to out and
 * problems to err, and return a CliExit value: CliDeviceError when the device stops answering,
 * CliUsageError for bad input.
 */
#include "cli.h"

#include "accesstexts.h"
#include "analogfile.h"
#include "blocktransfer.h"
#include "commands.h"
#include "commandsupport.h"
#include "devicesession.h"
#include "devicesnapshot.h"
#include "eventlog.h"
#include "gamecommands.h"
#include "livecommands.h"
#include "profilecommands.h"
#include "profilefields.h"
#include "profilemanagement.h"
#include "profiletransfer.h"
#include "settingsreport.h"
#include "status.h"
#include "statusreport.h"
#include "statustexts.h"
#include "supportreport.h"
#include "updatecommand.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {
using CommandHandler = int (*)(DeviceLink &, DeviceData &, const CliRequest &, QTextStream &,
                               QTextStream &);
} // namespace

QString deviceIdText(const DeviceLink &link)
{
    // Uses the ids the link was set to look for, so the message can name the device even when
    // opening it failed.
    return formatDeviceIds(link.ids().vendorId, link.ids().productId);
}

int deviceLost(const DeviceLink &link, QTextStream &err, const QString &during)
{
    // Returns the exit status, so a handler can end with a single `return deviceLost(...)`.
    err << "quorvane-cli: lost the wheel base (USB id " << deviceIdText(link) << ") while "
        << during << "\n";
    return CliDeviceError;
}

void printJson(QTextStream &out, const QJsonObject &object)
{
    out << QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool isTerminal(QTextStream &stream)
{
    // qobject_cast gives null when the stream writes to a string or a device that is not a QFile.
    // A QFile that is not open reports a handle of -1, so both cases count as "not a terminal".
    const auto *file = qobject_cast<QFile *>(stream.device());
    return file && file->handle() >= 0 && isatty(file->handle());
}

QString progressBar(qint64 done, qint64 total)
{
    constexpr int kBarWidth = 40;
    // Multiplies before dividing so integer division does not round the share to zero. For
    // example, 30 done of 120 gives 30*40/120 = 10 '#' and 30 '.'. Values of done outside 0..total
    // are clamped first. A total of 0 or less draws a full bar instead of dividing by zero.
    const int filled = total > 0 ? int(std::clamp<qint64>(done, 0, total) * kBarWidth / total) : kBarWidth;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(kBarWidth - filled, QLatin1Char('.')) + QLatin1Char(']');
}

// Asks the status, then checks the profile number given against it.
// 0 when both are fine, otherwise the exit status.
int statusAndProfileArgument(DeviceLink &link, const CliRequest &request, QTextStream &err,
                             uint16_t &index)
{
    // The status comes first because it carries the profile count that the argument is checked
    // against.
    if (!askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("asking its status"));
    const uint given = request.arguments.value(0).toUInt();
    // Profiles are numbered from 0. With a profileCount of 5, the number 5 is refused and the
    // message gives the range as "0 to 4".
    if (given >= link.deviceStatus.profileCount) {
        err << "quorvane-cli: there is no profile " << request.arguments.value(0)
            << ": the wheel base has " << link.deviceStatus.profileCount << " (0 to "
            << link.deviceStatus.profileCount - 1 << ")\n";
        return CliUsageError;
    }
    // The value is below profileCount here, so it is a valid profile number.
    index = uint16_t(given);
    return CliOk;
}

int readProfilesAndStatus(DeviceLink &link, DeviceData &data, QTextStream &err)
{
    if (!askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("asking its status"));
    // A count above kMaxProfileCount is treated as a device fault, and no profiles are read.
    if (link.deviceStatus.profileCount > kMaxProfileCount) {
        err << "quorvane-cli: the wheel base reports " << link.deviceStatus.profileCount
            << " profiles, more than it can hold\n";
        return CliDeviceError;
    }
    if (!readAllProfiles(link, data.profileList))
        return deviceLost(link, err, QStringLiteral("reading its profiles"));
    return CliOk;
}

namespace {
int statusCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    if (!askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("asking its status"));
    const DeviceStatus &status = link.deviceStatus;
    std::optional<QString> activeName;
    // An active index outside the profile range leaves activeName empty, so the report is built
    // without a profile name and no extra read is made.
    if (status.activeProfile < status.profileCount) {
        ProfileRecord active;
        if (!getProfileData(link, status.activeProfile, active))
            return deviceLost(link, err,
                              QStringLiteral("reading profile %1").arg(status.activeProfile));
        activeName = profileName(active);
    }
    if (request.json)
        printJson(out, statusReportJson(status, activeName));
    else
        out << statusReportText(status, activeName);
    return CliOk;
}

int profilesCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                    QTextStream &err)
{
    // A non-zero result is already the exit status, and its message has been printed.
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;
    std::vector<ProfileListEntry> entries;
    // The list's position is the profile number. The active and default marks come from comparing
    // that position with the status just read.
    for (size_t index = 0; index < data.profileList.size(); ++index)
        entries.push_back({int(index), profileName(*data.profileList[index]),
                           index == link.deviceStatus.activeProfile,
                           index == link.deviceStatus.defaultProfile});
    if (request.json)
        printJson(out, QJsonObject{{"activeProfile", link.deviceStatus.activeProfile},
                                   {"defaultProfile", link.deviceStatus.defaultProfile},
                                   {"profiles", profileListJson(entries)}});
    else
        out << profileListText(entries);
    return CliOk;
}

int profileCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                   QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = statusAndProfileArgument(link, request, err, index))
        return failed;
    ProfileRecord record;
    if (!getProfileData(link, index, record))
        return deviceLost(link, err, QStringLiteral("reading profile %1").arg(index));
    if (request.json)
        printJson(out, profileJson(index, record));
    else
        out << profileText(index, record);
    return CliOk;
}

int selectCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = statusAndProfileArgument(link, request, err, index))
        return failed;
    ProfileRecord record;
    // The steps run in order and stop at the first failure. First the selection, then a fresh
    // status to see which profile is active, then the profile's record for its name. Any result
    // other than Done from selectProfile is reported as a lost device.
    if (selectProfile(link, index) != ProfileAction::Done || !askQuorvaneStatusNew(link) ||
        !getProfileData(link, index, record))
        return deviceLost(link, err, QStringLiteral("activating profile %1").arg(index));
    // A device that answered but kept another profile active is a device error, not a lost device.
    if (link.deviceStatus.activeProfile != index) {
        err << "quorvane-cli: the wheel base did not activate profile " << index << "; profile "
            << link.deviceStatus.activeProfile << " is still active\n";
        return CliDeviceError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"activeProfile", index}, {"name", profileName(record)}});
    else
        out << "Active profile: " << index << " (" << profileName(record) << ")\n";
    return CliOk;
}

int hardwareCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                    QTextStream &err)
{
    // This result is whether the hardware is configured, not whether the read worked. A lost link
    // is detected through link.connected afterwards.
    const bool configured = getHardwareData(link, data);
    if (!link.connected)
        return deviceLost(link, err, QStringLiteral("reading its hardware settings"));
    if (request.json)
        printJson(out, hardwareJson(data.lastReceivedHardwareSettings, configured));
    else
        out << hardwareText(data.lastReceivedHardwareSettings, configured);
    return CliOk;
}

int analogExport(DeviceLink &link, DeviceData &data, const CliRequest &request, const QString &path,
                 QTextStream &out, QTextStream &err)
{
    // The settings are read from the device first, so the file holds what is in use now.
    if (!getAnalogData(link, data.analogSettings))
        return deviceLost(link, err, QStringLiteral("reading its analog settings"));
    QString problem;
    // A write failure is a problem with the path, so it exits with CliUsageError rather than a
    // device error.
    if (!writeAnalogSettingsFile(path, data.analogSettings, &problem)) {
        err << "quorvane-cli: could not write " << path << ": " << problem << "\n";
        return CliUsageError;
    }
    if (request.json)
        printJson(out,
                  QJsonObject{{"exportedTo", path}, {"axes", analogJson(data.analogSettings)}});
    else
        out << "Exported to " << path << "\n";
    return CliOk;
}

// Like the window's import: the wheel base takes the settings into its
// working copy, which a save makes permanent.
int analogImport(DeviceLink &link, DeviceData &data, const CliRequest &request, const QString &path,
                 QTextStream &out, QTextStream &err)
{
    AnalogSettings loaded;
    if (!readAnalogSettingsFile(path, loaded)) {
        // QFileInfo::exists separates a path that does not exist from a file that exists but could
        // not be read as analog settings.
        err << "quorvane-cli: could not load " << path << ": "
            << (QFileInfo::exists(path)
                    ? "not a readable analog settings file (its group needs a \"ypin\" key)"
                    : "no such file")
            << "\n";
        return CliUsageError;
    }
    data.analogSettings = loaded;
    // Sends the settings, then reads them back into the same struct, so the comparison below sees
    // what the device actually holds.
    if (!setAnalogData(link, data.analogSettings) || !getAnalogData(link, data.analogSettings))
        return deviceLost(link, err, QStringLiteral("sending the analog settings"));
    // Compares the read-back settings with the loaded ones byte for byte. Any difference means the
    // device did not keep them.
    if (std::memcmp(&data.analogSettings, &loaded, sizeof loaded) != 0) {
        err << "quorvane-cli: the wheel base did not take the analog settings from " << path
            << "\n";
        return CliDeviceError;
    }
    if (request.json) {
        printJson(out,
                  QJsonObject{{"loadedFrom", path}, {"axes", analogJson(data.analogSettings)}});
    } else {
        out << "Loaded from " << path << " (in use now; not yet saved to the wheel base's flash)\n"
            << analogText(data.analogSettings);
    }
    return CliOk;
}

int analogCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    // checkAnalogArguments has already ensured that export and import come with a non-empty path
    // in argument 1. With no arguments, the settings are only shown.
    const QString action = request.arguments.value(0);
    if (action == QLatin1String("export"))
        return analogExport(link, data, request, request.arguments.value(1), out, err);
    if (action == QLatin1String("import"))
        return analogImport(link, data, request, request.arguments.value(1), out, err);
    if (!getAnalogData(link, data.analogSettings))
        return deviceLost(link, err, QStringLiteral("reading its analog settings"));
    if (request.json)
        printJson(out, QJsonObject{{"axes", analogJson(data.analogSettings)}});
    else
        out << analogText(data.analogSettings);
    return CliOk;
}

// No argument, or export/import and a file.
QString checkAnalogArguments(const QStringList &arguments)
{
    // For example, ["export", "a.ini"] passes, while ["export"], ["import", ""] and ["show"] all
    // get the usage message.
    if (arguments.isEmpty())
        return QString();
    const QString action = arguments.value(0);
    if ((action == QLatin1String("export") || action == QLatin1String("import")) &&
        arguments.size() == 2 && !arguments[1].isEmpty())
        return QString();
    return QStringLiteral("analog takes no argument, or export FILE, or import FILE");
}

int eventlogCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                    QTextStream &err)
{
    EventRing ring;
    // A failed download has its own message rather than deviceLost, because the device may still
    // be connected but have sent a bad page.
    if (!downloadEventLog(link, ring)) {
        err << "quorvane-cli: could not download the event log from the wheel base (USB id "
            << deviceIdText(link) << "): it stopped answering or sent a bad page\n";
        return CliDeviceError;
    }
    // The device pauses its logging for the download.
    sendCommand(link, Command::ResumeEventLogging);
    if (request.json)
        printJson(out, QJsonObject{{"events", eventLogJson(ring)}});
    else
        for (const QString &line : decodeEventLog(ring))
            out << line << "\n";
    return CliOk;
}

int verbosityCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                     QTextStream &err)
{
    // The parser has already limited LEVEL to kVerbosityLevelCount - 1, so the cast keeps the
    // value.
    const uint16_t level = uint16_t(request.arguments.value(0).toUInt());
    // A fresh status is needed to read back the verbosity the device actually uses.
    if (!setEventLogVerbosity(link, level) || !askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("setting the event log verbosity"));
    if (link.deviceStatus.eventLogVerbosity != level) {
        err << "quorvane-cli: the wheel base kept verbosity " << link.deviceStatus.eventLogVerbosity
            << "\n";
        return CliDeviceError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"eventLogVerbosity", level},
                                   {"eventLogVerbosityText", verbosityLevelName(level)}});
    else
        out << "Event log verbosity: " << level << " (" << verbosityLevelName(level) << ")\n";
    return CliOk;
}

// The device's state, every profile, the settings blocks and, when asked
// for, the event log. 0 when all was read, otherwise the exit status.
int readForDiagnosis(DeviceLink &link, DeviceData &data, bool withEventLog, QTextStream &err,
                     DiagnosisSnapshot &snapshot)
{
    // Uses the same snapshot that diagnose and report work from. A failed read is reported as a
    // lost device.
    if (!readDeviceSnapshot(link, data, shippedFirmwareVersion(), snapshot))
        return deviceLost(link, err, QStringLiteral("reading its state"));
    // One that does not answer has no event log to give; what it is, is the finding.
    if (withEventLog && snapshot.connected && !downloadEventLogInto(link, snapshot))
        return deviceLost(link, err, QStringLiteral("downloading its event log"));
    return CliOk;
}

int diagnoseCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                    QTextStream &err)
{
    DiagnosisSnapshot snapshot;
    // Only --eventlog makes diagnose download the log; report always passes true.
    if (const int failed = readForDiagnosis(link, data, request.eventLog, err, snapshot))
        return failed;
    const QVector<Finding> findings = diagnose(snapshot);
    if (request.json)
        printJson(out, QJsonObject{{"summary", findingsSummary(findings)},
                                   {"eventLogIncluded", bool(snapshot.eventLog)},
                                   {"findings", findingsJson(findings)}});
    else
        out << findingsText(findings);
    return CliOk;
}

// Support wants everything, so the report always holds the event log.
int reportCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    DiagnosisSnapshot snapshot;
    if (const int failed = readForDiagnosis(link, data, true, err, snapshot))
        return failed;
    const QVector<Finding> findings = diagnose(snapshot);
    const QString path = request.arguments.value(0);
    QString error;
    // The report is stamped with the current UTC time. A write failure exits with CliUsageError,
    // since it is a problem with the path.
    if (!writeSupportReport(
            path, supportReportJson(snapshot, findings, QDateTime::currentDateTimeUtc()), error)) {
        err << "quorvane-cli: " << error << "\n";
        return CliUsageError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"writtenTo", path}, {"summary", findingsSummary(findings)}});
    else
        out << "Support report written to " << path << " (" << findingsSummary(findings) << ")\n";
    return CliOk;
}

// Reading the device takes seconds: a path that cannot be written is said at once.
int checkReportPath(DeviceLink &, DeviceData &, const CliRequest &request, QTextStream &,
                    QTextStream &err)
{
    // Runs as the report entry's pre-open check, before the device is opened.
    const QString problem = supportReportPathProblem(request.arguments.value(0));
    if (problem.isEmpty())
        return CliOk;
    err << "quorvane-cli: " << problem << "\n";
    return CliUsageError;
}

// Fails on any text toUInt cannot read, such as an empty or negative value, and on any value above
// limit. With limit 2, "2" passes and "3" fails.
bool isNumber(const QString &text, uint limit)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok && value <= limit;
}

// One row of the command table: the command's name, how its arguments are checked, which handler
// runs it, and how it is opened.
struct CommandEntry
{
    const char *name;
    const char *argumentName; // nullptr: none; several separated by blanks
    // Applies to every argument whose name is neither NAME nor FILE, such as N, LEVEL or SECONDS.
    uint argumentLimit;       // largest value a number argument (N, LEVEL) may take
    CommandHandler handler;
    const char *help;
    // Checks arguments of another shape than one number; the usage error or
    // an empty text.
    QString (*checkArguments)(const QStringList &) = nullptr;
    // When false, runCliCommand neither opens nor closes the device. The handler opens it itself
    // if it needs it.
    bool needsDevice = true;
    // Checks that need no device, run before it is opened; a non-zero result ends the command.
    CommandHandler beforeOpening = nullptr;
    // Also runs on a device that waits in its boot loader (after an update that failed).
    bool takesBootloader = false;
};
// The order of the table is the order of the usage text. findCommand returns the first row whose
// name matches.
const CommandEntry kCommands[] = {
    {"status", nullptr, 0, statusCommand,
     "firmware, operating mode, E-stop and faults, profiles, effects"},
    {"profiles", nullptr, 0, profilesCommand, "every profile, the active and default marked"},
    {"profile", "N", 0xFFFF, profileCommand, "every setting of profile N"},
    {"select", "N", 0xFFFF, selectCommand, "make profile N the active one"},
    {"hardware", nullptr, 0, hardwareCommand, "motor, encoder, bumpstop and spring settings"},
    {"analog", "[export|import FILE]", 0, analogCommand,
     "routing and calibration of the seven analog axes, or their settings file",
     checkAnalogArguments},
    {"eventlog", nullptr, 0, eventlogCommand, "the device's event log, oldest first"},
    {"verbosity", "LEVEL", kVerbosityLevelCount - 1, verbosityCommand,
     "what the device logs: 0 normal, 1 effect creation, 2 effect values"},
    {"add", "NAME", 0, addCommand, "add a new profile named NAME and make it active"},
    {"copy", nullptr, 0, copyCommand, "add a copy of the active profile and make it active"},
    {"delete", "N", 0xFFFF, deleteCommand, "delete profile N; the safe profile 0 becomes active"},
    {"rename", "N NAME", 0xFFFF, renameCommand, "name profile N NAME"},
    {"default", "N", 0xFFFF, defaultCommand, "start the wheel base with profile N"},
    {"export", "FILE", 0, exportCommand, "write every user profile to the profile file FILE"},
    {"import", "FILE", 0, importCommand, "add the profiles of the profile file FILE"},
    {"save", nullptr, 0, saveCommand, "make the device's settings permanent (save to flash)"},
    {"games", "[add EXE PROFILE | remove EXE]", 0, gamesCommand,
     "list the games linked to profiles, link one, unlink one", checkGamesArguments, false},
    {"watch", "[--once]", 0, watchCommand,
     "switch to a game's profile while it runs (--once: apply now and exit)", checkWatchArguments,
     false},
    {"diagnose", nullptr, 0, diagnoseCommand,
     "what is wrong and what to try (--eventlog: read the event log too)"},
    {"report", "FILE", 0, reportCommand,
     "write a support report (JSON, event log included) to FILE", nullptr, true, checkReportPath},
    {"update", "[FILE]", 0, updateCommand,
     "upload the firmware image FILE and start it (with --simulate, FILE may be left out: the "
     "virtual wheel base's own image)",
     checkUpdateArguments, true, checkUpdateImage, true},
    {"record", "SECONDS FILE", kLongestRecordSeconds, recordCommand,
     "record the wheel and the pedals for SECONDS into the Live view's recording file FILE (CSV)",
     nullptr, true, checkRecordingPath},
    {"link", nullptr, 0, linkCommand,
     "the USB link's figures over 3 s: report rate, gaps, stalls, reply round trips"},
    {"backup", "DIR", 0, backupCommand,
     "save the profiles, analog and hardware settings as a backup set in the folder DIR",
     checkBackupArguments},
};

// Checks one argument by what its name says it holds.
QString argumentProblem(const CommandEntry &entry, const QString &name, const QString &value)
{
    // Arguments are checked by their names in the table. For rename "3 Rally", "3" is checked as a
    // number up to 0xFFFF and "Rally" as a profile name.
    if (name == QLatin1String("NAME"))
        return isValidProfileName(value)
                   ? QString()
                   : QStringLiteral("%1 wants a NAME of 1 to %2 characters from A-Z, a-z, 0-9, "
                                    "space and -_()/")
                         .arg(QLatin1String(entry.name))
                         .arg(kProfileNameCapacity);
    if (name == QLatin1String("FILE"))
        return value.isEmpty() ? QStringLiteral("%1 wants a FILE").arg(QLatin1String(entry.name))
                               : QString();
    return isNumber(value, entry.argumentLimit)
               ? QString()
               : QStringLiteral("%1 wants a number from 0 to %2 for %3")
                     .arg(QLatin1String(entry.name))
                     .arg(entry.argumentLimit)
                     .arg(name);
}

const CommandEntry *findCommand(const QString &name)
{
    // A linear search in table order; an unknown name gives nullptr.
    for (const CommandEntry &entry : kCommands) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}
} // namespace

QString cliUsage()
{
    QString text = QStringLiteral("Usage: quorvane-cli [--simulate] [--device VID:PID] [--verbose] "
                                  "COMMAND [--json]\n"
                                  "  or:  quorvane-cli --help | --version\n\nCommands:\n");
    for (const CommandEntry &entry : kCommands) {
        QString name = QLatin1String(entry.name);
        // A command's argument pattern is printed after its name, such as "profile N".
        if (entry.argumentName)
            name += QLatin1Char(' ') + QLatin1String(entry.argumentName);
        // Descriptions start in column 20, as the options' do; a name too
        // long for that gets a line of its own.
        if (name.size() > 17)
            text += QStringLiteral("  %1\n%2").arg(name).arg(QString(20, QLatin1Char(' ')));
        else
            text += QStringLiteral("  %1 ").arg(name, -17);
        text += QLatin1String(entry.help) + QLatin1Char('\n');
    }
    text +=
        QStringLiteral("\nOptions:\n"
                       "  --simulate        use the virtual wheel base instead of USB\n"
                       "  --device VID:PID  USB vendor and product id in hex (default %1)\n"
                       "  --json            print one JSON object\n"
                       "  --eventlog        diagnose: read the device's event log too\n"
                       "  --once            watch: apply the game profiles once and exit\n"
                       "  --verbose         print the device link's diagnostic lines on stderr\n"
                       "  --help            print this and stop\n"
                       "  --version         print the tool's version and the shipped firmware "
                       "image's\n")
            .arg(formatDeviceIds(DeviceIds().vendorId, DeviceIds().productId));
    return text;
}

std::variant<CliRequest, QString> parseCliArguments(const QStringList &arguments)
{
    CliRequest request;
    // Options may appear anywhere. The first word that does not start with "--" is the command,
    // and every later one is an argument.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--simulate")) {
            request.simulate = true;
        } else if (argument == QLatin1String("--verbose")) {
            request.verbose = true;
        } else if (argument == QLatin1String("--json")) {
            request.json = true;
        } else if (argument == QLatin1String("--eventlog")) {
            request.eventLog = true;
        } else if (argument == QLatin1String("--once")) {
            request.once = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.help = true;
        } else if (argument == QLatin1String("--version")) {
            request.version = true;
        } else if (argument == QLatin1String("--device") ||
                   argument.startsWith(QLatin1String("--device="))) {
            QString value;
            if (argument.contains(QLatin1Char('=')))
                value = argument.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            const auto ids = parseDeviceIds(value);
            if (!ids)
                return QStringLiteral("--device wants VID:PID in hexadecimal, such as 1209:5171");
            request.ids = *ids;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option %1").arg(argument);
        } else if (request.command.isEmpty()) {
            request.command = argument;
        } else {
            request.arguments << argument;
        }
    }
    // Help and version need no command, so "--help" on its own is accepted.
    if (request.help || request.version)
        return request;
    if (request.command.isEmpty())
        return QStringLiteral("no command given");
    const CommandEntry *entry = findCommand(request.command);
    if (!entry)
        return QStringLiteral("unknown command %1").arg(request.command);
    // The command is identified by its handler pointer, so these flags are bound to watch and
    // diagnose whatever name the table gives them.
    if (request.once && entry->handler != watchCommand)
        return QStringLiteral("--once goes with watch");
    if (request.eventLog && entry->handler != diagnoseCommand)
        return QStringLiteral("--eventlog goes with diagnose");
    // The entry's own checker has the last word. The count and per-name checks below are skipped.
    if (entry->checkArguments) {
        const QString problem = entry->checkArguments(request.arguments);
        if (!problem.isEmpty())
            return problem;
        return request;
    }
    // Splits the argument pattern into the names expected. "N NAME" gives ["N", "NAME"], and a
    // null pattern gives none, so any argument at all is refused.
    const QStringList wanted = QString::fromLatin1(entry->argumentName ? entry->argumentName : "")
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (request.arguments.size() != wanted.size())
        return entry->argumentName
                   ? QStringLiteral("%1 wants %2").arg(request.command, entry->argumentName)
                   : QStringLiteral("%1 takes no argument").arg(request.command);
    for (int i = 0; i < wanted.size(); ++i) {
        const QString problem = argumentProblem(*entry, wanted[i], request.arguments[i]);
        if (!problem.isEmpty())
            return problem;
    }
    return request;
}

int runCliCommand(DeviceSession &session, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    // The request may not have come through parseCliArguments, so the name is looked up again.
    const CommandEntry *entry = findCommand(request.command);
    if (!entry) {
        err << "quorvane-cli: unknown command " << request.command << "\n";
        return CliUsageError;
    }
    DeviceLink &link = session.link;
    DeviceData &data = session.data;
    // Commands that need no device get the link unopened and manage any opening themselves.
    if (!entry->needsDevice)
        return entry->handler(link, data, request, out, err);
    // A non-zero result from this check ends the command before the device is touched.
    if (entry->beforeOpening) {
        if (const int refused = entry->beforeOpening(link, data, request, out, err))
            return refused;
    }
    if (!link.openDevice()) {
        // Keeps the first failure, so the message describes the normal open even if the
        // boot-loader attempt also fails.
        const OpenFailure failure = link.lastOpenFailure();
        if (!entry->takesBootloader || !link.openDeviceUpdateMode()) {
            err << openFailureMessage(failure, deviceIdText(link));
            return CliDeviceError;
        }
    }
    const int result = entry->handler(link, data, request, out, err);
    // The device is closed whatever the handler returned, and its result is passed on unchanged.
    link.closeDevice();
    return result;
}

#include "cli.h"

#include "devicelink.h"
#include "status.h"
#include "statusreport.h"

#include <QJsonDocument>
#include <QTextStream>

namespace {
using CommandHandler = int (*)(const CliRequest &, QTextStream &, QTextStream &);

QString deviceIdText()
{
    return formatDeviceIds(deviceIds().vendorId, deviceIds().productId);
}

int deviceLost(QTextStream &err, const QString &during)
{
    err << "quorvane-cli: lost the wheel base (USB id " << deviceIdText() << ") while " << during
        << "\n";
    return CliDeviceError;
}

void printJson(QTextStream &out, const QJsonObject &object)
{
    out << QJsonDocument(object).toJson(QJsonDocument::Indented);
}

int statusCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    if (!askQuorvaneStatusNew())
        return deviceLost(err, QStringLiteral("asking its status"));
    if (request.json)
        printJson(out, statusReportJson(deviceStatus));
    else
        out << statusReportText(deviceStatus);
    return CliOk;
}

struct CommandEntry
{
    const char *name;
    int argumentCount;
    CommandHandler handler;
};
const CommandEntry kCommands[] = {
    {"status", 0, statusCommand},
};

const CommandEntry *findCommand(const QString &name)
{
    for (const CommandEntry &entry : kCommands) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}
} // namespace

QString cliUsage()
{
    return QStringLiteral(
               "usage: quorvane-cli [--simulate] [--device VID:PID] [--verbose] <command> "
               "[--json]\n"
               "\n"
               "commands:\n"
               "  status      firmware, operating mode, E-stop and faults, profiles, effects\n"
               "\n"
               "options:\n"
               "  --simulate        use the virtual wheel base instead of USB\n"
               "  --device VID:PID  USB vendor and product id in hex (default %1)\n"
               "  --json            print one JSON object\n"
               "  --verbose         print the device link's diagnostic lines on stderr\n")
        .arg(formatDeviceIds(DeviceIds().vendorId, DeviceIds().productId));
}

std::variant<CliRequest, QString> parseCliArguments(const QStringList &arguments)
{
    CliRequest request;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--simulate")) {
            request.simulate = true;
        } else if (argument == QLatin1String("--verbose")) {
            request.verbose = true;
        } else if (argument == QLatin1String("--json")) {
            request.json = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            request.help = true;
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
    if (request.help)
        return request;
    if (request.command.isEmpty())
        return QStringLiteral("no command given");
    const CommandEntry *entry = findCommand(request.command);
    if (!entry)
        return QStringLiteral("unknown command %1").arg(request.command);
    if (request.arguments.size() != entry->argumentCount)
        return QStringLiteral("%1 takes %2 argument(s)")
            .arg(request.command)
            .arg(entry->argumentCount);
    return request;
}

int runCliCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    const CommandEntry *entry = findCommand(request.command);
    if (!entry) {
        err << "quorvane-cli: unknown command " << request.command << "\n";
        return CliUsageError;
    }
    if (!openDevice()) {
        err << "quorvane-cli: no wheel base found (looked for USB id " << deviceIdText() << ")\n";
        return CliDeviceError;
    }
    const int result = entry->handler(request, out, err);
    closeDevice();
    return result;
}

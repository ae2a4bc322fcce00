/*
 * Reads the arguments once, left to right, into a LaunchOptions. Flags are set as they are met,
 * and for a repeated option the later value wins. A bad or missing value for --device, --sim-flash
 * or --firmware stops parsing at once and returns that error text instead. Arguments it does not
 * know are skipped, so Qt's own options get through.
 */
#include "launchoptions.h"

#include <QFileInfo>

std::variant<LaunchOptions, QString> parseLaunchOptions(const QStringList &arguments)
{
    LaunchOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Takes either "--name=value" or "--name value". In the second form it advances i past the
        // value, so the value is not read as an option. It yields false when the name is the last
        // argument.
        auto valueOf = [&](const char *name) -> std::variant<QString, bool> {
            const QString option = QLatin1String(name);
            if (argument.startsWith(option + QLatin1Char('=')))
                return argument.mid(option.size() + 1);
            if (argument == option && i + 1 < arguments.size())
                return arguments[++i];
            return false;
        };
        if (argument == QLatin1String("--simulate")) {
            options.simulate = true;
        } else if (argument == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (argument == QLatin1String("--hidden")) {
            options.hidden = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument.startsWith(QLatin1String("--device"))) {
            const auto value = valueOf("--device");
            const auto ids = std::holds_alternative<QString>(value)
                                 ? parseDeviceIds(std::get<QString>(value))
                                 : std::nullopt;
            // Empty when the value is missing or parseDeviceIds rejects it, for example "--device"
            // as the last argument.
            if (!ids)
                return QStringLiteral("--device wants VID:PID in hexadecimal, such as 1209:5171");
            options.ids = *ids;
        } else if (argument.startsWith(QLatin1String("--sim-flash"))) {
            const auto value = valueOf("--sim-flash");
            // "--sim-flash=" yields an empty string, which is rejected like a missing value.
            if (!std::holds_alternative<QString>(value) || std::get<QString>(value).isEmpty())
                return QStringLiteral("--sim-flash wants a file name");
            options.simFlashPath = std::get<QString>(value);
        } else if (argument.startsWith(QLatin1String("--firmware"))) {
            const auto value = valueOf("--firmware");
            if (!std::holds_alternative<QString>(value) || std::get<QString>(value).isEmpty())
                return QStringLiteral("--firmware wants a file name");
            options.firmwarePath = std::get<QString>(value);
            // The file is checked when the options are parsed, so a missing path or a directory
            // fails here rather than during an update.
            if (!QFileInfo(options.firmwarePath).isFile())
                return QStringLiteral("--firmware: there is no file %1").arg(options.firmwarePath);
        }
    }
    // --help and --version are only recorded here; the caller decides what to do with them.
    return options;
}

QString launchUsage()
{
    return QStringLiteral(
        "Usage: quorvane-config [OPTION]...\n"
        "\n"
        "Options:\n"
        "  --simulate         run on the virtual wheel base instead of USB\n"
        "  --sim-flash FILE   where the virtual wheel base keeps its saved settings\n"
        "  --device VID:PID   USB vendor and product id in hex (default 1209:5171)\n"
        "  --firmware FILE    the firmware image an update flashes (default: the one\n"
        "                     shipped with the tool)\n"
        "  --hidden           start in the tray with the window hidden\n"
        "  --verbose          print the diagnostic lines (also: QT_LOGGING_RULES=quorvane.*=true)\n"
        "  --help             print this and stop\n"
        "  --version          print the tool's version and the shipped firmware image's\n");
}

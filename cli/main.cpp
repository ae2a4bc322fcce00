/*
 * Entry point of quorvane-cli. It parses the arguments and answers help and version without
 * touching a device; for other commands it chooses the port the command talks through. With
 * simulate it builds a virtual wheel base that keeps the demo's flash and program files and
 * resumes the saved session; otherwise it uses the real USB device through hidapi. A DeviceSession
 * over that port runs the command, and afterwards a simulated wheel base saves its session if it
 * changed.
 */
#include "cli.h"
#include "demoimage.h"
#include "devicesession.h"
#include "devicesnapshot.h"
#include "firmwareimage.h"
#include "flashfile.h"
#include "gamecommands.h"
#include "hidapiport.h"
#include "sessionfile.h"
#include "simhidport.h"
#include "toolpaths.h"
#include "toolversion.h"
#include "versionreport.h"
#include "virtualwheelbase.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>
#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const auto parsed = parseCliArguments(app.arguments().mid(1));
    if (const QString *usageError = std::get_if<QString>(&parsed)) {
        // A parse error goes to standard error, followed by a blank line and the usage text, and
        // the program ends with the usage error code.
        err << "quorvane-cli: " << *usageError << "\n\n" << cliUsage();
        return CliUsageError;
    }
    CliRequest request = std::get<CliRequest>(parsed);
    if (request.help) {
        out << cliUsage();
        return CliOk;
    }
    if (request.version) {
        out << versionReport(QStringLiteral("quorvane-cli"),
                             findShippedFile(QStringLiteral("VERSION")), shippedFirmwareImage());
        return CliOk;
    }

    // Standard output carries only what the command prints.
    if (!request.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=false"));

    SteadyClock clock;
    std::unique_ptr<VirtualWheelBase> wheelBase;
    std::unique_ptr<HidPort> port;
    // These are the session bytes as resumed, kept so that saveSessionIfChanged can compare
    // against them at the end.
    QByteArray sessionAtStart;
    if (request.simulate) {
        wheelBase = std::make_unique<VirtualWheelBase>(clock, request.ids);
        wheelBase->keepFlashIn(defaultFlashFilePath()); // what the demo saved
        sessionAtStart = resumeSession(*wheelBase, defaultSessionFilePath());
        wheelBase->keepProgramIn(VirtualWheelBase::programFileFor(defaultFlashFilePath()));
        port = std::make_unique<SimHidPort>(*wheelBase);
    } else {
        port = std::make_unique<HidapiPort>();
    }
    DeviceSession session(*port, clock, request.ids);

    // The demo's update flashes the virtual wheel base's own image, newer than
    // what it runs and not older than the shipped version.
    std::unique_ptr<QTemporaryFile> demoImage;
    // Only a simulated update given no image file gets the demo image; when writeDemoUpdateImage
    // returns null, the arguments stay empty.
    if (wheelBase && request.command == QLatin1String("update") && request.arguments.isEmpty() &&
        (demoImage = writeDemoUpdateImage(*wheelBase, shippedFirmwareVersion())))
        request.arguments << demoImage->fileName();

    // watch runs until Ctrl+C or SIGTERM, and then ends like any other command.
    if (request.command == QLatin1String("watch")) {
        // Lambdas without captures convert to the plain function pointers that std::signal takes.
        // Commands other than watch keep the default signal handling.
        std::signal(SIGINT, [](int) { requestWatchStop(); });
        std::signal(SIGTERM, [](int) { requestWatchStop(); });
    }

    const int result = runCliCommand(session, request, out, err);
    out.flush();
    if (wheelBase)
        saveSessionIfChanged(*wheelBase, defaultSessionFilePath(), sessionAtStart);
    return result;
}

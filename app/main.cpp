#include "appdiagnostics.h"
#include "demoimage.h"
#include "devicesession.h"
#include "driveconfig.h"
#include "firmwareimage.h"
#include "flashfile.h"
#include "hidapiport.h"
#include "launchoptions.h"
#include "mw.h"
#include "processlist.h"
#include "runguard.h"
#include "sessionfile.h"
#include "showrequest.h"
#include "simcontrolwindow.h"
#include "simhidport.h"
#include "toolpaths.h"
#include "traycompanion.h"
#include "trayhost.h"
#include "versionreport.h"
#include "virtualwheelbase.h"
#include "windowplacement.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Qt's own notices repeat word for word (a platform plugin's, once per
// window) and say nothing new the second time: each is printed once. Ours
// are left alone, where a repeat is a new event.
bool repeatsQtNotice(const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strncmp(context.category, "quorvane.", 9) == 0)
        return false;
    static QMutex guard;
    static QSet<QString> printed;
    const QMutexLocker locker(&guard);
    if (printed.contains(message))
        return true;
    printed.insert(message);
    return false;
}

// Diagnostics the tool has always printed go to standard output, the debug
// log to standard error. None of it is for the user.
void writeDiagnostic(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && repeatsQtNotice(context, message))
        return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fputs(line.constData(), type == QtInfoMsg ? stdout : stderr);
    std::fflush(type == QtInfoMsg ? stdout : stderr);
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The icon the installed menu entry shows, in the sizes installed beside it,
// for a tool run from where it was built. Each size is read only when the
// desktop asks for it.
QIcon shippedIcon()
{
    QIcon icon;
    for (int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quorvane-config-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Tests run copies side by side under keys of their own.
QString instanceKey()
{
    const QByteArray key = qgetenv("QUORVANE_INSTANCE_KEY");
    return key.isEmpty() ? QStringLiteral("OVQuorvane_Configuration_Tool") : QString::fromUtf8(key);
}

// The window's diagnostic lines are for whoever debugs it; warnings stay.
// QT_LOGGING_RULES still overrides this.
void quietDiagnostics()
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("quorvane.*.debug=false\nquorvane.*.info=false"));
}
} // namespace

int main(int argc, char *argv[])
{
    const auto parsed = parseLaunchOptions(argumentList(argc, argv));
    if (const QString *error = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "quorvane-config: %s\n\n%s", qPrintable(*error),
                     qPrintable(launchUsage()));
        return 2;
    }
    const LaunchOptions &options = std::get<LaunchOptions>(parsed);
    if (options.help) {
        std::fputs(qPrintable(launchUsage()), stdout);
        return 0;
    }
    if (options.version) {
        QCoreApplication app(argc, argv);
        std::fputs(qPrintable(versionReport(QStringLiteral("quorvane-config"),
                                            findShippedFile(QStringLiteral("VERSION")),
                                            shippedFirmwareImage())),
                   stdout);
        return 0;
    }

    auto guard = std::make_unique<RunGuard>(instanceKey());
    if (!guard->tryToRun()) {
        // The running copy brings its window forward; a start from the
        // desktop session's autostart leaves it where it is.
        if (!options.hidden) {
            QCoreApplication app(argc, argv);
            askRunningCopyToShow(showRequestSocketName(instanceKey()));
        }
        return 0;
    }
    if (!options.verbose)
        quietDiagnostics();
    qInstallMessageHandler(writeDiagnostic);

    SteadyClock clock;
    std::unique_ptr<VirtualWheelBase> wheelBase;
    std::unique_ptr<HidPort> port;
    // What a person sets on the demo's drive, quorvane-cli --simulate sees too.
    const bool sharesDriveState = options.simulate && options.simFlashPath.isEmpty();
    if (options.simulate) {
        wheelBase = std::make_unique<VirtualWheelBase>(clock, options.ids);
        const QString flashPath =
            options.simFlashPath.isEmpty() ? defaultFlashFilePath() : options.simFlashPath;
        wheelBase->keepFlashIn(flashPath);
        if (sharesDriveState)
            resumeDriveState(*wheelBase, defaultSessionFilePath());
        wheelBase->keepProgramIn(VirtualWheelBase::programFileFor(flashPath));
        port = std::make_unique<SimHidPort>(*wheelBase);
        setDemoDriveConfigsOffered(true);
    } else {
        port = std::make_unique<HidapiPort>();
    }
    DeviceSession session(*port, clock, options.ids);
    // Opened before any window exists, so the first status pass knows.
    session.link.connected = session.link.openDevice();

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling); // always on in Qt 6
#endif
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvelin Devices"));
    // The installed menu entry and icon carry this name.
    QApplication::setDesktopFileName(QStringLiteral("quorvane-config"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvane-config"), shippedIcon()));
    auto *window = new MW(session);
    std::unique_ptr<QTemporaryFile> demoImage;
    if (!options.firmwarePath.isEmpty())
        window->firmwareImagePath = options.firmwarePath;
    else if (wheelBase && (demoImage = writeDemoUpdateImage(*wheelBase, window->includedFirmware)))
        window->firmwareImagePath = demoImage->fileName();
    std::unique_ptr<SimControlWindow> control;
    // In the demo a game can be pretended to run, beside the real processes.
    std::unique_ptr<PretendProcessList> demoProcesses;
    if (wheelBase) {
        demoProcesses = std::make_unique<PretendProcessList>(&processList());
        setProcessList(demoProcesses.get());
    }
    // Benchmarks measure the tool without the demo's own window.
    if (wheelBase && !qEnvironmentVariableIsSet("QUORVANE_BENCH_WITHOUT_DEMO_WINDOW")) {
        control = std::make_unique<SimControlWindow>(*wheelBase);
        // Closing the main window ends the demo.
        control->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(control.get(), &SimControlWindow::pretendGamesChanged,
                         [processes = demoProcesses.get()](const QStringList &names) {
                             processes->setPretendNames(names);
                         });
        if (sharesDriveState)
            QObject::connect(control.get(), &SimControlWindow::driveStateChanged,
                             [&] { keepDriveState(*wheelBase, defaultSessionFilePath()); });
        new SideBySidePlacement(window, control.get());
    }

    auto trayHost = std::make_unique<SystemTrayHost>();
    auto tray = std::make_unique<TrayCompanion>(*window, session, *trayHost);
    QObject::connect(tray.get(), &TrayCompanion::quitAsked, app.get(), &QApplication::quit);
    auto showRequests = std::make_unique<ShowRequestServer>();
    QObject::connect(showRequests.get(), &ShowRequestServer::showRequested, window, [window] {
        window->showFromTray();
        qCInfo(lcApp) << "window brought forward for a second start";
    });
    if (!showRequests->listen(showRequestSocketName(instanceKey())))
        qCWarning(lcApp) << "a second start cannot bring this window forward";

    const bool hidden = tray->startsHidden(options.hidden);
    if (hidden)
        window->hideToTray();
    else
        window->show();
    tray->showIcon();
    // The demo's own window shows either way: it is how a game is pretended.
    if (control)
        control->show();
    QTimer::singleShot(0, [hidden, window] {
        if (hidden)
            qCInfo(lcApp) << "started hidden";
        else
            qCInfo(lcApp).noquote() << QStringLiteral("window shown at %1x%2")
                                           .arg(window->width())
                                           .arg(window->height());
    });
    const int result = app->exec();

    showRequests.reset();
    tray.reset();
    trayHost.reset();
    session.data.profileList.clear();
    delete window;
    control.reset();
    demoImage.reset();
    setProcessList(nullptr);
    demoProcesses.reset();
    app.reset();
    guard.reset();
    return result;
}

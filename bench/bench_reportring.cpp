// Whether every joystick report reaches the ring while the window runs its
// normal passes: the main window on the virtual wheel base at 1 kHz, on the
// wall clock, with its status pass every second and its wheel frame every
// 40 ms, the device's input queue of 64, SECONDS on each of the Overview,
// Hardware setup and Live tabs. Prints the reports the device sent and those
// the ring received, and the process's CPU share on each tab.
//
//   bench_reportring [SECONDS]   (default 60)

#include "cpushare.h"
#include "devicesession.h"
#include "liveview.h"
#include "mw.h"
#include "simhidport.h"
#include "virtualwheelbase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

int main(int argc, char **argv)
{
    // Under X when there is a display (xvfb-run), where drawing goes to the
    // server as it does for a user; off screen otherwise.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());

    SteadyClock clock;
    VirtualWheelBase wheelBase(clock);
    wheelBase.setJoystickRateHz(1000);
    wheelBase.setWheelMotion([](qint64 ms) { return uint16_t(32767 + (ms % 20000 - 10000)); });
    SimHidPort port(wheelBase);
    DeviceSession session(port, clock);
    session.link.connected = session.link.openDevice();
    MW window(session);
    window.resize(1200, 800);
    window.show();

    // From the first frame on, once the window has read everything: the
    // Overview tab, the Hardware setup tab (the window's passes with little
    // to draw) and the Live tab, SECONDS each; the difference between the
    // last two is the Live view's own share.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    struct Phase
    {
        const char *what;
        std::function<void()> enter;
        double cpuPercent = 0;
    };
    std::vector<Phase> phases = {
        {"the Overview tab", [] {}},
        {"the Hardware setup tab",
         [&] {
             tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("HardwareTab")));
         }},
        {"the Live tab", [&] { window.showLiveView()->setSpanSeconds(10); }},
    };
    quint64 sentBefore = 0, ringBefore = 0, lostBefore = 0;
    QElapsedTimer wall;
    std::function<void(size_t)> runPhase = [&](size_t i) {
        phases[i].enter();
        // The first paint of a tab is not what it costs to keep showing.
        QTimer::singleShot(1000, [&, i] {
            QTimer::singleShot(seconds * 1000, [&, i, share = CpuShare()] {
                phases[i].cpuPercent = share.percent();
                if (i + 1 < phases.size())
                    runPhase(i + 1);
                else
                    QApplication::quit();
            });
        });
    };
    QTimer::singleShot(2000, [&] {
        sentBefore = wheelBase.joystickReportsSent();
        lostBefore = wheelBase.joystickReportsLostInQueue();
        ringBefore = session.link.inputReports.end();
        wall.start();
        runPhase(0);
    });
    app.exec();
    // What the device sent up to the last read is in the queue or the ring.
    // Asking for the queue brings it up to now, so it goes first.
    const quint64 queued = wheelBase.queuedReports();
    const quint64 sent = wheelBase.joystickReportsSent() - sentBefore;
    const quint64 lost = wheelBase.joystickReportsLostInQueue() - lostBefore;
    const quint64 received = session.link.inputReports.end() - ringBefore;
    std::printf("Reports at 1 kHz over %.1f s of the window's passes (%d s on each tab):\n",
                wall.elapsed() / 1000.0, seconds);
    std::printf("  sent by the virtual wheel base:  %llu\n", (unsigned long long)sent);
    std::printf("  received by the ring:            %llu (+%llu still in the OS queue)\n",
                (unsigned long long)received, (unsigned long long)queued);
    std::printf("  lost in the full OS queue:       %llu\n", (unsigned long long)lost);
    for (const Phase &phase : phases)
        std::printf("  process CPU with %s showing (%s, the virtual wheel base in the process): "
                    "%.2f %% of one core\n",
                    phase.what, qPrintable(QGuiApplication::platformName()), phase.cpuPercent);
    return received + queued == sent ? 0 : 1;
}

// Whether every joystick report reaches the ring while the window runs its
// normal passes: the main window on the virtual wheel base at 1 kHz, on the
// wall clock, with its status pass every second and its wheel frame every
// 40 ms, the device's input queue of 64, and the Live view showing. Prints
// the reports the device sent and those the ring received.
//
//   bench_reportring [SECONDS]   (default 60)

#include "devicesession.h"
#include "liveview.h"
#include "mw.h"
#include "simhidport.h"
#include "virtualwheelbase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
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
    window.show();
    LiveView view(session);
    view.resize(1000, 700);
    view.show();

    // From the first frame on, once the window has read everything.
    quint64 sentBefore = 0, ringBefore = 0;
    QElapsedTimer wall;
    timespec cpuStart{};
    QTimer::singleShot(3000, [&] {
        sentBefore = wheelBase.joystickReportsSent();
        ringBefore = session.link.inputReports.end();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    });
    app.exec();
    timespec cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    // What the device sent up to the last read is in the queue or the ring.
    const quint64 sent = wheelBase.joystickReportsSent() - sentBefore;
    const quint64 queued = wheelBase.queuedReports();
    const quint64 received = session.link.inputReports.end() - ringBefore;
    const double cpu = (cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    std::printf("Reports at 1 kHz over %.1f s with the window's passes and the Live view showing:\n",
                wall.elapsed() / 1000.0);
    std::printf("  sent by the virtual wheel base:  %llu\n", (unsigned long long)sent);
    std::printf("  received by the ring:            %llu (+%llu still in the OS queue)\n",
                (unsigned long long)received, (unsigned long long)queued);
    std::printf("  lost in the full OS queue:       %llu\n",
                (unsigned long long)wheelBase.joystickReportsLostInQueue());
    std::printf("  process CPU, window and view offscreen: %.2f %% of one core\n",
                100.0 * cpu / (wall.elapsed() / 1000.0));
    return received + queued == sent ? 0 : 1;
}

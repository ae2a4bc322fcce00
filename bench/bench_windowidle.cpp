// The process's CPU share while the main window runs its own timers on the
// wall clock, on the virtual wheel base streaming at 1 kHz, beside that of
// an empty 40 ms timer in the same process before the window: with the wheel
// at rest and the window shown, then with the wheel turning all the time (a
// racer's wheel while the tool sits behind the game) and the window shown,
// behind another tab, covered by another window, minimised and hidden. The
// device reads and status passes run in every case; the virtual wheel base's
// own work is in the figure too, as it is in the demo.
//
//   bench_windowidle [SECONDS [CASE]]   (each case, default 10; only the
//                                        cases whose name holds CASE)
//
// The first two lines are the floor any program waking every 40 ms pays on
// this machine, the wheel frame's cadence: sleeping alone, then an empty
// Qt timer.
//
// Off screen unless $DISPLAY names an X display (run it under xvfb-run for
// the X figures).

#include "cpushare.h"
#include "devicesession.h"
#include "mw.h"
#include "simhidport.h"
#include "virtualwheelbase.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lock to lock and back in 4 s: the shown angle moves every frame.
// Counts the widgets painted.
class PaintCount : public QObject
{
public:
    quint64 paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

uint16_t turning(qint64 ms)
{
    const qint64 phase = ms % 4000;
    return uint16_t((phase < 2000 ? phase : 4000 - phase) * 65535 / 2000);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());

    // The yardstick: what waking every 40 ms costs in this process when
    // nothing is done, which the wheel frame's cadence cannot go below.
    std::printf("CPU share of the process, main window on the virtual wheel base at 1 kHz, "
                "%d s each, %s:\n",
                seconds, qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "X display");
    // Below that, the machine's own: a thread that only sleeps 40 ms at a
    // time, without Qt's event loop.
    if (QStringLiteral("sleep").contains(only)) {
        const CpuShare share;
        const timespec period{0, 40L * 1000 * 1000};
        while (share.wallSeconds() < seconds)
            clock_nanosleep(CLOCK_MONOTONIC, 0, &period, nullptr);
        std::printf("  %-36s %6.3f %% of one core\n", "no window, no Qt, a 40 ms sleep",
                    share.percent());
    }
    if (QStringLiteral("empty").contains(only)) {
        QTimer empty;
        QObject::connect(&empty, &QTimer::timeout, [] {});
        empty.start(40);
        runEventLoopFor(1000);
        const CpuShare share;
        runEventLoopFor(seconds * 1000);
        std::printf("  %-36s %6.3f %% of one core\n", "no window, an empty 40 ms timer",
                    share.percent());
    }

    SteadyClock clock;
    VirtualWheelBase wheelBase(clock);
    wheelBase.setJoystickRateHz(1000);
    wheelBase.inputs.pins[1] = 30000;
    SimHidPort port(wheelBase);
    DeviceSession session(port, clock);
    session.link.connected = session.link.openDevice();
    MW window(session);
    window.show();
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QWidget cover;
    runEventLoopFor(3000); // connected, every profile read, the wheel frames running

    struct Case
    {
        const char *name;
        bool turning;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"wheel at rest, window shown", false, [] {}, [] {}},
        {"wheel turning, window shown", true, [] {}, [] {}},
        {"wheel turning, another tab shown", true, [&] { tabs->setCurrentIndex(1); },
         [&] { tabs->setCurrentIndex(0); }},
        {"wheel turning, window covered", true,
         [&] {
             cover.setGeometry(window.frameGeometry().adjusted(-50, -50, 50, 50));
             cover.show();
             cover.raise();
         },
         [&] { cover.hide(); }},
        {"wheel turning, window minimised", true, [&] { window.showMinimized(); },
         [&] { window.showNormal(); }},
        {"wheel turning, window hidden", true, [&] { window.hide(); }, [&] { window.show(); }},
    };
    for (const Case &c : cases) {
        if (!QString::fromLatin1(c.name).contains(only))
            continue;
        wheelBase.setWheelMotion(c.turning ? std::function<uint16_t(qint64)>(turning) : nullptr);
        c.enter();
        runEventLoopFor(1000);
        const quint64 readBefore = session.link.inputReports.end();
        PaintCount painted;
        app.installEventFilter(&painted);
        const CpuShare share;
        runEventLoopFor(seconds * 1000);
        const double percent = share.percent();
        app.removeEventFilter(&painted);
        std::printf("  %-36s %6.3f %% of one core   (%llu reports read, %.0f widgets painted a "
                    "second)\n",
                    c.name, percent,
                    (unsigned long long)(session.link.inputReports.end() - readBefore),
                    double(painted.paints) / share.wallSeconds());
        c.leave();
    }
    session.data.profileList.clear();
    return 0;
}

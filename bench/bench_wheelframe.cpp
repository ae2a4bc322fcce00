// The cost of one frame of the live wheel display (every 40 ms while the
// device is operational), on the virtual wheel base at zero latency: the
// joystick read plus the repaint, that and the painting it leads to, and the
// repaint alone.

#include "devicesession.h"
#include "mw.h"
#include "simhidport.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {
// Holds the window's own timers, so only what the benchmark calls runs; and
// counts the widgets painted.
class EventCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return event->type() == QEvent::Timer;
    }
};

struct WindowRig
{
    VirtualClock clock;
    VirtualWheelBase wheelBase{clock};
    SimHidPort port{wheelBase, &clock};
    DeviceSession session{port, clock};
    std::unique_ptr<MW> window;

    WindowRig()
    {
        wheelBase.inputs.pins[1] = 30000;
        session.link.connected = session.link.openDevice();
        window = std::make_unique<MW>(session);
        window->show();
        window->statusUpdate();
        window->statusUpdate();
    }
    ~WindowRig()
    {
        window.reset();
        session.data.profileList.clear();
    }
};

// A turning wheel: every frame at a new angle.
void turningWheelFrame(benchmark::State &state)
{
    WindowRig rig;
    uint16_t position = 0;
    for (auto _ : state) {
        position = uint16_t(position + 97);
        rig.wheelBase.inputs.wheelPosition = position;
        rig.clock.advance(40);
        rig.window->wheelUpdate();
    }
}

// The same with the painting it leads to: the event loop paints what the
// frame changed (picture, angle, axes) into the window's backing store.
void turningWheelFramePainted(benchmark::State &state)
{
    WindowRig rig;
    EventCounter counter;
    for (QTimer *timer : rig.window->findChildren<QTimer *>())
        timer->installEventFilter(&counter);
    qApp->installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;
    uint16_t position = 0;
    for (auto _ : state) {
        position = uint16_t(position + 97);
        rig.wheelBase.inputs.wheelPosition = position;
        rig.clock.advance(40);
        rig.window->wheelUpdate();
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&counter);
    state.counters["widgets_painted"] =
        benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
}

void turningWheelRepaintOnly(benchmark::State &state)
{
    WindowRig rig;
    uint16_t position = 0;
    for (auto _ : state) {
        position = uint16_t(position + 97);
        rig.session.link.wheelInput.wheelPosition = position;
        rig.window->wheelUIUpdate();
    }
}

// A wheel at rest: the picture is not turned again.
void restingWheelFrame(benchmark::State &state)
{
    WindowRig rig;
    for (auto _ : state) {
        rig.clock.advance(40);
        rig.window->wheelUpdate();
    }
}

// A status pass that finds the device as it was, then everything the window
// does about it: polish, layout and painting.
void unchangedStatusPassRepaint(benchmark::State &state)
{
    WindowRig rig;
    EventCounter counter;
    for (QTimer *timer : rig.window->findChildren<QTimer *>())
        timer->installEventFilter(&counter);
    qApp->installEventFilter(&counter);
    rig.window->statusUpdate();
    QApplication::processEvents();
    counter.paints = 0;
    for (auto _ : state) {
        rig.window->statusUpdate();
        QApplication::processEvents();
        rig.wheelBase.clearReceivedReports();
    }
    qApp->removeEventFilter(&counter);
    state.counters["widgets_painted"] =
        benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
}

void statusPass(benchmark::State &state)
{
    WindowRig rig;
    for (auto _ : state) {
        rig.window->statusUpdate();
        rig.wheelBase.clearReceivedReports();
    }
}
} // namespace

BENCHMARK(turningWheelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(turningWheelFramePainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(turningWheelRepaintOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(restingWheelFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(unchangedStatusPassRepaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

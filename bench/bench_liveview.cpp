// The Live view's repaint with 10 s of four series at 1 kHz (wheel angle,
// wheel speed, two pedals), a frame every 40 ms of new reports; and, where
// Qt Charts is there, the same four series as Qt Charts line series, for
// the choice of how to draw them.

#include "inputtrace.h"
#include "traceplot.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>

#ifdef QUORVANE_BENCH_QTCHARTS
#include <QtCharts>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
using namespace QtCharts;
#endif
#endif

namespace {
constexpr qint64 kSpanUs = 10000000;
constexpr int kFrames = 200; // reports beyond the span, so the window can scroll

// A wheel turning to and fro and two pedals, one report a millisecond.
InputTrace drivenTrace()
{
    InputTrace trace;
    trace.context.steeringRange = 900;
    trace.context.axisEnabled[2] = trace.context.axisEnabled[3] = true;
    for (qint64 ms = 0; ms < kSpanUs / 1000 + qint64(kFrames) * 40; ++ms) {
        TimedInput report;
        report.timeUs = ms * 1000;
        report.input.wheelPosition = uint16_t(32767 + 20000 * std::sin(ms / 900.0));
        report.input.axes[2] = uint16_t(32767 + 32767 * std::sin(ms / 300.0));
        report.input.axes[3] = uint16_t(32767 + 32767 * std::cos(ms / 500.0));
        trace.reports.push_back(report);
    }
    return trace;
}

void liveViewRepaint(benchmark::State &state)
{
    const InputTrace trace = drivenTrace();
    TracePlot plot;
    plot.resize(1000, 600);
    plot.show();
    QApplication::processEvents(); // exposed, so a repaint paints
    int frame = 0;
    for (auto _ : state) {
        const qint64 end = kSpanUs + qint64(frame++ % kFrames) * 40000;
        plot.showTrace(&trace, end - kSpanUs, end, true);
        plot.repaint();
    }
}

#ifdef QUORVANE_BENCH_QTCHARTS
void qtChartsRepaint(benchmark::State &state)
{
    const InputTrace trace = drivenTrace();
    auto *chart = new QChart;
    QChartView view(chart);
    view.resize(1000, 600);
    chart->legend()->hide();
    auto *x = new QValueAxis, *y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    y->setRange(-500, 500);
    QLineSeries *series[4];
    for (QLineSeries *&line : series) {
        line = new QLineSeries;
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    view.show();
    QApplication::processEvents();
    int frame = 0;
    QVector<QPointF> points[4];
    for (auto _ : state) {
        const qint64 end = kSpanUs + qint64(frame++ % kFrames) * 40000;
        for (auto &p : points)
            p.clear();
        for (size_t i = size_t((end - kSpanUs) / 1000); i < size_t(end / 1000); ++i) {
            const TimedInput &r = trace.reports[i];
            const double t = r.timeUs / 1e6;
            points[0].append({t, wheelAngle(900, r.input.wheelPosition)});
            points[1].append({t, wheelSpeedAt(trace, i).value_or(0)});
            points[2].append({t, axisPercent(r.input.axes[2])});
            points[3].append({t, axisPercent(r.input.axes[3])});
        }
        for (int s = 0; s < 4; ++s)
            series[s]->replace(points[s]);
        x->setRange((end - kSpanUs) / 1e6, end / 1e6);
        view.viewport()->repaint();
    }
}
BENCHMARK(qtChartsRepaint)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK(liveViewRepaint)->Unit(benchmark::kMillisecond);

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

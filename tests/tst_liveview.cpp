/*
 * Exercises the live input view against a simulated wheel base that runs on a virtual clock.
 * LiveRig connects the simulated device, reads its settings and then steps the clock in 40 ms
 * passes, reading wheel input on each pass and asking for status once a virtual second. Each test
 * builds a LiveView on the rig's session, runs the rig and then calls refresh, grab and a short
 * wait, so the plot and its labels take up what the ring holds. The checks read the shown trace,
 * the span and end times and the texts of named labels. The last test draws one trace over another
 * on a TracePlot and compares the result with a plot that only drew the second.
 */
#include "liveview.h"
#include "simfixture.h"
#include "traceplot.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Looks the child up by object name; qFatal aborts the whole run, so a renamed widget fails at
// once with its name instead of dereferencing null later.
template <typename Widget> Widget *child(const QWidget &parent, const char *name)
{
    auto *widget = parent.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget named %s", name);
    return widget;
}

// Goes through child, so asking for a label that is not there is fatal too.
QString text(const QWidget &view, const char *label)
{
    return child<QLabel>(view, label)->text();
}

// A wheel base with a brake and a throttle routed, connected and read in
// full, the wheel sweeping 90 degrees a second at 900 degrees.
struct LiveRig
{
    // Owns the simulated wheel base, its clock, link and session; every test reaches the device
    // only through this member.
    SimulatedDevice sim;
    LiveRig()
    {
        // Axes 2 and 3 take pins 7 and 8; pressBrake drives pin 7, so axis 2 is the axis whose
        // percentages the figures report.
        sim.wheelBase.settings.working.analog.axes[2].pin = 7;
        sim.wheelBase.settings.working.analog.axes[3].pin = 8;
        // A triangle over 16000 ms: t rises to 8000 and falls back. Each ms adds 65535*90/900/1000
        // = 6.5535 counts, which is 90 degrees a second at 65535 counts for 900 degrees; t = 1000
        // gives 6000 + 6553 = 12553, and the peak, t = 8000, gives 58428, still within uint16_t.
        sim.wheelBase.setWheelMotion([](qint64 ms) {
            const qint64 t = ms % 16000;
            return uint16_t(6000 + (t < 8000 ? t : 16000 - t) * 65535 * 90 / 900 / 1000);
        });
        // The connection and the reload that follows must both finish before a view is built, or
        // the view would start without routed axes.
        QVERIFY(sim.session.reconnect());
        QCOMPARE(sim.session.reloadIfAsked(), DeviceSession::Reload::Done);
    }
    // The window's passes on the virtual clock.
    void run(qint64 ms, const std::function<void(qint64)> &each = nullptr)
    {
        // The end is fixed once, so the loop makes ms / 40 passes, e.g. 300 for run(12000).
        for (qint64 end = sim.clock.nowMs() + ms; sim.clock.nowMs() < end;) {
            // Status goes out only when the virtual clock stands on a whole second; with 40 ms
            // steps from a multiple of 40 that is every 25th pass.
            if (sim.clock.nowMs() % 1000 == 0)
                sim.session.requestStatus();
            // The callback runs before the read, so the input it sets for this instant is the one
            // readWheelInput receives.
            if (each)
                each(sim.clock.nowMs());
            sim.session.readWheelInput();
            sim.clock.advance(40);
        }
    }
    // The brake pressed once to 80 % and let go; the throttle untouched.
    void pressBrake(qint64 ms)
    {
        // 52428 is 80 % of 65535. Pin 7 alternates every 2000 ms of virtual time: at 2500 it is
        // pressed, at 4100 released.
        sim.wheelBase.inputs.pins[7] = uint16_t(ms % 4000 < 2000 ? 0 : 52428);
    }
};

// Images are written only where the environment variable names a folder; otherwise the view is not
// even grabbed.
void saveShot(QWidget &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SHOT_DIR");
    if (!folder.isEmpty())
        view.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

class LiveViewTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatTheLinkReadsWithItsFigures();
    void usbTroubleShowsAsGapsAndInTheLinkFigures();
    void recordSaveAndOpenAgain();
    void aBrokenFileIsSaidAndTheViewStaysLive();
    void pausedAndHiddenItStands();
    void eachFrameShowsOnlyItsOwnTraces();
};

// Runs 12 s, longer than the 10 s span the figures cover, with the brake going down and up during
// the run.
void LiveViewTest::drawsWhatTheLinkReadsWithItsFigures()
{
    LiveRig rig;
    LiveView view(rig.sim.session);
    view.resize(1000, 700);
    view.show();
    rig.run(12000, [&](qint64 ms) { rig.pressBrake(ms); });
    // The figures are taken while painting, so the view is refreshed, painted by grab, refreshed
    // again, and posted events plus a wait let the labels show them.
    view.refresh();
    view.grab(); // paints, and so takes the span's figures
    view.refresh();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(300); // the texts' timer

    // Every report of the ring's last minute is in the view, the graphs end at the newest.
    const InputReportRing &ring = rig.sim.link.inputReports;
    // The view shows the ring whole: the same count of reports, and its end is the newest report's
    // time.
    QCOMPARE(view.shownTrace().reports.size(), ring.size());
    QCOMPARE(view.endUs(), ring.at(ring.end() - 1).timeUs);
    QVERIFY(view.shownTrace().context.axisEnabled[2]);
    const QString figures = text(view, "figuresLabel");
    // The sweep moves at 90 degrees a second, so the peak speed starts with a 9.
    QVERIFY2(figures.startsWith("Over the 10 s shown: Peak speed: 9"), qPrintable(figures));
    // The deepest brake value in the last 10 s (10,000,000 us before the end) is worked out from
    // the reports themselves and must show a real press, over 30000.
    uint16_t hardest = 0;
    for (const TimedInput &report : view.shownTrace().reports)
        if (report.timeUs > view.endUs() - 10000000)
            hardest = std::max(hardest, report.input.axes[2]);
    QVERIFY(hardest > 30000);
    // Builds the expected range with one decimal from axisPercent, so the test and the view round
    // the same value alike.
    const QString brake = QStringLiteral("Brake 0.0–%1 %").arg(axisPercent(hardest), 0, 'f', 1);
    QVERIFY2(figures.contains(brake) && figures.contains("Throttle 0.0–0.0 %"),
             qPrintable(figures + " / " + brake));
    // A clean link has no gaps, so the figures must not mention any.
    QVERIFY2(!figures.contains("gap"), qPrintable(figures));
    QVERIFY2(text(view, "readingLabel").startsWith("Now: wheel "),
             qPrintable(text(view, "readingLabel")));
    QVERIFY2(text(view, "linkLabel")
                 .startsWith("USB link: Report rate: 1000 Hz · Gaps over 2 ms in "
                             "the last minute: 0 · Stalls over 10 ms: 0"),
             qPrintable(text(view, "linkLabel")));

    // The cursor reads every series at one instant.
    auto *plot = child<TracePlot>(view, "tracePlot");
    // The cursor goes to the middle of the plot, so the reading is about 5 s before the end of the
    // 10 s span, and the sweep's 90 degrees a second shows as 89 to 91.
    QTest::mouseMove(plot, QPoint(118 + (plot->width() - 130) / 2, plot->height() / 2));
    const QString reading = text(view, "readingLabel");
    QVERIFY2(QRegularExpression(
                 "^−(4\\.9|5\\.0)\\d\\d s: wheel -?\\d+\\.\\d° · speed -?(89|90|91) °/s · "
                 "Brake \\d+\\.\\d % · Throttle 0\\.0 % · Clutch 0\\.0 % · "
                 "buttons none · effects none$")
                 .match(reading)
                 .hasMatch(),
             qPrintable(reading));
    saveShot(view, "live-sweep-and-brake");

    // setCurrentIndex alone does not emit activated, which is only sent for user choices, so the
    // signal is emitted by hand to reach the view.
    child<QComboBox>(view, "spanComboBox")->setCurrentIndex(0);
    emit child<QComboBox>(view, "spanComboBox")->activated(0);
    QCOMPARE(view.spanUs(), qint64(2000000));
}

void LiveViewTest::usbTroubleShowsAsGapsAndInTheLinkFigures()
{
    LiveRig rig;
    // From the start the simulated link stalls and loses reports.
    rig.sim.wheelBase.setUsbTrouble(true);
    LiveView view(rig.sim.session);
    view.resize(1000, 700);
    view.show();
    rig.run(20000);
    view.refresh();
    view.grab();
    QTest::qWait(300);
    // Stalls and losses break the lines; a speed is never made across them.
    const QString figures = text(view, "figuresLabel");
    // Peak speed stays between 80 and 95 degrees a second, near the true 90, so no speed is made
    // from a jump across a gap; the line ends with the gap count.
    QVERIFY2(QRegularExpression("Peak speed: (8\\d|9[0-5]) °/s .* · \\d+ gaps$")
                 .match(figures)
                 .hasMatch(),
             qPrintable(figures));
    const QString link = text(view, "linkLabel");
    // At least one stall over 10 ms must be counted.
    QVERIFY2(link.contains("Stalls over 10 ms: ") && !link.contains("Stalls over 10 ms: 0"),
             qPrintable(link));
    saveShot(view, "live-usb-trouble");
}

void LiveViewTest::recordSaveAndOpenAgain()
{
    LiveRig rig;
    LiveView view(rig.sim.session);
    view.resize(1000, 700);
    view.show();
    // One second runs before recording, so the recording does not start at the ring's first
    // report.
    rig.run(1000);
    // Set before recording starts, so the first recorded report carries 0x5, as checked when the
    // file is opened again.
    rig.sim.wheelBase.inputs.buttons = 0x5;
    view.startRecording();
    QVERIFY(view.isRecording());
    rig.run(3000, [&](qint64 ms) { rig.pressBrake(ms); });
    view.stopRecording();
    rig.run(1000);

    QTemporaryDir dir;
    const QString path = dir.filePath("lap.csv");
    QVERIFY(view.saveRecordingTo(path));
    // About 2.9 s were recorded from the 3 s between start and stop.
    QVERIFY(text(view, "sourceLabel").startsWith("Recorded 2.9"));

    QVERIFY(view.openRecording(path));
    QVERIFY(view.showsRecording());
    const InputTrace &opened = view.shownTrace();
    // At about one report per ms, 3 s gives near 3000 reports; the range allows for the passes at
    // the edges.
    QVERIFY2(opened.reports.size() >= 2950 && opened.reports.size() <= 3001,
             qPrintable(QString::number(opened.reports.size())));
    // Times in the opened recording start at zero, not at the ring's time.
    QCOMPARE(opened.reports.front().timeUs, qint64(0));
    QCOMPARE(opened.reports.front().input.buttons, 0x5u);
    QCOMPARE(view.spanUs(), qint64(5000000)); // the whole recording fits
    QVERIFY2(text(view, "sourceLabel").startsWith("Recording lap.csv, profile "),
             qPrintable(text(view, "sourceLabel")));
    // The live button is the way back from a recording, so it shows only while one is shown.
    QVERIFY(child<QPushButton>(view, "liveButton")->isVisible());
    // New reports do not move a recording.
    rig.run(1000);
    view.refresh();
    // Still the recording's count after a further second of reports.
    QCOMPARE(view.shownTrace().reports.size(), opened.reports.size());
    view.grab();
    saveShot(view, "live-recording-reopened");

    // Back to live, the view shows the ring whole again.
    child<QPushButton>(view, "liveButton")->click();
    QVERIFY(!view.showsRecording());
    QCOMPARE(view.shownTrace().reports.size(), rig.sim.link.inputReports.size());
}

void LiveViewTest::aBrokenFileIsSaidAndTheViewStaysLive()
{
    LiveRig rig;
    LiveView view(rig.sim.session);
    view.show();
    QTemporaryDir dir;
    QFile file(dir.filePath("broken.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Quorvane input recording\ntime_s,wheel_raw\n0,1\n0.001,70000\n");
    file.close();
    // The failed open names the file, the line and the column's allowed range in the source label.
    QVERIFY(!view.openRecording(file.fileName()));
    QCOMPARE(text(view, "sourceLabel"),
             "Could not open " + file.fileName() + ": line 4: wheel_raw is not 0 to 65535");
    // After a failed open the view is still live.
    QVERIFY(!view.showsRecording());
}

void LiveViewTest::pausedAndHiddenItStands()
{
    LiveRig rig;
    LiveView view(rig.sim.session);
    view.show();
    rig.run(2000);
    view.refresh();
    // Pausing freezes both the end time and the reports shown, while the rig goes on reading.
    child<QPushButton>(view, "pauseButton")->click();
    QVERIFY(view.isPaused());
    const qint64 end = view.endUs();
    const size_t reports = view.shownTrace().reports.size();
    rig.run(2000);
    view.refresh();
    QCOMPARE(view.endUs(), end);
    QCOMPARE(view.shownTrace().reports.size(), reports);
    // A shorter span of a paused view keeps its end.
    view.setSpanSeconds(2);
    QCOMPARE(view.endUs(), end);

    // Resuming jumps to the reports read while paused.
    child<QPushButton>(view, "pauseButton")->click();
    QVERIFY(view.endUs() > end);
    // While hidden the shown trace does not follow the ring, even after refresh.
    view.hide();
    const size_t shown = view.shownTrace().reports.size();
    rig.run(2000);
    view.refresh();
    QCOMPARE(view.shownTrace().reports.size(), shown);
    // Showing the view again brings it up to the ring's full count without a refresh.
    view.show(); // catches up with the ring
    QCOMPARE(view.shownTrace().reports.size(), rig.sim.link.inputReports.size());
}

// A frame draws over what the one before drew: nothing of that may stay.
void LiveViewTest::eachFrameShowsOnlyItsOwnTraces()
{
    // One second of reports: the wheel and the brake up or down, the same
    // buttons held at other times, a gap in the first only.
    const auto trace = [](bool first) {
        // A thousand reports, 1 ms apart, over 900 degrees with the brake axis on.
        InputTrace t;
        t.context.steeringRange = 900;
        t.context.axisEnabled[2] = true;
        for (int ms = 0; ms < 1000; ++ms) {
            // The first trace drops ms 400 to 449, a 50 ms gap that the second trace does not
            // have.
            if (first && ms >= 400 && ms < 450)
                continue;
            TimedInput report;
            report.timeUs = ms * 1000LL;
            // The first wheel line rises from 20000 to 39980, the second falls from 45000 to
            // 20025, so they cross and leave nothing in common.
            report.input.wheelPosition = uint16_t(first ? 20000 + ms * 20 : 45000 - ms * 25);
            // Brake 0 to 59940 in the first, 60000 down to 10050 in the second.
            report.input.axes[2] = uint16_t(first ? ms * 60 : 60000 - ms * 50);
            // Buttons 0x3 are held after 600 ms in the first trace and before 300 ms in the
            // second, so no held stretch overlaps.
            report.input.buttons = (first ? ms > 600 : ms < 300) ? 0x3u : 0u;
            t.reports.push_back(report);
        }
        return t;
    };
    const InputTrace before = trace(true), after = trace(false);
    // moving draws both traces one after the other; fresh draws only the second, and is what
    // moving must look like.
    TracePlot moving, fresh;
    for (TracePlot *plot : {&moving, &fresh})
        plot->resize(700, 500);
    moving.showTrace(&before, 0, 1000000, true);
    moving.grab();
    moving.showTrace(&after, 0, 1000000, true);
    fresh.showTrace(&after, 0, 1000000, true);
    // Pixel-equal images show that nothing of the first trace, its gap or its buttons, is left.
    QCOMPARE(moving.grab().toImage(), fresh.grab().toImage());
}

// Builds the application and runs the private slots in their declared order.
QTEST_MAIN(LiveViewTest)
#include "tst_liveview.moc"

/*
 * Tests trace display and recording on synthetic and simulated input. It checks traceColumns
 * folding reports into per-column ranges with gaps, joins, speeds, buttons and effects, and
 * AlignedColumns keeping those columns up to date frame by frame to match a fresh pass. It checks
 * readingAt picking the report at an instant, and the CSV recording written, read back, refused
 * with a line-numbered reason, and saved and loaded from a simulated link. sweep builds the trace
 * most tests use, so their expected numbers follow from its formulas.
 */
#include "inputtrace.h"
#include "recording.h"
#include "simfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A 900-degree wheel sweeping at 90 degrees per second (1 ms per raw step of
// about 6.6 units would be too fine: 73 units per 10 ms), the brake following
// the time, one report a millisecond over [0, ms), with reports missing in
// `gaps` (start, end in ms, end excluded).
InputTrace sweep(int ms, const std::vector<std::pair<int, int>> &gaps = {})
{
    InputTrace trace;
    trace.context.steeringRange = 900;
    // Only this axis is enabled, so figures have no lowest or highest value for the others.
    trace.context.axisEnabled[2] = true; // brake
    for (int t = 0; t < ms; ++t) {
        bool missing = false;
        // Gap ends are excluded: {300, 315} drops reports 300 to 314, fifteen in all.
        for (const auto &gap : gaps)
            missing = missing || (t >= gap.first && t < gap.second);
        if (missing)
            continue;
        TimedInput report;
        report.timeUs = t * 1000LL;
        // The division is done on the whole product for each t, so rounding does not build up.
        // t=1: 5898150/900 = 6553, then /1000 = 6, giving 20006. t=5 gives 20032, the values the
        // CSV test expects.
        report.input.wheelPosition = uint16_t(20000 + t * 65535LL * 90 / 900 / 1000);
        // Ten raw units per millisecond: the reports at 100 and 109 ms hold 1000 and 1090.
        report.input.axes[2] = uint16_t(t * 10);
        // Bit 0x4 is held for ten reports, exactly one 10 ms column.
        report.input.buttons = (t >= 500 && t < 510) ? 0x4u : 0u;
        trace.reports.push_back(report);
    }
    return trace;
}
} // namespace

class LiveTraceTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsKeepEveryReportAndBreakAtGaps();
    void columnsKeptFromFrameToFrameMatchAWholePass();
    void readingAtAnInstant();
    void recordingRoundTrip();
    void brokenRecordingsAreRefusedWithTheReason_data();
    void brokenRecordingsAreRefusedWithTheReason();
    void recordingOfTheLinkAndTheFileOnDisk();
};

void LiveTraceTest::columnsKeepEveryReportAndBreakAtGaps()
{
    const InputTrace trace = sweep(1000, {{300, 315}});
    // 10 reports per column.
    const TraceColumns columns = traceColumns(trace, 0, 1000000, 100);
    const auto &angle = columns.series[AngleSeries];
    const auto &brake = columns.series[FirstAxisSeries + 2];
    QCOMPARE(columns.width, 100);
    QVERIFY(angle[10].hasData && angle[10].joinsPrevious);
    QCOMPARE(brake[10].low, float(axisPercent(1000)));
    QCOMPARE(brake[10].high, float(axisPercent(1090)));
    // Reports 300..314 missing: column 30 is empty, 31 starts after the gap
    // and is not joined to 29; the line is whole elsewhere.
    QVERIFY(!angle[30].hasData);
    QVERIFY(angle[31].hasData && !angle[31].joinsPrevious);
    // With marks of 0 or 1, these two checks place the one gap on columns 29, 30 and 31 and
    // nowhere else.
    QCOMPARE(columns.gap[29] + columns.gap[30] + columns.gap[31], 3);
    QCOMPARE(std::count(columns.gap.begin(), columns.gap.end(), 1), 3L);
    QCOMPARE(columns.figures.gaps, 1);
    // Speed needs a report before it: none right after the gap.
    QVERIFY(!columns.series[SpeedSeries][0].hasData || columns.series[SpeedSeries][0].first != 0);
    // and it is measured over 5 ms at least.
    QVERIFY(!columns.series[SpeedSeries][31].hasData);
    QVERIFY(columns.series[SpeedSeries][32].hasData &&
            !columns.series[SpeedSeries][32].joinsPrevious);
    QVERIFY(columns.series[SpeedSeries][33].joinsPrevious);

    // The columns follow the speed window along the reports; each column's
    // speeds are those of its reports, whichever report the span starts at.
    const InputTrace jerky = [] {
        // Two gaps, plus a jump of 90 raw units on every seventh report, so speeds vary within
        // columns.
        InputTrace t = sweep(600, {{300, 315}, {400, 402}});
        for (size_t i = 0; i < t.reports.size(); i += 7)
            t.reports[i].input.wheelPosition += 90; // a step now and then
        return t;
    }();
    // 200 ms spans in 50 columns of 4 ms each. The starts at 305000 and 303000 fall inside the
    // first gap, and 102500 falls between reports.
    for (const qint64 from : {0LL, 102500LL, 305000LL, 303000LL}) {
        const TraceColumns spans = traceColumns(jerky, from, from + 200000, 50);
        for (int c = 0; c < 50; ++c) {
            std::optional<double> low, high;
            // The expected ranges are computed by brute force: the lowest and highest wheelSpeedAt
            // over the reports whose times fall in the column, compared as exact floats.
            for (size_t i = 0; i < jerky.reports.size(); ++i) {
                const qint64 t = jerky.reports[i].timeUs;
                if (t >= from + qint64(c) * 4000 && t < from + qint64(c + 1) * 4000)
                    if (const auto speed = wheelSpeedAt(jerky, i)) {
                        low = std::min(low.value_or(*speed), *speed);
                        high = std::max(high.value_or(*speed), *speed);
                    }
            }
            const ColumnRange &range = spans.series[SpeedSeries][size_t(c)];
            QVERIFY2(range.hasData == bool(low),
                     qPrintable(QString("from %1, column %2").arg(from).arg(c)));
            if (low)
                QVERIFY2(range.low == float(*low) && range.high == float(*high),
                         qPrintable(QString("from %1, column %2").arg(from).arg(c)));
        }
    }

    const SpanFigures &figures = columns.figures;
    QVERIFY(figures.peakSpeed && qAbs(*figures.peakSpeed - 90) < 2);
    QCOMPARE(*figures.axisLowest[2], 0.0);
    // The last report, at 999 ms, holds 9990.
    QCOMPARE(*figures.axisHighest[2], axisPercent(9990));
    QVERIFY(!figures.axisHighest[3]); // not in use
    // Column 50 covers 500 to 509 ms, exactly where the button is held.
    QCOMPARE(columns.buttons[50], 0x4u);
    QCOMPARE(columns.buttons[49] | columns.buttons[51], 0u);

    // Zoomed in: a report every 10 columns, joined across the empty ones.
    const TraceColumns zoomed = traceColumns(trace, 100000, 110000, 100);
    QVERIFY(zoomed.series[AngleSeries][10].joinsPrevious);
    QVERIFY(!zoomed.series[AngleSeries][11].hasData);
    QCOMPARE(std::count(zoomed.gap.begin(), zoomed.gap.end(), 1), 0L);

    // The effects of the status replies, each in force until the next.
    InputTrace withEffects = trace;
    // The entry before the span is in force from column 0; the one at 400 ms takes over at column
    // 40, 10 ms per column.
    withEffects.effects = {{-5000, 0x1, 0x1}, {400000, 0x3, 0x2}};
    const TraceColumns effects = traceColumns(withEffects, 0, 1000000, 100);
    QCOMPARE(effects.effects[0], 0x1u);
    QCOMPARE(effects.effects[39], 0x1u);
    QCOMPARE(effects.effects[40], 0x3u);
    // The later entry's change mask is still in force at the last column.
    QCOMPARE(effects.effectsChanged[99], 0x2u);
}

// The Live view's columns, kept as the trace grows 40 reports a frame with
// gaps, stalls, bursts of uncertain times, a reconnection, buttons, effects
// and a jerky wheel, are at every frame what one pass over the span gives.
void LiveTraceTest::columnsKeptFromFrameToFrameMatchAWholePass()
{
    InputTrace trace;
    trace.context.steeringRange = 540;
    // Two enabled axes: axis 0 varies on every report, and axis 2 switches between two values
    // every second.
    trace.context.axisEnabled[0] = trace.context.axisEnabled[2] = true;
    AlignedColumns kept;
    int framesWithGaps = 0;
    qint64 timeUs = 5000000;
    for (int frame = 0; frame < 150; ++frame) {
        for (int n = 0; n < 40; ++n) {
            timeUs += 1000;
            const qint64 ms = timeUs / 1000;
            // Every 1700 ms, 25 ms are missing; every 3100 ms, 4 are missing.
            if ((ms % 1700) < 25 || (ms % 3100) < 4)
                continue; // stalls of 25 ms and lost bursts of 4
            TimedInput report;
            report.timeUs = timeUs;
            // A ramp with a jump of 300 every seventh millisecond, so the speed series varies.
            report.input.wheelPosition =
                uint16_t(30000 + (ms % 900) * 17 + (ms % 7 == 0 ? 300 : 0));
            report.input.axes[0] = uint16_t((ms * 37) % 65536);
            report.input.axes[2] = uint16_t(ms % 2000 < 1000 ? 0 : 50000);
            report.input.buttons = ms % 500 < 40 ? 0x5u : 0u;
            // A burst of six reports with uncertain times every 2300 ms; one report after a
            // reconnect follows.
            if (ms % 2300 < 6)
                report.flags |= TimedInput::TimeUncertain;
            if (ms == 7003)
                report.flags |= TimedInput::AfterReconnect;
            trace.reports.push_back(report);
        }
        if (frame % 25 == 0)
            trace.effects.push_back({timeUs, uint32_t(frame), uint32_t(frame & 1)});
        // One microsecond past the newest report, so that report falls inside the span.
        const qint64 toUs = timeUs + 1;
        // The width changes at frame 100, so the kept columns must cope with a resize.
        const int width = frame < 100 ? 97 : 60; // and once resized
        const TraceColumns &columns = kept.of(trace, toUs - 1000000, toUs, width);
        // Within a column of the span asked for.
        QVERIFY(kept.alignedTo >= toUs && kept.alignedTo - toUs < 1000000 / width);
        QVERIFY(qAbs(kept.alignedFrom - (toUs - 1000000)) < 2 * 1000000 / width);
        // A fresh pass over exactly the aligned bounds is the reference for every field.
        const TraceColumns whole = traceColumns(trace, kept.alignedFrom, kept.alignedTo, width);
        const QByteArray where = QByteArray("frame ") + QByteArray::number(frame);
        QCOMPARE(columns.width, width);
        framesWithGaps += whole.figures.gaps > 0;
        for (size_t series = 0; series < SeriesCount; ++series)
            for (int c = 0; c < width; ++c) {
                const ColumnRange &a = columns.series[series][size_t(c)];
                const ColumnRange &b = whole.series[series][size_t(c)];
                QVERIFY2(a.hasData == b.hasData && a.joinsPrevious == b.joinsPrevious &&
                             a.low == b.low && a.high == b.high && a.first == b.first &&
                             a.last == b.last,
                         where + " series " + QByteArray::number(int(series)) + " column " +
                             QByteArray::number(c));
            }
        QVERIFY2(columns.gap == whole.gap, where);
        QVERIFY2(columns.buttons == whole.buttons, where);
        QVERIFY2(columns.effects == whole.effects && columns.effectsChanged == whole.effectsChanged,
                 where);
        QVERIFY2(columns.figures.gaps == whole.figures.gaps &&
                     columns.figures.peakSpeed == whole.figures.peakSpeed &&
                     columns.figures.axisLowest == whole.figures.axisLowest &&
                     columns.figures.axisHighest == whole.figures.axisHighest,
                 where);
    }
    // Shows that the comparisons covered spans with gaps, not only clean ones.
    QVERIFY(framesWithGaps > 50); // the stalls and losses were in the spans compared
}

void LiveTraceTest::readingAtAnInstant()
{
    const InputTrace trace = sweep(1000, {{300, 315}});
    // 505.4 ms falls between reports, and the reading is the one at 505 ms: brake 5050, button
    // held.
    const auto reading = readingAt(trace, 505400);
    QVERIFY(reading);
    QCOMPARE(reading->timeUs, qint64(505000));
    QCOMPARE(reading->buttons, 0x4u);
    QCOMPARE(reading->axes[2], axisPercent(5050));
    QVERIFY(reading->speed && qAbs(*reading->speed - 90) < 2);
    // 307 ms lies in the gap, while 301 ms is within a millisecond of the 299 ms report that comes
    // before it.
    QVERIFY(!readingAt(trace, 307000)); // in the gap
    QVERIFY(readingAt(trace, 301000));  // a millisecond from the last report before it
    QVERIFY(!readingAt(InputTrace(), 0));
}

void LiveTraceTest::recordingRoundTrip()
{
    Recording recording;
    recording.toolVersion = QStringLiteral("0.9.2");
    recording.started = QDateTime(QDate(2024, 5, 18), QTime(14, 30, 5), Qt::UTC);
    recording.trace = sweep(300, {{100, 120}});
    // A newline in the name is written as a space, so the header line stays one line; the name
    // reads back with that space.
    recording.trace.context.profileName = QStringLiteral("Rally, wet\nnight");
    recording.trace.context.axisEnabled[3] = true;
    // On the link's clock; the file's starts at the first report.
    recording.trace.effects = {{6999000, 0x1, 0x1}, {7150000, 0x3, 0x2}};
    for (TimedInput &report : recording.trace.reports)
        report.timeUs += 7000000;
    // Read at once after a stall: no line through them, in the file too.
    for (size_t i = 200; i < 206; ++i)
        recording.trace.reports[i].flags = TimedInput::TimeUncertain;

    const QByteArray csv = recordingCsv(recording);
    // The speed cell stays empty until a report has 5 ms of history, so the first two rows have
    // none.
    QVERIFY(
        csv.startsWith("# Quorvane input recording\n# format: 1\n# tool: 0.9.2\n"
                       "# profile: Rally, wet night\n# steering range: 900\n"
                       "# sample rate: 1000\n# started: 2024-05-18T14:30:05Z\n"
                       "time_s,wheel_raw,angle_deg,speed_deg_s,brake_raw,brake_pct,"
                       "throttle_raw,throttle_pct,buttons,effects,effects_changed,report_flags\n"
                       "0.000000,20000,-175.34,,0,0.00,0,0.00,0,1,1,0\n"
                       "0.001000,20006,-175.26,,10,0.02,0,0.00,0,1,1,0\n"));
    // The first row with a speed is at 5 ms.
    QVERIFY(csv.contains("\n0.005000,20032,-174.90,87.9,50,0.08,0,0.00,0,1,1,0\n"));

    Recording read;
    QString problem;
    QVERIFY2(readRecordingCsv(csv, read, problem), qPrintable(problem));
    QCOMPARE(read.toolVersion, QString("0.9.2"));
    QCOMPARE(read.started, recording.started);
    QCOMPARE(read.trace.context.profileName, QString("Rally, wet night"));
    QCOMPARE(read.trace.context.steeringRange, uint16_t(900));
    QCOMPARE(read.trace.context.axisEnabled, recording.trace.context.axisEnabled);
    QCOMPARE(read.trace.reports.size(), recording.trace.reports.size());
    for (size_t i = 0; i < read.trace.reports.size(); ++i) {
        const TimedInput &a = read.trace.reports[i], &b = recording.trace.reports[i];
        // Times read back relative to the first report.
        QCOMPARE(a.timeUs, b.timeUs - 7000000);
        QCOMPARE(a.input.wheelPosition, b.input.wheelPosition);
        QCOMPARE(a.input.axes[2], b.input.axes[2]);
        QCOMPARE(a.input.buttons, b.input.buttons);
        QCOMPARE(a.flags, b.flags);
    }
    QCOMPARE(read.trace.effects.size(), size_t(2));
    QCOMPARE(read.trace.effects[1].timeUs, qint64(150000));
    QCOMPARE(read.trace.effects[1].inMemory, 0x3u);
    // The gap is still a gap, and the lines break where they broke.
    const TraceColumns before = traceColumns(recording.trace, 7000000, 7300000, 300);
    const TraceColumns after = traceColumns(read.trace, 0, 300000, 300);
    QCOMPARE(after.figures.gaps, 1);
    for (size_t series : {size_t(AngleSeries), size_t(SpeedSeries)})
        for (size_t c = 0; c < 300; ++c)
            QCOMPARE(after.series[series][c].joinsPrevious, before.series[series][c].joinsPrevious);
    // Report 201 is the one at 221 ms, 20 reports having been dropped, and it carries
    // TimeUncertain, so its column must not join the one before it.
    QVERIFY(
        !after.series[AngleSeries][size_t(read.trace.reports[201].timeUs / 1000)].joinsPrevious);
}

void LiveTraceTest::brokenRecordingsAreRefusedWithTheReason_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    // The test compares only the start of the message, so short expected texts cover the longer
    // messages. Line numbers count the comment lines too.
    const QByteArray head = "# Quorvane input recording\n# steering range: 900\n";
    const QByteArray columns = "time_s,wheel_raw,buttons\n";
    QTest::newRow("empty") << QByteArray() << "it is not a Quorvane input recording";
    QTest::newRow("another file") << QByteArray("a,b\n1,2\n") << "it is not a Quorvane";
    QTest::newRow("newer format") << QByteArray("# Quorvane input recording\n# format: 2\n")
                                  << "line 2: format 2 is not one this version reads";
    QTest::newRow("no columns") << head << "line 2: the line naming the columns is missing";
    QTest::newRow("no reports") << head + columns << "it holds no reports";
    QTest::newRow("without the wheel") << head + "time_s,buttons\n0,0\n"
                                       << "line 3: the columns time_s and wheel_raw are missing";
    QTest::newRow("a column twice") << head + "time_s,wheel_raw,time_s\n"
                                    << "line 3: the column time_s comes twice";
    QTest::newRow("short row") << head + columns + "0,1\n"
                               << "line 4: 2 values where the columns want 3";
    QTest::newRow("wheel past 16 bits") << head + columns + "0,65536,0\n"
                                        << "line 4: wheel_raw is not 0 to 65535";
    QTest::newRow("negative wheel") << head + columns + "0,-1,0\n"
                                    << "line 4: wheel_raw";
    QTest::newRow("time not a number") << head + columns + "nan,1,0\n"
                                       << "line 4: the time is not a number of seconds";
    QTest::newRow("time infinite") << head + columns + "inf,1,0\n"
                                   << "line 4: the time is not";
    QTest::newRow("time backwards") << head + columns + "0.002,1,0\n0.001,1,0\n"
                                    << "line 5: the time does not go forward";
    QTest::newRow("time standing") << head + columns + "0.002,1,0\n0.002,1,0\n"
                                   << "line 5: the time does not go forward";
    // Any value over 7 has a bit outside the three known flags.
    QTest::newRow("unknown report flags") << head + "time_s,wheel_raw,report_flags\n0,1,8\n"
                                          << "line 4: report_flags is not 0 to 7";
    // One more than the largest 32-bit value.
    QTest::newRow("buttons past 32 bits") << head + columns + "0,1,4294967296\n"
                                          << "line 4: buttons or effects";
    QTest::newRow("range not a number") << QByteArray("# Quorvane input recording\n"
                                                      "# steering range: wide\n")
                                        << "line 2: the steering range is not a number";
    QTest::newRow("sample rate 0") << QByteArray("# Quorvane input recording\n# sample rate: 0\n")
                                   << "line 2: the sample rate is not 1 to 100000 Hz";
}

void LiveTraceTest::brokenRecordingsAreRefusedWithTheReason()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    Recording recording;
    recording.toolVersion = QStringLiteral("kept");
    QString found;
    QVERIFY(!readRecordingCsv(text, recording, found));
    QVERIFY2(found.startsWith(problem), qPrintable(found));
    // A refused file must leave the output untouched, with no partial fields written.
    QCOMPARE(recording.toolVersion, QString("kept"));
}

// What the link read, as a file and back; a file that is no recording names
// itself and its problem.
void LiveTraceTest::recordingOfTheLinkAndTheFileOnDisk()
{
    SimulatedDevice sim;
    // The virtual base holds these buttons throughout, so the last report read back has them.
    sim.wheelBase.inputs.buttons = 0x9;
    QVERIFY(sim.openAndClear());
    QVERIFY(sim.session.reconnect());
    QCOMPARE(sim.session.reloadIfAsked(), DeviceSession::Reload::Done);
    // 100 frames of 40 ms give 4 s of reports at 1 kHz.
    for (int frame = 0; frame < 100; ++frame) {
        sim.clock.advance(40);
        QVERIFY(sim.session.readWheelInput());
    }
    const qint64 now = sim.clock.nowUs();
    // Starting one microsecond short of 2 s before now leaves exactly 2000 reports at 1 ms
    // spacing.
    const Recording recording = recordingOf(sim.link, sim.data, now - 1999999);
    QCOMPARE(recording.trace.reports.size(), size_t(2000));
    QCOMPARE(recording.trace.context.steeringRange,
             sim.data.activeProfileRecord(sim.link.deviceStatus)->steeringrange);
    QVERIFY(!recording.trace.context.profileName.isEmpty());
    QCOMPARE(recording.trace.effects.size(), size_t(1)); // the status in force then

    QTemporaryDir dir;
    const QString path =
        dir.filePath(recordingFileName(QDateTime(QDate(2024, 5, 18), QTime(14, 30, 5))));
    // recordingFileName turns the date and time into digits with this fixed prefix.
    QVERIFY(path.endsWith("/quorvane-recording-20240518-143005.csv"));
    QString error;
    QVERIFY2(saveRecording(path, recording, error), qPrintable(error));
    Recording read;
    QVERIFY2(loadRecording(path, read, error), qPrintable(error));
    QCOMPARE(read.trace.reports.size(), size_t(2000));
    // The file's clock starts at the first report, so the 2000th falls at 1999 ms.
    QCOMPARE(read.trace.reports.back().timeUs, qint64(1999000));
    QCOMPARE(read.trace.reports.back().input.buttons, 0x9u);

    QFile other(dir.filePath("profiles.ini"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[profile]\nname=x\n");
    other.close();
    QVERIFY(!loadRecording(other.fileName(), read, error));
    // The message names the path, then the reason.
    QVERIFY2(error.startsWith("Could not open " + other.fileName() + ": it is not a Quorvane"),
             qPrintable(error));
    QVERIFY(!loadRecording(dir.filePath("missing.csv"), read, error));
    // A missing file gives the same path prefix, followed by the system's reason.
    QVERIFY(error.startsWith("Could not open " + dir.filePath("missing.csv") + ": "));
}

QTEST_GUILESS_MAIN(LiveTraceTest)
#include "tst_livetrace.moc"

#include "linkhealth.h"
#include "simfixture.h"
#include "status.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {
WheelInputReport inputAt(qint64 ms)
{
    WheelInputReport input;
    input.wheelPosition = uint16_t(ms);
    return input;
}

// Takes reports read at these times, then places them.
void readBatch(InputReportRing &ring, const std::vector<qint64> &readTimes)
{
    for (qint64 readUs : readTimes)
        ring.take(inputAt(0), readUs);
    ring.placeTaken();
}

void readBatch(InputReportRing &ring, int count, qint64 readUs)
{
    readBatch(ring, std::vector<qint64>(size_t(count), readUs));
}

std::vector<qint64> timesOf(const InputReportRing &ring, quint64 from)
{
    std::vector<qint64> times;
    for (quint64 serial = from; serial < ring.end(); ++serial)
        times.push_back(ring.at(serial).timeUs);
    return times;
}

std::vector<qint64> steps(qint64 first, qint64 step, int count)
{
    std::vector<qint64> times;
    times.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        times.push_back(first + i * step);
    return times;
}

std::vector<qint64> operator+(std::vector<qint64> a, const std::vector<qint64> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The window's passes on the virtual clock: a status pass every second, a
// wheel frame every 40 ms.
void runWindowPasses(SimulatedDevice &sim, qint64 forMs)
{
    const qint64 end = sim.clock.nowMs() + forMs;
    qint64 nextStatus = sim.clock.nowMs();
    while (sim.clock.nowMs() < end) {
        if (sim.clock.nowMs() >= nextStatus) {
            QVERIFY(sim.session.requestStatus());
            nextStatus += 1000;
        }
        QVERIFY(sim.session.readWheelInput());
        sim.clock.advance(40 - sim.clock.nowMs() % 40);
    }
}
} // namespace

class InputReportsTest : public QObject
{
    Q_OBJECT

private slots:
    void readsArePlacedAtTheDevicesPeriod_data();
    void readsArePlacedAtTheDevicesPeriod();
    void everyReportOfTheWindowsPassesIsKeptAtItsTime();
    void usbTroubleLosesOnlyOnTheBus();
    void healthFigures();
    void aQueueTheToolLetOverflowIsNoStall();
};

void InputReportsTest::readsArePlacedAtTheDevicesPeriod_data()
{
    QTest::addColumn<std::vector<qint64>>("reads");
    QTest::addColumn<std::vector<qint64>>("expected");
    QTest::addColumn<int>("flaggedOverflow"); // index in the read, -1: none

    // The previous report was placed at 1000 us; all read at once unless said.
    const auto atOnce = [](int count, qint64 readUs) {
        return std::vector<qint64>(size_t(count), readUs);
    };
    QTest::newRow("a frame's worth") << atOnce(40, 41000) << steps(2000, 1000, 40) << -1;
    QTest::newRow("14 ms missing: the gap before them")
        << atOnce(26, 41000) << steps(16000, 1000, 26) << -1;
    QTest::newRow("read as they came") << steps(2000, 1000, 5) << steps(2000, 1000, 5) << -1;
    QTest::newRow("read as they came after a pause")
        << steps(20000, 1000, 5) << steps(20000, 1000, 5) << -1;
    QTest::newRow("more than the time holds: spread evenly")
        << atOnce(50, 41000) << steps(1800, 800, 50) << -1;
    // 200 ms late with the queue full: the oldest 64 were kept.
    QTest::newRow("the queue overflowed") << atOnce(64, 201000) << steps(2000, 1000, 64) << 64;
    QTest::newRow("overflowed, and more came while it was read")
        << atOnce(64, 201000) + steps(202500, 1000, 2)
        << steps(2000, 1000, 64) + steps(202500, 1000, 2) << 64;
}

void InputReportsTest::readsArePlacedAtTheDevicesPeriod()
{
    QFETCH(std::vector<qint64>, reads);
    QFETCH(std::vector<qint64>, expected);
    QFETCH(int, flaggedOverflow);

    InputReportRing ring(kInputQueueDepth);
    readBatch(ring, 1, 1000);
    QCOMPARE(ring.at(0).flags, uint8_t(0));
    readBatch(ring, reads);
    QCOMPARE(timesOf(ring, 1), expected);
    // Read at once after missing ones: the missing ones may lie before,
    // among or after them (the wheel base paused just before the read), so
    // none of them, the newest neither, has a certain time.
    const bool shortfall = expected.front() > 2000 + 1000 && reads.front() == reads.back();
    for (size_t i = 0; i < reads.size(); ++i)
        QCOMPARE(bool(ring.at(1 + i).flags & TimedInput::TimeUncertain), shortfall);
    // The gap an overflow leaves is marked on the report after it, in this
    // read or the next.
    readBatch(ring, 1, ring.at(ring.end() - 1).timeUs + 300000);
    for (int i = 0; i <= int(reads.size()); ++i)
        QCOMPARE(bool(ring.at(quint64(1 + i)).flags & TimedInput::AfterQueueOverflow),
                 i == flaggedOverflow);

    ring.connectionStarted();
    readBatch(ring, 1, 900000);
    QCOMPARE(ring.at(ring.end() - 1).flags, uint8_t(TimedInput::AfterReconnect));
}

// At 1 kHz the wheel position says when the device sent the report: every
// report sent reaches the ring, at the time it was sent, also those read
// while a status request waited for its reply.
void InputReportsTest::everyReportOfTheWindowsPassesIsKeptAtItsTime()
{
    SimulatedDevice sim;
    sim.wheelBase.setWheelMotion([](qint64 ms) { return uint16_t(ms); });
    sim.wheelBase.setReplyLatencyMs(3);
    QVERIFY(sim.openAndClear());
    const quint64 sentBefore = sim.wheelBase.joystickReportsSent();
    runWindowPasses(sim, 5000);

    const InputReportRing &ring = sim.link.inputReports;
    QCOMPARE(ring.end(), sim.wheelBase.joystickReportsSent() - sentBefore);
    QCOMPARE(sim.wheelBase.joystickReportsLostInQueue(), quint64(0));
    QVERIFY(ring.size() > 4900);
    for (quint64 serial = ring.begin(); serial < ring.end(); ++serial) {
        const TimedInput &report = ring.at(serial);
        QCOMPARE(report.timeUs / 1000 % 65536, qint64(report.input.wheelPosition));
        QCOMPARE(report.timeUs % 1000, qint64(0));
    }
    QCOMPARE(ring.periodUs(), qint64(1000));
    const LinkHealth health = measureLinkHealth(sim.link);
    QCOMPARE(health.gaps, 0);
    QCOMPARE(health.reportRateHz, 1000.0);
    QCOMPARE(health.roundTrips, 5);
    QCOMPARE(health.roundTripMedianUs, qint64(3000));
}

void InputReportsTest::usbTroubleLosesOnlyOnTheBus()
{
    SimulatedDevice sim;
    sim.wheelBase.setUsbTrouble(true);
    QVERIFY(sim.openAndClear());
    runWindowPasses(sim, 60000);

    const VirtualWheelBase &wheelBase = sim.wheelBase;
    QVERIFY(wheelBase.joystickReportsLostOnBus() > 0);
    QCOMPARE(wheelBase.joystickReportsLostInQueue(), quint64(0));
    QCOMPARE(sim.link.inputReports.end(),
             wheelBase.joystickReportsSent() - wheelBase.joystickReportsLostOnBus());

    // The stalls the model made in that minute: runs of stalled milliseconds.
    int stalls = 0;
    for (qint64 ms = 1; ms < sim.clock.nowMs(); ++ms)
        stalls += VirtualWheelBase::usbTroubleAt(ms) == VirtualWheelBase::UsbTrouble::Stalled &&
                  VirtualWheelBase::usbTroubleAt(ms - 1) != VirtualWheelBase::UsbTrouble::Stalled;
    QVERIFY2(stalls >= 20 && stalls <= 40, qPrintable(QString::number(stalls)));
    // A stall across two frames is seen as two shorter gaps, which may fall
    // under 10 ms or both count.
    const LinkHealth health = measureLinkHealth(sim.link);
    QVERIFY2(health.stalls >= stalls * 2 / 3 && health.stalls <= stalls * 4 / 3,
             qPrintable(QStringLiteral("%1 of %2").arg(health.stalls).arg(stalls)));
    QVERIFY(health.gaps > health.stalls);
    QVERIFY(health.longestGapUs > 10000 && health.longestGapUs <= 41000);
    QCOMPARE(health.queueOverflows, 0);
}

// Reports read as they come, so their times are exact.
void InputReportsTest::healthFigures()
{
    InputReportRing ring(kInputQueueDepth);
    RoundTripTimes trips;
    qint64 t = 0;
    auto run = [&](int reports) {
        for (int i = 0; i < reports; ++i) {
            t += 1000;
            readBatch(ring, 1, t);
        }
    };
    run(30000);
    t += 15000; // a stall of 15 ms: 14 reports missing
    run(10000);
    t += 3000; // a short gap
    run(19000);
    for (int i = 1; i <= 100; ++i)
        trips.add({t - qint64(i) * 1000, qint64(i) * 100});

    LinkHealth health = measureLinkHealth(ring, trips, t);
    QVERIFY(health.streaming);
    QCOMPARE(health.reportRateHz, 1000.0);
    QCOMPARE(health.gaps, 2);
    QCOMPARE(health.stalls, 1);
    QCOMPARE(health.longestGapUs, qint64(16000));
    QCOMPARE(health.roundTrips, 100);
    QCOMPARE(health.roundTripMedianUs, qint64(5000));
    QCOMPARE(health.roundTripP99Us, qint64(9900));

    // Reports that stop while the link looks for them are a gap already.
    ring.lookedAt(t + 30000);
    health = measureLinkHealth(ring, trips, t + 30000);
    QCOMPARE(health.stalls, 2);
    QCOMPARE(health.longestGapUs, qint64(30000));
    // 31 s on, the first stall has left the minute; with no report for two
    // seconds the link no longer counts as streaming.
    health = measureLinkHealth(ring, trips, t + 31030000);
    QCOMPARE(health.stalls, 1);
    QCOMPARE(health.gaps, 2);
    QVERIFY(!health.streaming);
    QCOMPARE(health.reportRateHz, 0.0);
}

// The tool itself did not read for a while (a flash save's pause): the OS
// queue overflowed. A gap, but not the link's stall.
void InputReportsTest::aQueueTheToolLetOverflowIsNoStall()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    runWindowPasses(sim, 2000);
    sim.clock.advance(500);
    runWindowPasses(sim, 2000);

    const LinkHealth health = measureLinkHealth(sim.link);
    QCOMPARE(health.gaps, 1);
    QCOMPARE(health.queueOverflows, 1);
    QCOMPARE(health.stalls, 0);
    QVERIFY(health.longestGapUs > 400000);
    QCOMPARE(sim.link.inputReports.end(),
             sim.wheelBase.joystickReportsSent() - sim.wheelBase.joystickReportsLostInQueue());
}

QTEST_GUILESS_MAIN(InputReportsTest)
#include "tst_inputreports.moc"

/*
 * Exercises the link to the simulated wheel base: how long a reply wait lasts with and without a
 * joystick stream, that it blocks instead of polling, that a late reply or a full input queue does
 * not confuse the next request, the joystick read and its failures, and opening, closing and
 * update-mode opening. The simulated clock advances while the link waits, so waits are checked to
 * the exact millisecond. The simulated port records each call, so the order of exit, init, open
 * and close can be compared as a list.
 */
#include "simfixture.h"
#include "status.h"

#include <QTimer>
#include <QtTest>

// The framing primitives: reply waits and their limits, the input queue,
// the joystick read, opening and closing.
class TransportTest : public QObject
{
    Q_OBJECT

private slots:
    void replyWait_data();
    void replyWait();
    void replyWaitSleepsInTheHidStack();
    void steadyClockPauseRunsEventsAndTakesItsTime();
    void lateReplyIsNotTakenByTheNextRequest();
    void fullQueueOfJoystickReportsStillLetsTheReplyThrough();
    void joystickReadReturnsTheNewestReport();
    void joystickReadFailures_data();
    void joystickReadFailures();
    void failedOpenMarksTheOperatingMode();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void updateModeOpenLeavesOperatingRequestsRefused();
    void closeDeviceTwiceIsHarmless();
    void everyOpenStartsWithExitThenInit();
};

// giveUpAfterMs shows two limits. A silent device is given 501 ms, but once joystick reports keep
// arriving the wait ends 51 ms after the request. So a reply 52 ms behind a 1 kHz stream is lost,
// while the same base with no stream may take 400 ms. The two timeouts log different lines.
void TransportTest::replyWait_data()
{
    QTest::addColumn<int>("streamHz");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("giveUpAfterMs");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("silent device")
        << 0 << 0 << false << false << 501 << "timeout failure1 at askQuorvaneStatusNew()";
    QTest::newRow("stream, no reply")
        << 1000 << 0 << false << false << 51 << "timemout failure2 at askQuorvaneStatusNew()";
    QTest::newRow("reply at 49 ms after joystick reports")
        << 1000 << 49 << true << true << -1 << "";
    QTest::newRow("reply at 52 ms behind joystick reports")
        << 1000 << 52 << true << false << 51 << "timemout failure2 at askQuorvaneStatusNew()";
    QTest::newRow("reply at 400 ms, nothing else") << 0 << 400 << true << true << -1 << "";
}

void TransportTest::replyWait()
{
    QFETCH(int, streamHz);
    QFETCH(int, latencyMs);
    QFETCH(bool, answered);
    QFETCH(bool, expected);
    QFETCH(int, giveUpAfterMs);
    QFETCH(QString, logLine);

    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(streamHz);
    sim.wheelBase.setAnswering(answered);
    sim.wheelBase.setReplyLatencyMs(latencyMs);
    QVERIFY(sim.openAndClear());

    LogCapture log;
    QCOMPARE(askQuorvaneStatusNew(sim.link), expected);
    // connected follows the result, so a failed wait also drops the connection.
    QCOMPARE(sim.link.connected, expected);
    // The wait runs from the moment the request went out.
    const qint64 waited = sim.clock.nowMs() - sim.wheelBase.receivedReports().at(0).timeMs;
    if (!expected) {
        QCOMPARE(waited, qint64(giveUpAfterMs));
        QCOMPARE(log.count(logLine), 1);
        QVERIFY(log.lines().contains("disconnection3"));
        // A timeout logs the disconnection and closes the port handle as well.
        QCOMPARE(sim.port.openHandles(), 0);
    } else {
        QCOMPARE(waited, qint64(latencyMs));
    }
}

// The wait for a slow device blocks in the HID stack instead of spinning on
// reads that find nothing: a spinning wait would read hundreds of times.
void TransportTest::replyWaitSleepsInTheHidStack()
{
    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(0);
    sim.wheelBase.setReplyLatencyMs(400);
    QVERIFY(sim.openAndClear());
    const int readsBefore = sim.port.readCalls();
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // Under 60 reads for a 400 ms wait, and below for a 501 ms timeout, means each read blocks for
    // several milliseconds instead of returning at once.
    QVERIFY(sim.port.readCalls() - readsBefore < 60);

    sim.wheelBase.setAnswering(false);
    const int readsBeforeSilence = sim.port.readCalls();
    QVERIFY(!askQuorvaneStatusNew(sim.link));
    QVERIFY(sim.port.readCalls() - readsBeforeSilence < 60);
}

// The pause that lets the window paint: the time passes on the wall clock and
// what comes meanwhile is handled, without a device or a virtual clock.
void TransportTest::steadyClockPauseRunsEventsAndTakesItsTime()
{
    SteadyClock clock;
    bool handled = false;
    QTimer::singleShot(5, [&handled] { handled = true; });
    const qint64 start = clock.nowMs();
    // The 5 ms single-shot timer must fire during the 30 ms pause even with WithoutUserInput.
    clock.sleepProcessingEvents(30, Clock::WithoutUserInput);
    QVERIFY(clock.nowMs() - start >= 30);
    QVERIFY(handled);
}

void TransportTest::lateReplyIsNotTakenByTheNextRequest()
{
    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(0);
    QVERIFY(sim.openAndClear());

    // A request whose answer comes after the wait has given up...
    sim.wheelBase.setReplyLatencyMs(600);
    QVERIFY(sim.link.writeReport(makeReport(kOperatingReportId, Command::RequestStatus)));
    // readReply gives up before the 600 ms answer arrives; the 200 ms advance then carries the
    // clock past it, so the late reply sits in the queue when the next request goes out.
    QVERIFY(!sim.link.readReply("first"));
    sim.clock.advance(200);
    QCOMPARE(sim.wheelBase.queuedReports(), size_t(1));

    // ...must not stand in for the answer to the next one.
    sim.wheelBase.setReplyLatencyMs(0);
    sim.wheelBase.firmware.fwMajor = 3;
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // fwMajor becomes 3 only before the second request, so reading 3 shows that its reply was
    // decoded, not the queued one.
    QCOMPARE(sim.link.deviceStatus.fwMajor, uint8_t(3));
}

void TransportTest::fullQueueOfJoystickReportsStillLetsTheReplyThrough()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    sim.clock.advance(1000); // a second of 1 kHz stream nobody read
    // One second of unread 1 kHz stream fills the queue to its depth; the status reply must still
    // get through behind those reports.
    QCOMPARE(sim.wheelBase.queuedReports(), size_t(kInputQueueDepth));

    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int32_t(sim.link.deviceStatus.operatingMode), kOperationalMode);
    QVERIFY(sim.link.connected);
}

void TransportTest::joystickReadReturnsTheNewestReport()
{
    SimulatedDevice sim;
    // Wheel position is a function of simulated time, truncated to 16 bits.
    sim.wheelBase.setWheelMotion([](qint64 ms) { return uint16_t(ms * 7); });
    QVERIFY(sim.openAndClear());
    for (int frame = 0; frame < 30; ++frame) {
        sim.clock.advance(40);
        const qint64 readStartsAt = sim.clock.nowMs();
        QVERIFY(sim.link.readWheelInput());
        // Matching 7 × the time the read starts shows readWheelInput returns the newest report of
        // the 40 ms backlog, not the oldest.
        QCOMPARE(uint16_t(sim.link.wheelInput.wheelPosition), uint16_t(readStartsAt * 7));
    }
    QVERIFY(sim.link.connected);
}

void TransportTest::joystickReadFailures_data()
{
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<QString>("logLine");

    // With no stream nothing arrives, while an unplugged base makes the read fail outright; the
    // two cases log different lines, but both disconnect and close the handle.
    QTest::newRow("nothing arrives") << false << "hid report read timeout!";
    QTest::newRow("device gone") << true << "Unable to read hidreport";
}

void TransportTest::joystickReadFailures()
{
    QFETCH(bool, unplugged);
    QFETCH(QString, logLine);

    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(0);
    QVERIFY(sim.openAndClear());
    if (unplugged)
        sim.wheelBase.unplug();

    LogCapture log;
    QVERIFY(!sim.link.readWheelInput());
    QVERIFY(!sim.link.connected);
    QCOMPARE(log.count(logLine), 1);
    QCOMPARE(sim.port.openHandles(), 0);
}

void TransportTest::failedOpenMarksTheOperatingMode()
{
    SimulatedDevice sim;
    sim.wheelBase.unplug();
    LogCapture log;
    QVERIFY(!sim.link.openDevice());
    QVERIFY(!sim.link.connected);
    // A failed open writes kOpenFailedMode into the status.
    QCOMPARE(int32_t(sim.link.deviceStatus.operatingMode), kOpenFailedMode);
    QVERIFY(log.lines().contains("unable to open device"));

    // It reads 20 until a status reply says otherwise.
    sim.wheelBase.replug();
    // After replug the base can only be opened once reenumerateDelayMs has passed.
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    QVERIFY(sim.link.openDevice());
    QCOMPARE(int32_t(sim.link.deviceStatus.operatingMode), kOpenFailedMode);
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(int32_t(sim.link.deviceStatus.operatingMode), kOperationalMode);
}

// Operating and update-mode opens are judged separately. A base in operating mode is NotFound for
// the update-mode open and the other way round, and NoAccess is reported only when the matching
// device is present; otherwise the result stays NotFound.
void TransportTest::failedOpenSaysWhy_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<bool>("accessDenied");
    QTest::addColumn<bool>("inBootloader");
    QTest::addColumn<int>("operatingOpen");
    QTest::addColumn<int>("updateModeOpen");

    const int opened = int(OpenFailure::None), missing = int(OpenFailure::NotFound),
              denied = int(OpenFailure::NoAccess);
    QTest::newRow("present") << true << false << false << opened << missing;
    QTest::newRow("unplugged") << false << false << false << missing << missing;
    QTest::newRow("no permission") << true << true << false << denied << missing;
    QTest::newRow("unplugged, no permission") << false << true << false << missing << missing;
    QTest::newRow("boot loader, no permission") << true << true << true << missing << denied;
}

// A wheel base that is listed but cannot be opened is told apart from none.
void TransportTest::failedOpenSaysWhy()
{
    QFETCH(bool, plugged);
    QFETCH(bool, accessDenied);
    QFETCH(bool, inBootloader);
    QFETCH(int, operatingOpen);
    QFETCH(int, updateModeOpen);

    SimulatedDevice sim;
    // StartBootloader, then reenumerateDelayMs, brings the base back as the boot loader device.
    if (inBootloader) {
        QVERIFY(sim.openAndClear());
        QVERIFY(sim.link.writeReport(makeReport(kOperatingReportId, Command::StartBootloader)));
        sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    }
    if (!plugged)
        sim.wheelBase.unplug();
    sim.wheelBase.setAccessDenied(accessDenied);

    // lastOpenFailure is read after each open, since each open overwrites it.
    QCOMPARE(sim.link.openDevice(), operatingOpen == int(OpenFailure::None));
    QCOMPARE(int(sim.link.lastOpenFailure()), operatingOpen);
    QCOMPARE(sim.link.openDeviceUpdateMode(), updateModeOpen == int(OpenFailure::None));
    QCOMPARE(int(sim.link.lastOpenFailure()), updateModeOpen);
}

void TransportTest::updateModeOpenLeavesOperatingRequestsRefused()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(sim.link.writeReport(makeReport(kOperatingReportId, Command::StartBootloader)));
    // Right after StartBootloader the boot loader device has not appeared yet.
    QVERIFY(!sim.link.openDeviceUpdateMode()); // still re-enumerating
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    QVERIFY(!sim.link.openDevice());
    QVERIFY(sim.link.openDeviceUpdateMode());
    sim.link.connected = false; // as the firmware update flow leaves it
    sim.wheelBase.clearReceivedReports();

    // With connected false the operating request sends nothing, while the boot loader status
    // request still goes out as a single report with the boot loader report id.
    QVERIFY(!askQuorvaneStatusNew(sim.link));
    QVERIFY(sim.wheelBase.receivedReports().empty());
    QVERIFY(askQuorvaneBootloaderStatusNew(sim.link));
    QCOMPARE(sim.link.bootloaderStatus.replyId, kBootloaderReplyId);
    QCOMPARE(sim.wheelBase.receivedReports().size(), size_t(1));
    QCOMPARE(sim.wheelBase.receivedReports()[0].reportId(), kBootloaderReportId);
}

void TransportTest::closeDeviceTwiceIsHarmless()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    sim.link.closeDevice();
    sim.link.closeDevice();
    // The second close adds no port calls, so close and exit appear once.
    QCOMPARE(sim.port.calls(), QStringList({"close", "exit"}));
    QVERIFY(!sim.link.connected);
    QVERIFY(!sim.link.deviceHandleOpen());
}

void TransportTest::everyOpenStartsWithExitThenInit()
{
    SimulatedDevice sim;
    QVERIFY(sim.link.openDevice());
    QVERIFY(!sim.link.openDeviceUpdateMode());
    sim.wheelBase.unplug();
    QVERIFY(!sim.link.openDevice());
    // Each open, failed or not, starts with exit and init; the successful first open is closed
    // before the next attempt, and the operating and update-mode opens ask for different ids.
    QCOMPARE(sim.port.calls(), QStringList({"exit", "init", "open 1209:5171",          //
                                            "close", "exit", "init", "open 1209:5172", //
                                            "exit", "init", "open 1209:5171"}));
}

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"

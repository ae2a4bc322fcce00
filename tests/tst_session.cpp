/*
 * Drives a DeviceSession against the simulated wheel base with no window, checking what each
 * session call sends, keeps and signals. The helpers turn the wheel base's received reports into a
 * list of command codes, build the expected run of profile reads, and record the session's signals
 * as words in the order they fire. Every test builds its own SimulatedDevice, so reports, data and
 * link flags start fresh. A ChangeLog is attached only once setup is done, so it holds just what
 * the call under test emitted.
 */
#include "simfixture.h"

#include <QtTest>

namespace {
// The codes of the reports the wheel base received, in order.
QList<int> codesSent(const SimulatedDevice &sim)
{
    // Codes are collected in the order receivedReports lists them, so a QCOMPARE against an
    // expected list checks order as well as count; an empty list means nothing was sent.
    QList<int> codes;
    for (const VirtualWheelBase::ReceivedReport &report : sim.wheelBase.receivedReports())
        codes << report.code();
    return codes;
}

// Each profile is read in two halves.
QList<int> profileReads(int profiles)
{
    // Gives two RequestProfileData codes per profile, one per half, so with kProfiles at 4 this is
    // eight equal codes; a count of 0 gives an empty list.
    QList<int> codes;
    for (int half = 0; half < 2 * profiles; ++half)
        codes << Command::RequestProfileData;
    return codes;
}

// What the session said changed, in order.
struct ChangeLog
{
    QStringList said;

    // connectionChanged is split into "connected" and "disconnected", and wheel input is recorded
    // with its position, e.g. "wheel 1234", so a test can check both which signal fired and what
    // it carried.
    explicit ChangeLog(DeviceSession &session)
    {
        QObject::connect(&session, &DeviceSession::connectionChanged, [this](bool connected) {
            said << (connected ? "connected" : "disconnected");
        });
        QObject::connect(&session, &DeviceSession::statusChanged, [this] { said << "status"; });
        QObject::connect(&session, &DeviceSession::profilesChanged, [this] { said << "profiles"; });
        QObject::connect(&session, &DeviceSession::hardwareChanged, [this] { said << "hardware"; });
        QObject::connect(&session, &DeviceSession::wheelInput,
                         [this](const WheelInputReport &input) {
                             said << QStringLiteral("wheel %1").arg(input.wheelPosition);
                         });
    }
};

// Used both for the expected profile count after a reconnect and for the number of halves passed
// to profileReads.
constexpr int kProfiles = 4; // the virtual wheel base's factory profiles
} // namespace

// The device side of the status loop on a session of its own: what each
// piece sends, in order, what it keeps, and what it says changed.
class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    void reconnectReadsEverythingAndTellsTheWheelBase_data();
    void reconnectReadsEverythingAndTellsTheWheelBase();
    void wheelBaseThatOpensButDoesNotAnswer();
    void reloadOnlyWhenAsked();
    void failedReloadDropsTheProfilesWithTheConnection();
    void wheelIsReadOnlyWhileItStreams_data();
    void wheelIsReadOnlyWhileItStreams();
};

// cancelSent is true only when a cancel is pending and no wizard is open; in the third row the
// open wizard keeps the cancel from going out, so it stays pending.
void SessionTest::reconnectReadsEverythingAndTellsTheWheelBase_data()
{
    QTest::addColumn<bool>("cancelPending");
    QTest::addColumn<bool>("wizardOpen");
    QTest::addColumn<bool>("cancelSent");

    QTest::newRow("nothing pending") << false << false << false;
    QTest::newRow("a Cancel it did not hear") << true << false << true;
    QTest::newRow("a Cancel, but a wizard has it again") << true << true << false;
}

void SessionTest::reconnectReadsEverythingAndTellsTheWheelBase()
{
    QFETCH(bool, cancelPending);
    QFETCH(bool, wizardOpen);
    QFETCH(bool, cancelSent);

    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(0);
    DeviceSession &session = sim.session;
    // Cleared first so the check after reconnect shows that reconnect itself sets the flag,
    // leaving a full read for the next reload.
    session.link.reloadAllRequested = false;
    session.motorWizardAbortPending = cancelPending;
    // Any QObject set as session.motorWizard counts as an open wizard here; nothing is ever shown.
    QObject wizard;
    if (wizardOpen)
        session.motorWizard = &wizard;
    ChangeLog log(session);

    QVERIFY(session.reconnect());
    QVERIFY(session.link.connected);
    QVERIFY(session.link.reloadAllRequested);
    QCOMPARE(int(session.data.profileList.size()), kProfiles);
    // The expected order is one status request, eight profile halves, then the analog mode
    // command, with the wizard cancel last when it is sent.
    QList<int> expected = QList<int>{Command::RequestStatus} + profileReads(kProfiles) +
                          QList<int>{Command::SetCalibratedAnalogMode};
    if (cancelSent)
        expected << Command::MotorWizardAbort;
    QCOMPARE(codesSent(sim), expected);
    // The pending flag is cleared only when the cancel actually went out: pending and wizard open
    // leaves it true; pending and no wizard clears it.
    QCOMPARE(session.motorWizardAbortPending, cancelPending && !cancelSent);
    // A reconnect emits connected, status and profiles but not hardware; the hardware and analog
    // blocks wait for reloadIfAsked.
    QCOMPARE(log.said, QStringList({"connected", "status", "profiles"}));
}

void SessionTest::wheelBaseThatOpensButDoesNotAnswer()
{
    SimulatedDevice sim;
    // With answering off the port opens but the status request gets no reply, so that request is
    // the only report sent and the open fails with NotAnswering.
    sim.wheelBase.setAnswering(false);
    sim.session.motorWizardAbortPending = true;
    ChangeLog log(sim.session);

    QVERIFY(!sim.session.reconnect());
    QVERIFY(!sim.link.connected);
    QCOMPARE(sim.link.lastOpenFailure(), OpenFailure::NotAnswering);
    QVERIFY(sim.data.profileList.empty());
    QCOMPARE(codesSent(sim), QList<int>{Command::RequestStatus});
    // A failed reconnect keeps a pending wizard cancel for the next attempt and emits nothing at
    // all, not even disconnected.
    QVERIFY(sim.session.motorWizardAbortPending);
    QVERIFY(log.said.isEmpty());
}

void SessionTest::reloadOnlyWhenAsked()
{
    SimulatedDevice sim;
    sim.wheelBase.setJoystickRateHz(0);
    DeviceSession &session = sim.session;
    QVERIFY(session.reconnect());
    // Changing the device's working copy after reconnect and then finding the new values in
    // session.data shows the reload really read them; the fourth field of axes[2] is the one
    // compared as max.
    sim.wheelBase.settings.working.hardware.encoderCpr = 65536;
    sim.wheelBase.settings.working.analog.axes[2] = {5, 1, 100, 900};
    sim.wheelBase.clearReceivedReports();
    ChangeLog log(session);

    // reconnect left reloadAllRequested set, so this call reloads profiles first, then the
    // hardware and analog blocks, and clears the flag; analog settings emit no signal of their
    // own, so only profiles and hardware appear.
    QCOMPARE(session.reloadIfAsked(), DeviceSession::Reload::Done);
    const QList<int> blocks{Command::RequestHardwareSettings, Command::RequestAnalogSettings};
    QCOMPARE(codesSent(sim), profileReads(kProfiles) + blocks);
    QVERIFY(!session.link.reloadAllRequested);
    QCOMPARE(session.data.hardwareSettings.encoderCpr, 65536u);
    QCOMPARE(session.data.analogSettings.axes[2].max, uint16_t(900));
    QCOMPARE(log.said, QStringList({"profiles", "hardware"}));

    sim.wheelBase.clearReceivedReports();
    // With the flag now clear, a second call returns NotAsked and sends no report.
    QCOMPARE(session.reloadIfAsked(), DeviceSession::Reload::NotAsked);
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

void SessionTest::failedReloadDropsTheProfilesWithTheConnection()
{
    SimulatedDevice sim;
    DeviceSession &session = sim.session;
    QVERIFY(session.reconnect());
    ChangeLog log(session);
    // The status request succeeds first, which is why "status" comes before "disconnected" in the
    // log.
    QVERIFY(session.requestStatus());

    sim.wheelBase.setAnswering(false);
    // A failed reload drops the connection and the profile list together but leaves
    // reloadAllRequested set.
    QCOMPARE(session.reloadIfAsked(), DeviceSession::Reload::Failed);
    QVERIFY(!session.link.connected);
    QVERIFY(session.data.profileList.empty());
    QVERIFY(session.link.reloadAllRequested); // the next reconnect reads everything
    QCOMPARE(log.said, QStringList({"status", "disconnected"}));
    // With the link down, requestStatus fails straight away.
    QVERIFY(!session.requestStatus());
}

void SessionTest::wheelIsReadOnlyWhileItStreams_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("flashBusy");
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("said");

    // A read happens only in kOperationalMode with the flash idle, and it reports the position set
    // below as "wheel 1234".
    QTest::newRow("operational") << kOperationalMode << false << false << true
                                 << QStringList{"wheel 1234"};
    QTest::newRow("busy with its flash")
        << kOperationalMode << true << false << false << QStringList();
    QTest::newRow("waiting for its motor set-up")
        << kNeedsMotorSetupMode << false << false << false << QStringList();
    // Whoever follows the connection hears of it from the read that found it gone.
    QTest::newRow("unplugged while it streams")
        << kOperationalMode << false << true << false << QStringList{"disconnected"};
}

void SessionTest::wheelIsReadOnlyWhileItStreams()
{
    QFETCH(int, mode);
    QFETCH(bool, flashBusy);
    QFETCH(bool, unplugged);
    QFETCH(bool, read);
    QFETCH(QStringList, said);

    SimulatedDevice sim;
    DeviceSession &session = sim.session;
    QVERIFY(session.reconnect());
    sim.wheelBase.setOperatingMode(mode);
    QVERIFY(session.requestStatus());
    session.link.setFlashBusy(flashBusy);
    sim.wheelBase.inputs.wheelPosition = 1234;
    sim.clock.advance(40);
    if (unplugged)
        sim.wheelBase.unplug();
    // Counting port reads before the call shows that a skipped read never touched the port; the
    // unplugged row is left out of that check because there the read was tried and found the
    // device gone.
    const int readsBefore = sim.port.readCalls();
    ChangeLog log(session);

    QCOMPARE(session.readWheelInput(), read);
    QCOMPARE(log.said, said);
    QCOMPARE(session.link.connected, !unplugged);
    if (!read && !unplugged)
        QCOMPARE(sim.port.readCalls(), readsBefore);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"

/*
 * Checks the event ring decoder on hand-built rings and the paged download against the simulated
 * wheel base, all in virtual time. ringOf turns a compact entry string into an EventRing, and
 * decoding compares decodeEventLog's whole output with a row's expected lines, so both order and
 * count matter. The download tests count the RequestEventLogPage reports the simulated device
 * received and read each one's start index and timestamp. They also check that a failed page, or a
 * head index outside the ring, drops the link after a bounded number of requests.
 */
#include "commands.h"
#include "eventlog.h"
#include "simfixture.h"

#include <QtTest>

namespace {
// "index=code/parameter ..." -> a ring with those entries.
EventRing ringOf(const QString &entries, int head)
{
    EventRing ring;
    ring.headIndex = uint16_t(head);
    for (const QString &entry : entries.split(' ', Qt::SkipEmptyParts)) {
        // Splitting on either '=' or '/' turns "1=401/-1" into "1", "401" and "-1", so a minus
        // sign stays with its number.
        const QStringList parts = entry.split(QRegularExpression("[=/]"));
        const size_t index = size_t(parts[0].toInt());
        ring.codes[index] = uint16_t(parts[1].toInt());
        ring.parameters[index] = parts[2].toInt();
    }
    return ring;
}
} // namespace

// The event ring: decoding, the page-by-page download, and what the virtual
// wheel base logs.
class EventLogTest : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void downloadReadsEveryPage();
    void failedPageEndsTheDownload();
    void headIndexOutsideTheRingFailsWithoutHanging();
    void deviceLogsCommandsAtItsVerbosity();
};

void EventLogTest::decoding_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("head");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty ring") << "" << 999 << QStringList();
    // The code's text already ends in a blank and the decoder appends " : " after it unchanged,
    // hence the double space.
    QTest::newRow("text ending in a blank")
        << "0=238/2" << 0 << QStringList{"Command: Set eventlog verbosity to level  : 2"};
    QTest::newRow("code without text") << "0=500/7" << 0 << QStringList{"event 500 : 7"};
    QTest::newRow("negative parameters")
        << "0=100/-2147483648 1=401/-1" << 1
        << QStringList{"Quorvane Boot : -2147483648", "event 401 : -1"};
    QTest::newRow("code 43") << "0=43/7" << 0 << QStringList{"Got CPR from Drive : 7"};
    // With head 999 the walk starts at index 0 and ends at 999, so the entries come out in index
    // order 0, 500, 999.
    QTest::newRow("head 999 walks 0 to 999")
        << "999=155/0 0=100/0 500=101/0" << 999
        << QStringList{"Quorvane Boot : 0", "Flash settings data loaded : 0",
                       "State: Operational : 0"};
    // Head 5: the walk starts at 6, runs up through 998, wraps to 3 and 4 and ends at the head,
    // giving the order 6, 998, 3, 4, 5.
    QTest::newRow("wrap-around, oldest after the head")
        << "3=201/0 4=202/0 5=203/0 6=101/0 998=100/0" << 5
        << QStringList{"Flash settings data loaded : 0", "Quorvane Boot : 0",
                       "Command: Start event logging : 0", "Command: Stop event logging : 0",
                       "Command: Start IRFFB mode : 0"};
    // Head 0 is the newest entry, so index 1 comes first and index 0 last.
    QTest::newRow("head 0, newest last") << "0=230/3 1=231/4" << 0
                                         << QStringList{"Command: Set number of profiles : 4",
                                                        "Command: Activate profile number : 3"};
}

void EventLogTest::decoding()
{
    QFETCH(QString, entries);
    QFETCH(int, head);
    QFETCH(QStringList, lines);
    QCOMPARE(decodeEventLog(ringOf(entries, head)), lines);
}

void EventLogTest::downloadReadsEveryPage()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    EventRing ring;
    QVERIFY(downloadEventLog(sim.link, ring));

    const auto requests = sim.wheelBase.receivedWithCode(Command::RequestEventLogPage);
    // Each request starts 9 entries after the previous one, so 112 requests reach index 999 (111 ×
    // 9) on the last page.
    QCOMPARE(requests.size(), size_t(112));
    for (size_t page = 0; page < requests.size(); ++page) {
        // The start index is a little-endian 16-bit value in bytes 2 and 3 of the request, and
        // pages go out 20 ms apart in virtual time.
        const int first = requests[page].bytes[2] | (requests[page].bytes[3] << 8);
        QCOMPARE(first, int(page) * 9);
        if (page > 0)
            QCOMPARE(requests[page].timeMs - requests[page - 1].timeMs, qint64(20));
    }
    // The ring as the device holds it, the download request itself last.
    QCOMPARE(ring.headIndex, uint16_t(sim.wheelBase.events.headIndex));
    const QStringList lines = decodeEventLog(ring);
    QCOMPARE(lines.first(), QString("Quorvane Boot : 0"));
    QCOMPARE(lines.last(), QString("Command: Event log download request : 0"));
}

void EventLogTest::failedPageEndsTheDownload()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    sim.wheelBase.corruptReplyCode(50);
    EventRing ring;
    // The download reports failure and disconnects the link, and 51 requests show that nothing
    // more was asked for after the corrupted reply.
    QVERIFY(!downloadEventLog(sim.link, ring));
    QVERIFY(!sim.link.connected);
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::RequestEventLogPage).size(), size_t(51));
}

void EventLogTest::headIndexOutsideTheRingFailsWithoutHanging()
{
    SimulatedDevice sim;
    sim.wheelBase.forceEventHeadIndex(1000);
    QVERIFY(sim.openAndClear());
    EventRing ring;
    QVERIFY(!downloadEventLog(sim.link, ring));
    QVERIFY(!sim.link.connected);
    // A head index of 1000 lies outside the ring; the download gives up after the first page
    // request instead of looping on it.
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::RequestEventLogPage).size(), size_t(1));

    // The decoder alone is just as safe with such a ring.
    EventRing bad;
    // 65535, the largest uint16_t, decodes to no lines even with an entry present.
    bad.headIndex = 65535;
    bad.codes[0] = 100;
    QVERIFY(decodeEventLog(bad).isEmpty());
}

void EventLogTest::deviceLogsCommandsAtItsVerbosity()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(activateProfile(sim.link, 2));
    sim.wheelBase.setEffects(0x1, 0x1); // verbosity 0: effect creation is not logged
    QVERIFY(setEventLogVerbosity(sim.link, 1));
    // At verbosity 1 this call is logged, and it shows up below as "event 411 : 11".
    sim.wheelBase.setEffects(0x801, 0x800);

    EventRing ring;
    QVERIFY(downloadEventLog(sim.link, ring));
    QVERIFY(sendCommand(sim.link, Command::ResumeEventLogging));
    const QStringList lines = decodeEventLog(ring);
    // indexOf gives -1 when the line is absent, and requiring more than 0 also demands at least
    // one earlier entry.
    const int activated = int(lines.indexOf("Command: Activate profile number : 2"));
    QVERIFY(activated > 0);
    // Exactly these three follow the activation, so the effect change made at verbosity 0 left no
    // entry.
    QCOMPARE(lines.mid(activated + 1),
             QStringList({"Command: Set eventlog verbosity to level  : 1", "event 411 : 11",
                          "Command: Event log download request : 0"}));
}

QTEST_GUILESS_MAIN(EventLogTest)
#include "tst_eventlog.moc"

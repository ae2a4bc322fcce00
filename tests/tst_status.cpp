/*
 * Checks how the status reply from the simulated wheel base is decoded into DeviceStatus. Each
 * data row patches a few bytes of the simulated status image at one offset, opens the link,
 * requests a status and reads one field back through a function pointer, so a single test body
 * covers every field. Multibyte fields come out little-endian, as the row values show. The other
 * tests pin the start values before any request, and show that a failed request keeps the last
 * decoded status and leaves the link disconnected.
 */
#include "simfixture.h"
#include "status.h"

#include <QtTest>
#include <cstring>

using FieldReader = qint64 (*)(const DeviceStatus &);
// Registers the plain function pointer type so QFETCH can carry it as a data column; the readers
// below are captureless lambdas, which is what lets them convert to it.
Q_DECLARE_METATYPE(FieldReader)

// The status reply decoded field by field from the bytes the device sends.
class StatusTest : public QObject
{
    Q_OBJECT

private slots:
    void startValues();
    void decodesEveryField_data();
    void decodesEveryField();
    void failedRequestKeepsTheLastStatus();
};

void StatusTest::startValues()
{
    SimulatedDevice sim;
    // Compared over all sizeof(DeviceStatus) bytes, so reserved bytes and any padding must start
    // at zero too, and only these three bytes may differ.
    uint8_t expected[sizeof(DeviceStatus)] = {};
    expected[0] = 0x6C; // replyId
    expected[1] = 1;    // replyCode
    expected[23] = 1;   // profileCount
    QCOMPARE(std::memcmp(&sim.link.deviceStatus, expected, sizeof expected), 0);
    QCOMPARE(sim.link.bootloaderStatus.replyId, uint8_t(0x7C));
    QCOMPARE(sim.link.bootloaderStatus.replyCode, uint8_t(1));
    // The cast gives QCOMPARE the same type on both sides.
    QCOMPARE(uint32_t(sim.link.bootloaderStatus.uploadCheckValue), 0u);
}

void StatusTest::decodesEveryField_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FieldReader>("read");
    QTest::addColumn<qint64>("expected");

    // Each row names the field, where its bytes start, the bytes to place there, how to read the
    // field back and the value expected; qint64 holds every field type, signed or unsigned,
    // without wrapping.
    auto row = [](const char *name, int offset, const QByteArray &bytes, FieldReader read,
                  qint64 value) { QTest::newRow(name) << offset << bytes << read << value; };
    row(
        "replyCode (not checked)", 1, "\x07",
        [](const DeviceStatus &s) -> qint64 { return s.replyCode; }, 7);
    row(
        "fwMajor", 2, "\x02", [](const DeviceStatus &s) -> qint64 { return s.fwMajor; }, 2);
    row(
        "fwMinor", 3, "\x0A", [](const DeviceStatus &s) -> qint64 { return s.fwMinor; }, 10);
    row(
        "fwBuild", 4, "\xFE", [](const DeviceStatus &s) -> qint64 { return s.fwBuild; }, 254);
    // An explicit length is needed wherever the bytes contain a zero, since a plain literal stops
    // at the first one; 0x17 in the lowest byte gives 23.
    row(
        "operatingMode", 5, QByteArray("\x17\x00\x00\x00", 4),
        [](const DeviceStatus &s) -> qint64 { return s.operatingMode; }, 23);
    // All-ones bytes read back as -1, so operatingMode is decoded as a signed 32-bit value.
    row(
        "operatingMode negative", 5, "\xFF\xFF\xFF\xFF",
        [](const DeviceStatus &s) -> qint64 { return s.operatingMode; }, -1);
    row(
        "statusFlags", 10, QByteArray("\xA0\x01", 2),
        [](const DeviceStatus &s) -> qint64 { return s.statusFlags; }, 0x01A0);
    row(
        "settingsUnsaved", 12, "\x01",
        [](const DeviceStatus &s) -> qint64 { return s.settingsUnsaved; }, 1);
    row(
        "indexPointFound", 13, "\x01",
        [](const DeviceStatus &s) -> qint64 { return s.indexPointFound; }, 1);
    // Little-endian: 0x34 then 0x12 give 0x1234.
    row(
        "drcBytesReceived", 14, QByteArray("\x34\x12", 2),
        [](const DeviceStatus &s) -> qint64 { return s.drcBytesReceived; }, 0x1234);
    row(
        "driveFwUpdateProgress", 16, "\x63",
        [](const DeviceStatus &s) -> qint64 { return s.driveFwUpdateProgress; }, 99);
    // 0x00 then 0x80 make 0x8000, which must read as -32768, so this field is signed 16-bit.
    row(
        "driveFwVersion negative", 17, QByteArray("\x00\x80", 2),
        [](const DeviceStatus &s) -> qint64 { return s.driveFwVersion; }, -32768);
    // 0x05 + 0x01 × 256 = 261.
    row(
        "activeProfile", 19, QByteArray("\x05\x01", 2),
        [](const DeviceStatus &s) -> qint64 { return s.activeProfile; }, 261);
    row(
        "defaultProfile", 21, QByteArray("\x03\x00", 2),
        [](const DeviceStatus &s) -> qint64 { return s.defaultProfile; }, 3);
    row(
        "profileCount", 23, QByteArray("\xF4\x01", 2),
        [](const DeviceStatus &s) -> qint64 { return s.profileCount; }, 500);
    row(
        "hardwareRevision", 25, "\x09",
        [](const DeviceStatus &s) -> qint64 { return s.hardwareRevision; }, 9);
    // The top byte 0x84 makes 0x84030201, above the signed 32-bit range, so busErrorCounter must
    // be unsigned to match.
    row(
        "busErrorCounter", 26, "\x01\x02\x03\x84",
        [](const DeviceStatus &s) -> qint64 { return s.busErrorCounter; }, 0x84030201);
    row(
        "effectsInMemory", 34, QByteArray("\x01\x08\x00\x00", 4),
        [](const DeviceStatus &s) -> qint64 { return s.effectsInMemory; }, 0x801);
    row(
        "effectsRecentlyChanged", 38, QByteArray("\x00\x10\x00\x00", 4),
        [](const DeviceStatus &s) -> qint64 { return s.effectsRecentlyChanged; }, 0x1000);
    row(
        "driveFaults", 42, QByteArray("\xC0\x00\x01\x00", 4),
        [](const DeviceStatus &s) -> qint64 { return s.driveFaults; }, 0x100C0);
    row(
        "eventLogVerbosity", 48, "\x02",
        [](const DeviceStatus &s) -> qint64 { return s.eventLogVerbosity; }, 2);
    row(
        "motorInitialized", 49, "\x01",
        [](const DeviceStatus &s) -> qint64 { return s.motorInitialized; }, 1);
    // Reserved bytes are copied through rather than skipped.
    row(
        "reserved 9 is copied", 9, "\x5A",
        [](const DeviceStatus &s) -> qint64 { return s.reserved9; }, 0x5A);
    // Only the last of the six bytes, at offset 55, is checked.
    row(
        "reserved 50..55 are copied", 50, "\x11\x22\x33\x44\x55\x66",
        [](const DeviceStatus &s) -> qint64 { return s.reserved50[5]; }, 0x66);
}

void StatusTest::decodesEveryField()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(FieldReader, read);
    QFETCH(qint64, expected);

    SimulatedDevice sim;
    // The base answers the next status request with its status image with these bytes replaced.
    sim.wheelBase.overrideStatusBytes(offset, bytes);
    QVERIFY(sim.openAndClear());
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(read(sim.link.deviceStatus), expected);
}

// A good reply with fwMinor 4 is decoded first; then fwMinor changes to 5 and the base stops
// answering, so the failed request must leave 4 in place.
void StatusTest::failedRequestKeepsTheLastStatus()
{
    SimulatedDevice sim;
    sim.wheelBase.firmware.fwMinor = 4;
    QVERIFY(sim.openAndClear());
    QVERIFY(askQuorvaneStatusNew(sim.link));

    sim.wheelBase.firmware.fwMinor = 5;
    sim.wheelBase.setAnswering(false);
    QVERIFY(!askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.fwMinor, uint8_t(4));
    QVERIFY(!sim.link.connected);

    // Disconnected: nothing is sent at all.
    sim.wheelBase.clearReceivedReports();
    // With connected false the request is refused before anything is written, which is why the
    // base records no report.
    QVERIFY(!askQuorvaneStatusNew(sim.link));
    QVERIFY(sim.wheelBase.receivedReports().empty());
}

QTEST_GUILESS_MAIN(StatusTest)
#include "tst_status.moc"

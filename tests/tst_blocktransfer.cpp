/*
 * Exercises the functions that read and write the hardware and analog blocks over a
 * SimulatedDevice link. One set of tests checks when a hardware read is copied into DeviceData.
 * Others check exactly which bytes a write puts in the report and that an analog block survives a
 * write followed by a read. The last checks that a reply carrying the wrong code fails the read,
 * drops the connection and leaves the data untouched.
 */
#include "blocktransfer.h"
#include "devicedata.h"
#include "simfixture.h"

#include <QtTest>
#include <cstring>

// The hardware and analog blocks.
class BlockTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void hardwareBlockIsTakenOnlyWhenConfigured_data();
    void hardwareBlockIsTakenOnlyWhenConfigured();
    void hardwareWriteSendsTheFirst55Bytes();
    void analogRoundTrip();
    void wrongReplyCodeDropsTheConnection_data();
    void wrongReplyCodeDropsTheConnection();
};

void BlockTransferTest::hardwareBlockIsTakenOnlyWhenConfigured_data()
{
    QTest::addColumn<int>("indexingMode");
    QTest::addColumn<bool>("taken");
    // Modes 1 and 2 are taken, while 0 and the unknown 3 are not. In every row the link stays
    // connected.
    QTest::newRow("not configured") << 0 << false;
    QTest::newRow("from initialisation") << 1 << true;
    QTest::newRow("from the index point") << 2 << true;
    QTest::newRow("unknown") << 3 << false;
}

void BlockTransferTest::hardwareBlockIsTakenOnlyWhenConfigured()
{
    QFETCH(int, indexingMode);
    QFETCH(bool, taken);

    SimulatedDevice sim;
    sim.wheelBase.settings.working.hardware.indexingMode = uint8_t(indexingMode);
    sim.wheelBase.settings.working.hardware.encoderCpr = 123456;
    // Different encoder counts on device and tool show whether the block was copied: 123456 when
    // taken, 777 kept otherwise. lastReceivedHardwareSettings always gets the device's values.
    sim.data.hardwareSettings.encoderCpr = 777;
    QVERIFY(sim.openAndClear());

    QCOMPARE(getHardwareData(sim.link, sim.data), taken);
    QVERIFY(sim.link.connected);
    QCOMPARE(uint32_t(sim.data.lastReceivedHardwareSettings.encoderCpr), 123456u);
    QCOMPARE(sim.data.lastReceivedHardwareSettings.indexingMode, uint8_t(indexingMode));
    QCOMPARE(uint32_t(sim.data.hardwareSettings.encoderCpr), taken ? 123456u : 777u);
}

void BlockTransferTest::hardwareWriteSendsTheFirst55Bytes()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // Numbering the block's bytes 1, 2, 3… makes any byte sent out of place or order visible in
    // the comparison.
    for (size_t i = 0; i < sizeof sim.data.hardwareSettings; ++i)
        reinterpret_cast<uint8_t *>(&sim.data.hardwareSettings)[i] = uint8_t(i + 1);
    QVERIFY(setHardwareData(sim.link, sim.data.hardwareSettings));

    // Five header bytes, then the block's first 55 bytes. The rest of the report must be zero, so
    // no later byte of the block may be sent.
    OutputReport expected = {0x6B, 15, 0, 0, 0};
    for (size_t i = 0; i < 55; ++i)
        expected[5 + i] = uint8_t(i + 1);
    QCOMPARE(sim.wheelBase.receivedReports().size(), size_t(1));
    QCOMPARE(sim.wheelBase.receivedReports()[0].bytes, expected);
}

void BlockTransferTest::analogRoundTrip()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        sim.data.analogSettings.axes[axis] = {uint8_t(axis + 6), uint8_t(axis % 2),
                                              uint16_t(1000 + axis), uint16_t(60000 - axis)};
    const AnalogSettings written = sim.data.analogSettings;
    QVERIFY(setAnalogData(sim.link, sim.data.analogSettings));
    const OutputReport &sent = sim.wheelBase.receivedReports().at(0).bytes;
    QCOMPARE(sent[1], uint8_t(17));
    // The block fills 42 bytes after the header, and every byte after it must be zero.
    QCOMPARE(std::memcmp(sent.data() + 5, &written, 42), 0);
    QVERIFY(std::all_of(sent.begin() + 47, sent.end(), [](uint8_t b) { return b == 0; }));

    // Cleared before the read, so equality proves the values came back from the device.
    sim.data.analogSettings = AnalogSettings();
    QVERIFY(getAnalogData(sim.link, sim.data.analogSettings));
    QCOMPARE(std::memcmp(&sim.data.analogSettings, &written, sizeof written), 0);
}

void BlockTransferTest::wrongReplyCodeDropsTheConnection_data()
{
    QTest::addColumn<bool>("hardware");
    QTest::newRow("hardware") << true;
    QTest::newRow("analog") << false;
}

void BlockTransferTest::wrongReplyCodeDropsTheConnection()
{
    QFETCH(bool, hardware);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // With the reply's code corrupted, either read must fail and disconnect. Neither
    // lastReceivedHardwareSettings nor the analog block may be written.
    sim.wheelBase.corruptReplyCode();
    const AnalogSettings before = sim.data.analogSettings;
    QVERIFY(!(hardware ? getHardwareData(sim.link, sim.data)
                       : getAnalogData(sim.link, sim.data.analogSettings)));
    QVERIFY(!sim.link.connected);
    QCOMPARE(uint32_t(sim.data.lastReceivedHardwareSettings.encoderCpr), 0u);
    QCOMPARE(std::memcmp(&sim.data.analogSettings, &before, sizeof before), 0);
}

QTEST_GUILESS_MAIN(BlockTransferTest)
#include "tst_blocktransfer.moc"

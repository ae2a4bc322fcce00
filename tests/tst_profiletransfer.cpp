/*
 * Exercises profile handling between the tool and a simulated wheel base: the in-memory layout of
 * ProfileRecord, how names are stored in its fixed field, and the transfer of one record as two
 * reports. Each transfer test builds a SimulatedDevice whose `link` is passed to the transfer
 * functions, while its `wheelBase` records every received report with a timestamp and can corrupt
 * replies, unplug or override status bytes. Tests open and clear the device first, then call the
 * transfer functions and inspect both the results and the recorded reports. The remaining tests
 * check that a failure disconnects the link, and that the save and reload commands move the
 * unsaved flag as seen in the device status.
 */
#include "commands.h"
#include "devicedata.h"
#include "profilefields.h"
#include "profiletransfer.h"
#include "simfixture.h"
#include "status.h"

#include <QtTest>
#include <cstring>

namespace {
// Copies the record's raw bytes, padding included, so records can be compared byte for byte rather
// than field by field.
QByteArray bytesOf(const ProfileRecord &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

// Builds a record with negative, wrapped and large field values and a nonzero reserved byte, so a
// round trip that drops sign, width or reserved bytes would show up.
ProfileRecord sampleProfile()
{
    ProfileRecord record;
    newProfileRecord(record);
    record.steeringrange = 1080;
    record.overallstrength = -7;
    // 200 does not fit in int8_t and wraps to -56, giving a byte with the top bit set.
    record.dxdampinggain = int8_t(200);
    record.bumbstoprange = -45;
    record.kelva_peakingnotchfilter = 0x0FFFFFFF;
    record.kelva_inertia = 10000;
    record.reserved52[2] = 0xAB;
    setProfileName(record, "Sample");
    return record;
}
} // namespace

// Profiles between the tool and the device: the record, both transfers and
// the read of the whole list.
class ProfileTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void newRecordDefinesEveryByte();
    void nameFieldHoldsLatin1_data();
    void nameFieldHoldsLatin1();
    void writtenProfileReadsBackByteIdentical();
    void writeSendsTwoReportsDifferingOnlyInTheSetIndex();
    void wrongReplyCodeOnEitherHalfFailsTheRead_data();
    void wrongReplyCodeOnEitherHalfFailsTheRead();
    void unplugBetweenTheHalvesFailsTheRead();
    void readingAllProfilesStopsAtTheFirstFailure();
    void implausibleProfileCountIsNotRead();
    void saveAndReloadMoveTheUnsavedFlag();
};

void ProfileTransferTest::newRecordDefinesEveryByte()
{
    ProfileRecord record;
    // Pre-filling with 0xEE makes any byte that newProfileRecord leaves unset show up as "ee" in
    // the hex diff.
    std::memset(static_cast<void *>(&record), 0xEE, sizeof record);
    newProfileRecord(record);

    const uint8_t expected[55] = {
        0x84, 0x03, 100, 100, 60, 100, 100, 100, 0,   0,   0,   6,   0,   0,   0,   0,   0,   0, 0,
        0,    0,    0,   0,   0,  0,   'N', 'e', 'w', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0,
        0,    0,    0,   0,   0,  0,   0,   0,   0,   0,   0,   0,   100, 100, 0,   0,   0};
    // Comparing hex strings rather than raw bytes makes a failure print the exact differing byte.
    QCOMPARE(bytesOf(record).toHex(' '),
             QByteArray(reinterpret_cast<const char *>(expected), 55).toHex(' '));
}

void ProfileTransferTest::nameFieldHoldsLatin1_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored"); // the field's text, before its NUL
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX");
    QTest::newRow("24 letters") << letters << letters.toLatin1();
    // The field holds at most 24 characters, which leaves room for a terminating NUL in the
    // 25-byte field.
    QTest::newRow("26 letters: 24 kept") << letters + "YZ" << letters.toLatin1();
    QTest::newRow("Latin-1 letter last, one byte")
        << letters.left(23) + QChar(0xE9) << letters.left(23).toLatin1() + '\xE9';
    QTest::newRow("30 accented: 24 kept") << QString(30, QChar(0xE9)) << QByteArray(24, '\xE9');
    QTest::newRow("Latin-1 whole") << QString::fromLatin1("Caf\xE9 \xB1\xBD \xDF\xFF")
                                   << QByteArray("Caf\xE9 \xB1\xBD \xDF\xFF");
    // Omega, the euro sign and an emoji (two UTF-16 units) each become a single '?', so the emoji
    // does not become two.
    QTest::newRow("beyond Latin-1: ? each") << QString::fromUtf8("\xCE\xA9mega \xE2\x82\xAC"
                                                                 "5 \xF0\x9F\x98\x80!")
                                            << QByteArray("?mega ?5 ?!");
    QTest::newRow("empty") << QString() << QByteArray();
}

void ProfileTransferTest::nameFieldHoldsLatin1()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    ProfileRecord record;
    newProfileRecord(record);
    setProfileName(record, name);
    // The expected bytes are padded with NULs to the field size, so setProfileName must clear any
    // trailing bytes left by the previous name.
    QCOMPARE(QByteArray(record.name, int(sizeof record.name)).toHex(' '),
             (stored + QByteArray(int(sizeof record.name) - stored.size(), '\0')).toHex(' '));
    QCOMPARE(profileName(record), QString::fromLatin1(stored));

    // A device that sends no NUL at all gives 25 characters, not a read past the field.
    std::memset(record.name, 'Z', sizeof record.name);
    QCOMPARE(profileName(record), QString(25, 'Z'));
}

void ProfileTransferTest::writtenProfileReadsBackByteIdentical()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    const ProfileRecord written = sampleProfile();
    QVERIFY(setProfileData(sim.link, 2, written));

    ProfileRecord read;
    QVERIFY(getProfileData(sim.link, 2, read));
    QCOMPARE(bytesOf(read).toHex(' '), bytesOf(written).toHex(' '));

    // Two requests, set index 0 then 1, 25 ms apart, both for profile 2.
    const auto requests = sim.wheelBase.receivedWithCode(Command::RequestProfileData);
    QCOMPARE(requests.size(), size_t(2));
    for (int half = 0; half < 2; ++half) {
        // Bytes 2 and 3 carry the profile index low byte first, and byte 4 carries the set index
        // of the half.
        QCOMPARE(requests[size_t(half)].bytes[2], uint8_t(2));
        QCOMPARE(requests[size_t(half)].bytes[3], uint8_t(0));
        QCOMPARE(requests[size_t(half)].bytes[4], uint8_t(half));
    }
    // Times come from the simulation's clock, so the 25 ms gap is exact and not subject to
    // scheduling jitter.
    QCOMPARE(requests[1].timeMs - requests[0].timeMs, qint64(25));
}

void ProfileTransferTest::writeSendsTwoReportsDifferingOnlyInTheSetIndex()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    const ProfileRecord record = sampleProfile();
    QVERIFY(setProfileData(sim.link, 0x0102, record));

    const auto &sent = sim.wheelBase.receivedReports();
    QCOMPARE(sent.size(), size_t(2));
    // Layout: code, 16, index 0x0102 as 0x02 then 0x01, set index, then the whole record from byte
    // 5. Brace initialisation zero-fills the rest of the report.
    OutputReport expected = {0x6B, 16, 0x02, 0x01, 0};
    std::memcpy(expected.data() + 5, &record, sizeof record);
    QCOMPARE(sent[0].bytes, expected);
    expected[4] = 1;
    QCOMPARE(sent[1].bytes, expected);
    // The two halves of a write go out 2 ms apart, much closer than the 25 ms between read
    // requests.
    QCOMPARE(sent[1].timeMs - sent[0].timeMs, qint64(2));
}

void ProfileTransferTest::wrongReplyCodeOnEitherHalfFailsTheRead_data()
{
    QTest::addColumn<int>("half");
    QTest::newRow("first half") << 0;
    QTest::newRow("second half") << 1;
}

void ProfileTransferTest::wrongReplyCodeOnEitherHalfFailsTheRead()
{
    QFETCH(int, half);
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // The argument is a zero-based reply number, so 0 and 1 select the first and second reply of
    // this read.
    sim.wheelBase.corruptReplyCode(half);

    ProfileRecord record = sampleProfile();
    QVERIFY(!getProfileData(sim.link, 1, record));
    // A bad reply code counts as a lost device: the link is marked disconnected and its handle
    // closed.
    QVERIFY(!sim.link.connected);
    QVERIFY(!sim.link.deviceHandleOpen());
    // With the second half corrupted, the first half has already succeeded, so its data must not
    // be copied into the caller's record before both halves are checked.
    QCOMPARE(bytesOf(record), bytesOf(sampleProfile())); // untouched
}

void ProfileTransferTest::unplugBetweenTheHalvesFailsTheRead()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    // The hook runs as the request for set index 1 arrives, so the first half completes and the
    // unplug lands between the halves.
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::RequestProfileData && report.bytes[4] == 1)
            sim.wheelBase.unplug();
    });
    ProfileRecord record;
    QVERIFY(!getProfileData(sim.link, 1, record));
    QVERIFY(!sim.link.connected);
}

void ProfileTransferTest::readingAllProfilesStopsAtTheFirstFailure()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(uint16_t(sim.link.deviceStatus.profileCount), uint16_t(4));

    // A successful read fills the list with one entry per profile reported in the status.
    QVERIFY(readAllProfiles(sim.link, sim.data.profileList));
    QCOMPARE(sim.data.profileList.size(), size_t(4));
    QCOMPARE(profileName(*sim.data.profileList[2]), QString("GT3"));

    // Replies: two per profile; the first half of profile 2 is the fifth.
    sim.wheelBase.corruptReplyCode(4);
    // Clearing the recorded reports means the request count below covers only the second read.
    sim.wheelBase.clearReceivedReports();
    QVERIFY(!readAllProfiles(sim.link, sim.data.profileList));
    QVERIFY(!sim.link.connected);
    // The list is rebuilt and not left at its earlier four entries: profiles 0 and 1 are kept and
    // the failing profile 2 is not added.
    QCOMPARE(sim.data.profileList.size(), size_t(2));
    // Four requests for profiles 0 and 1, plus the failing first request of profile 2: no further
    // request is sent after the failure.
    QCOMPARE(sim.wheelBase.receivedWithCode(Command::RequestProfileData).size(), size_t(5));
}

void ProfileTransferTest::implausibleProfileCountIsNotRead()
{
    SimulatedDevice sim;
    // The override is set before opening, so the status read below already returns 0xFFFF as the
    // profile count.
    sim.wheelBase.overrideStatusBytes(23, QByteArray("\xFF\xFF", 2));
    QVERIFY(sim.openAndClear());
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(uint16_t(sim.link.deviceStatus.profileCount), uint16_t(65535));
    // The count is rejected before any request goes out, so the list stays empty and the device
    // sees no profile request.
    QVERIFY(!readAllProfiles(sim.link, sim.data.profileList));
    QVERIFY(sim.data.profileList.empty());
    QVERIFY(sim.wheelBase.receivedWithCode(Command::RequestProfileData).empty());
}

void ProfileTransferTest::saveAndReloadMoveTheUnsavedFlag()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    ProfileRecord original;
    QVERIFY(getProfileData(sim.link, 3, original));
    ProfileRecord edited = original;
    edited.overallstrength = 99;

    QVERIFY(setProfileData(sim.link, 3, edited));
    QVERIFY(askQuorvaneStatusNew(sim.link));
    // A write to a profile makes the device report unsaved settings until a save or reload.
    QCOMPARE(sim.link.deviceStatus.settingsUnsaved, uint8_t(1));
    QVERIFY(saveSettingsToFlash(sim.link));
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.settingsUnsaved, uint8_t(0));

    // An edit thrown away by reload: flag down, the saved value back.
    edited.overallstrength = 5;
    QVERIFY(setProfileData(sim.link, 3, edited));
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.settingsUnsaved, uint8_t(1));
    QVERIFY(reloadSettingsFromFlash(sim.link));
    QVERIFY(askQuorvaneStatusNew(sim.link));
    QCOMPARE(sim.link.deviceStatus.settingsUnsaved, uint8_t(0));
    ProfileRecord read;
    QVERIFY(getProfileData(sim.link, 3, read));
    // The reload restored the saved 99, discarding the unsaved edit to 5.
    QCOMPARE(read.overallstrength, int8_t(99));
}

QTEST_GUILESS_MAIN(ProfileTransferTest)
#include "tst_profiletransfer.moc"

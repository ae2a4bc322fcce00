/*
 * Tests the backup of a wheel base and its restore. A backup reads every profile, the hardware and
 * analog blocks and the default and active indexes from a simulated wheel base, and is written as
 * a folder of files. The tests read that folder back, choose which recent folder to offer for
 * restore, and send profiles and analog settings back to the device. Each test builds a
 * SimulatedDevice, may first edit its working SettingsImage through customise, opens it with
 * openAndClear and only then reads over the link. Records are compared byte for byte with
 * sameBytes, so no field may be lost, reserved bytes included.
 */
#include "analogfile.h"
#include "devicebackup.h"
#include "hardwarefile.h"
#include "profilefields.h"
#include "profilefile.h"
#include "simfixture.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
// Compares the whole object representation with memcmp, so any byte that differs fails, including
// reserved bytes that no named field covers.
template <typename Record> bool sameBytes(const Record &a, const Record &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A device whose settings differ from the factory's in every block.
void customise(VirtualWheelBase &device)
{
    // The edits go straight into the device's working image rather than over the link, so the
    // backup read later must find them on the device.
    SettingsImage &working = device.settings.working;
    working.profiles[2].dxspringgain = 37; // not in the profile file
    // The value 200 is stored in a signed byte as 200 - 256 = -56, the same bit pattern
    // int8_t(200) gives, so it reads back as 200 when taken unsigned.
    working.profiles[2].dxdampinggain = int8_t(200 - 256);
    setProfileName(working.profiles[3], QStringLiteral("Twenty-four characters!!"));
    working.hardware.encoderCpr = 131072;
    // A byte in the reserved area that no named field covers, which a backup must still keep.
    working.hardware.reserved26[30] = 0xA5;
    working.analog.axes[0] = AnalogAxisEntry{7, 1, 1234, 60000};
    // Default 2 and active 3 differ, so the checks after a restore can tell the two indexes apart.
    working.defaultProfile = 2;
    device.settings.activate(3);
}

// Writes a backup set of `profiles` default records into root. The folder is named for `taken`
// with firmware 0, 9, 2, and fwMinor is set to 9 to match. If the write fails, qFatal ends the
// run, since every later check would depend on the folder.
void makeBackupFolder(const QString &root, const QDateTime &taken, int profiles)
{
    DeviceBackup backup;
    backup.profiles.resize(size_t(profiles));
    backup.fwMinor = 9;
    QString why;
    const QString folder = root + '/' + backupFolderName(taken, 0, 9, 2);
    if (!writeBackupSet(backup, folder, why))
        qFatal("%s", qPrintable(why));
}
} // namespace

// The backup taken before an update, and its restore.
class DeviceBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void setReadsBackAsTaken();
    void failedReadIsReported();
    void progressNamesEachProfileBeforeItIsRead_data();
    void progressNamesEachProfileBeforeItIsRead();
    void offeredBackup_data();
    void offeredBackup();
    void restoreSendsProfilesAndAnalogOnly();
};

void DeviceBackupTest::setReadsBackAsTaken()
{
    SimulatedDevice sim;
    customise(sim.wheelBase);
    QVERIFY(sim.openAndClear());
    // The device image before the read: every comparison below checks against this copy.
    const SettingsImage device = sim.wheelBase.settings.working;

    DeviceBackup backup;
    QString why;
    QVERIFY2(readDeviceBackup(sim.link, sim.data, backup, why), qPrintable(why));
    QTemporaryDir dir;
    const QString folder =
        dir.filePath(backupFolderName(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), backup.fwMajor,
                                      backup.fwMinor, backup.fwBuild));
    // The folder name is the time, then fw and the firmware version: 2024-05-06 07:08:09 with
    // firmware 0.9.2 gives 20240506-070809-fw0.9.2.
    QVERIFY(folder.endsWith("/20240506-070809-fw0.9.2"));
    QVERIFY2(writeBackupSet(backup, folder, why), qPrintable(why));

    // Each file reads back with the import of its own format.
    const ProfileFileContents file = readProfileFile(folder + "/quorvaneprofiles.ini");
    // The profile file leaves out profile 0, so its entry i is the device's profile i + 1, and a
    // device with N profiles gives N - 1 entries.
    QCOMPARE(int(file.profiles.size()), device.profileCount - 1);
    for (size_t i = 0; i < file.profiles.size(); ++i) {
        ProfileRecord expected = device.profiles[i + 1];
        expected.dxspringgain = 100; // the profile file has never held it
        QVERIFY2(sameBytes(file.profiles[i], expected), qPrintable(QString::number(i + 1)));
    }
    AnalogSettings analog;
    QVERIFY(readAnalogSettingsFile(folder + "/analogsettings.ini", analog));
    QVERIFY(sameBytes(analog, device.analog));
    HardwareSettings hardware;
    QVERIFY(readHardwareFile(folder + "/hardware.ini", hardware, why));
    QVERIFY(sameBytes(hardware, device.hardware));

    // The set as a whole keeps every byte, the spring gain included.
    DeviceBackup restored;
    // The set yields the spring gain that the profile file lacks, so the whole records are kept
    // elsewhere in the folder, such as the Profile_Records group of backup.ini checked below.
    QVERIFY2(readBackupSet(folder, restored, why), qPrintable(why));
    QCOMPARE(restored.profiles.size(), size_t(device.profileCount));
    for (size_t i = 0; i < restored.profiles.size(); ++i)
        QVERIFY(sameBytes(restored.profiles[i], device.profiles[i]));
    QCOMPARE(restored.defaultProfile, uint16_t(2));
    QCOMPARE(restored.activeProfile, uint16_t(3));
    QVERIFY(sameBytes(restored.hardware, device.hardware));
    QVERIFY(sameBytes(restored.analog, device.analog));
    // The time is parsed back from the folder name alone.
    QCOMPARE(backupTakenAt(QDir(folder).dirName()), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

    // A profile deleted and the same folder used again: the set is the new one
    // alone, with no record left over from the first.
    sim.wheelBase.settings.setProfileCount(3);
    // Both calls share `why`, and && stops at the first failure, so `why` names the step that
    // failed.
    QVERIFY2(readDeviceBackup(sim.link, sim.data, backup, why) &&
                 writeBackupSet(backup, folder, why),
             qPrintable(why));
    QSettings manifest(folder + "/backup.ini", QSettings::IniFormat);
    manifest.beginGroup("Profile_Records");
    // Only keys 0 to 2 are present: a key 3 left from the earlier four-profile set would mean the
    // folder was merged, not replaced.
    QCOMPARE(manifest.childKeys(), (QStringList{"0", "1", "2"}));
    QVERIFY2(readBackupSet(folder, restored, why), qPrintable(why));
    QCOMPARE(restored.profiles.size(), size_t(3));
}

void DeviceBackupTest::failedReadIsReported()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    int reads = 0;
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Counts every profile-data request. Going by the message checked below, the fifth request
        // falls within profile 2 of 4.
        if (report.code() == Command::RequestProfileData && ++reads == 5)
            sim.wheelBase.unplug(); // during profile 2
    });
    DeviceBackup backup;
    QString why;
    QVERIFY(!readDeviceBackup(sim.link, sim.data, backup, why));
    QCOMPARE(why, QString("reading profile 2 of 4 failed"));
    // A failed read leaves no partial profile list behind.
    QVERIFY(backup.profiles.empty());
    // Losing the device also marks the link as disconnected.
    QVERIFY(!sim.link.connected);
}

void DeviceBackupTest::progressNamesEachProfileBeforeItIsRead_data()
{
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("unpluggedAt"); // the profile whose read loses the device; 0 none
    QTest::newRow("the safe profile alone") << 1 << 0;
    QTest::newRow("four") << 4 << 0;
    QTest::newRow("forty") << 40 << 0;
    QTest::newRow("unplugged at the third") << 4 << 3;
}

void DeviceBackupTest::progressNamesEachProfileBeforeItIsRead()
{
    QFETCH(int, profiles);
    QFETCH(int, unpluggedAt);
    SimulatedDevice sim;
    QVERIFY(sim.wheelBase.settings.setProfileCount(uint16_t(profiles)));
    QVERIFY(sim.openAndClear());
    int requested = 0; // profile reads begun, each a request for set index 0
    sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // With unpluggedAt 0, ++requested never equals it, so the device stays plugged for the
        // whole read.
        if (report.code() == Command::RequestProfileData && report.bytes[4] == 0 &&
            ++requested == unpluggedAt)
            sim.wheelBase.unplug();
    });

    QList<int> reported;
    bool eachBeforeItsRead = true;
    DeviceBackup backup;
    QString why;
    const bool read =
        readDeviceBackup(sim.link, sim.data, backup, why, [&](const BackupProgress &progress) {
            // Each profile must be announced before its first request goes out. When profile n is
            // reported, exactly n - 1 reads have begun, so profile 3 comes after 2. The total must
            // also match the device's count.
            eachBeforeItsRead = eachBeforeItsRead && progress.profileCount == profiles &&
                                requested == progress.profile - 1;
            reported << progress.profile;
        });
    QCOMPARE(read, unpluggedAt == 0);
    QList<int> expected;
    // When the third read unplugs the device, profiles 1 to 3 are still announced, because each
    // one is reported before its read starts. With no unplug, every profile is announced.
    for (int profile = 1; profile <= (unpluggedAt ? unpluggedAt : profiles); ++profile)
        expected << profile;
    QCOMPARE(reported, expected);
    QVERIFY(eachBeforeItsRead);
    // backupProgressText takes the profile first and the count second.
    QCOMPARE(backupProgressText({12, 40}), QString("Saving a backup: profile 12 of 40"));
}

void DeviceBackupTest::offeredBackup_data()
{
    QTest::addColumn<QList<int>>("minutesAgo");
    QTest::addColumn<QList<int>>("profiles");
    QTest::addColumn<int>("deviceProfiles");
    QTest::addColumn<int>("offered"); // index into the folders, -1 none
    // A 10-minute-old folder holding 4 profiles is offered to a device now holding 1. Rows that
    // are not offered cover equal counts, a folder older than 60 minutes, and a newest folder that
    // holds no more profiles than the device. Only the newest folder is considered: in "newest of
    // two" the 5-minute folder is offered, and in the next row its 1 profile blocks the older
    // folder of 6.
    QTest::newRow("fresh, more profiles") << QList<int>{10} << QList<int>{4} << 1 << 0;
    QTest::newRow("newest of two") << QList<int>{50, 5} << QList<int>{3, 5} << 2 << 1;
    QTest::newRow("as many profiles") << QList<int>{10} << QList<int>{4} << 4 << -1;
    QTest::newRow("over an hour old") << QList<int>{61} << QList<int>{4} << 1 << -1;
    QTest::newRow("newest holds fewer") << QList<int>{50, 5} << QList<int>{6, 1} << 1 << -1;
    QTest::newRow("none") << QList<int>{} << QList<int>{} << 1 << -1;
}

void DeviceBackupTest::offeredBackup()
{
    QFETCH(QList<int>, minutesAgo);
    QFETCH(QList<int>, profiles);
    QFETCH(int, deviceProfiles);
    QFETCH(int, offered);
    QTemporaryDir root;
    const QDateTime now(QDate(2024, 5, 6), QTime(12, 0, 0));
    QStringList folders;
    for (int i = 0; i < minutesAgo.size(); ++i) {
        // The folder and its expected path are derived from the same offset, so folders[i] is the
        // exact path makeBackupFolder wrote.
        makeBackupFolder(root.path(), now.addSecs(-60 * qint64(minutesAgo[i])), profiles[i]);
        folders << root.path() + '/' +
                       backupFolderName(now.addSecs(-60 * qint64(minutesAgo[i])), 0, 9, 2);
    }
    // A folder whose name is not a backup name, which restoreCandidate must skip.
    QVERIFY(QDir(root.path()).mkdir("not a backup"));

    // `now` is passed in, so the age limit is measured against a fixed time.
    const QString candidate = ::restoreCandidate(root.path(), now, deviceProfiles);
    QCOMPARE(candidate, offered < 0 ? QString() : folders[offered]);
    // Offered once only.
    if (!candidate.isEmpty()) {
        // After markRestoreOffered, the same folder with nothing else changed is no longer
        // offered.
        markRestoreOffered(candidate);
        QCOMPARE(::restoreCandidate(root.path(), now, deviceProfiles), QString());
    }
}

void DeviceBackupTest::restoreSendsProfilesAndAnalogOnly()
{
    SimulatedDevice sim;
    customise(sim.wheelBase);
    QVERIFY(sim.openAndClear());
    DeviceBackup backup;
    QString why;
    QVERIFY(readDeviceBackup(sim.link, sim.data, backup, why));
    // The device state after the backup, which the restore must bring back.
    const SettingsImage before = sim.wheelBase.settings.working;

    // The update left the safe profile alone, the factory analog settings
    // and a hardware block set up anew.
    SettingsStore &store = sim.wheelBase.settings;
    store.setProfileCount(1);
    store.working.analog = AnalogSettings();
    store.working.hardware.encoderCpr = 4096;
    // Cleared here, so the final check proves the restore itself asked for a full reload.
    sim.link.reloadAllRequested = false;

    QVERIFY2(restoreProfilesAndAnalog(sim.link, sim.data, backup, why), qPrintable(why));
    QCOMPARE(store.working.profileCount, before.profileCount);
    for (int i = 0; i < before.profileCount; ++i)
        QVERIFY(sameBytes(store.working.profiles[size_t(i)], before.profiles[size_t(i)]));
    QCOMPARE(store.working.defaultProfile, uint16_t(2));
    // The active index is read from the store, while the default index lives in the working image.
    QCOMPARE(store.activeProfile, uint16_t(3));
    QVERIFY(sameBytes(store.working.analog, before.analog));
    // The hardware block keeps the post-update 4096, not the backed-up 131072: the restore leaves
    // hardware untouched.
    QCOMPARE(store.working.hardware.encoderCpr, 4096u);
    QVERIFY(sim.link.reloadAllRequested);
}

QTEST_GUILESS_MAIN(DeviceBackupTest)
#include "tst_devicebackup.moc"

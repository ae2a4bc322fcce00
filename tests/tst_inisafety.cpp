/*
 * Checks that INI text QSettings would turn into a serialized value is caught, first by calling
 * iniTextMayHoldSerializedValue on hand-made text and then through six of the tool's file readers.
 * The reader test writes a valid file with the tool's own writer or with minimal raw text. It
 * checks that the matching reader accepts the file, appends a crafted value under a group that
 * reader reads, and checks that the same reader now fails. The Reader enum connects the data rows
 * to the two switch statements that pick a writer and a reader.
 */
#include "analogfile.h"
#include "devicebackup.h"
#include "firmwareversion.h"
#include "gamerules.h"
#include "hardwarefile.h"
#include "inisafety.h"
#include "profilefile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A value QSettings deserializes into a list of 4294967295 entries: found by
// fuzzing the analog settings file, it ended the program with std::bad_alloc.
const QByteArray kCraftedValue("x=@Variant(\\0\\0\\0\t1(0))\n");

// Stored as an int in the test data and switched on twice in readersRefuseSerializedValues, so a
// new value needs a case in both switches.
enum Reader
{
    AnalogFile,
    ProfileFile,
    VersionFile,
    GameProfiles,
    HardwareFile,
    BackupSet
};
} // namespace

// The INI files the tool reads are kept from QSettings when they hold what
// it would deserialize.
class IniSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest matches each slot to its _data twin by name and runs the slot once for every row the
    // twin adds.
    void serializedValuesAsQSettingsReadsThem_data();
    void serializedValuesAsQSettingsReadsThem();
    void readersRefuseSerializedValues_data();
    void readersRefuseSerializedValues();
};

// Rows marked true spell the value marker in a form QSettings would unfold: escapes, quotes, a
// line continuation or a list item. Rows marked false hold text that only looks close to it.
void IniSafetyTest::serializedValuesAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("serialized");
    // A file as the tool writes it, with escapes and a doubled at sign, must pass; otherwise the
    // readers would refuse their own files.
    QTest::newRow("the tool's own")
        << QByteArray("[G]\nypin=7\nname=\"Stra\\xdf\\x65 \\x3a9\"\nother=\"@@Variant(x)\"\n")
        << false;
    QTest::newRow("written out") << QByteArray("a=@Variant(x)") << true;
    QTest::newRow("date and time") << QByteArray("a=@DateTime(x)") << true;
    QTest::newRow("hexadecimal escape") << QByteArray("a=\\x40Variant(x)") << true;
    QTest::newRow("long hexadecimal escape") << QByteArray("a=\\x10040Variant(x)") << true;
    QTest::newRow("octal escape") << QByteArray("a=\\100Variant(x)") << true;
    QTest::newRow("split by quotes") << QByteArray("a=\"@Var\"\"iant(x)\"") << true;
    QTest::newRow("split over two lines") << QByteArray("a=@Var\\\niant(x)") << true;
    QTest::newRow("in a list") << QByteArray("a=b, @Variant(x)") << true;
    // A doubled at sign is how QSettings writes a literal leading at sign, so no serialized value
    // is read here.
    QTest::newRow("doubled at sign") << QByteArray("a=@@Variant(x)") << false;
    // Harmless there, but refused: the check does not look for where values begin.
    QTest::newRow("inside a value") << QByteArray("a=b@Variant(x)") << true;
    // The second backslash is escaped, so the text after it stays plain characters and no escape
    // is read.
    QTest::newRow("escaped backslash, then x40") << QByteArray("a=\\\\x40Variant(x)") << false;
    // A hex escape takes every hex digit that follows it, so the letter after the escape is
    // absorbed into it and the marker's word is not spelled.
    QTest::newRow("hex escape that takes the next letter")
        << QByteArray("a=@\\x56ariant(x)") << false;
    // A lone trailing backslash has nothing after it to escape; the check must return false and
    // not read past the end.
    QTest::newRow("backslash at the end") << QByteArray("a=\\") << false;
}

void IniSafetyTest::serializedValuesAsQSettingsReadsThem()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, serialized);
    QCOMPARE(iniTextMayHoldSerializedValue(text), serialized);
}

void IniSafetyTest::readersRefuseSerializedValues_data()
{
    QTest::addColumn<int>("reader");
    // The crafted value goes into this group, so the reader meets it while reading.
    QTest::addColumn<QString>("group"); // one the reader reads
    QTest::newRow("analog settings file") << int(AnalogFile) << "Quorvane_Analog_Axis_Settings_V1";
    QTest::newRow("profile file") << int(ProfileFile) << "Quorvane_Profiles_V1";
    QTest::newRow("VERSION file") << int(VersionFile) << "Quorvane_Included_Firmware_Version";
    QTest::newRow("game profiles") << int(GameProfiles) << "rules";
    QTest::newRow("backed-up hardware block") << int(HardwareFile) << "Quorvane_Hardware_Settings";
    QTest::newRow("backup manifest") << int(BackupSet) << "Quorvane_Backup";
}

// Each reader reads a file the tool wrote, and refuses it once a crafted
// value is added to a group it reads.
void IniSafetyTest::readersRefuseSerializedValues()
{
    QFETCH(int, reader);
    QFETCH(QString, group);
    QTemporaryDir dir;
    QString path = dir.filePath("file.ini");
    const GameRules rules{{{"acgame.exe", "GT3"}}, true};
    DeviceBackup backup;
    backup.profiles.resize(2);
    // Overwrites path and returns true only when the file opens and every byte is written.
    const auto write = [&](const QByteArray &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    QString problem;
    switch (reader) {
    case AnalogFile:
        // Readers with no writer here get minimal hand-written text: one key in their group.
        QVERIFY(write("[Quorvane_Analog_Axis_Settings_V1]\nypin=3\n"));
        break;
    case ProfileFile:
        QVERIFY(write("[Quorvane_Profiles_V1]\nProfile1\\name=A\n"));
        break;
    case VersionFile:
        QVERIFY(write("[Quorvane_Included_Firmware_Version]\nmajorversion=1\n"));
        break;
    case GameProfiles:
        QVERIFY(saveGameRules(path, rules));
        break;
    case HardwareFile:
        QVERIFY(writeHardwareFile(path, HardwareSettings(), problem));
        break;
    case BackupSet:
        QVERIFY(writeBackupSet(backup, dir.path(), problem));
        // writeBackupSet fills the whole directory, so the crafted value is appended to its
        // manifest.
        path = dir.filePath(kBackupManifestName);
        break;
    }
    // Each call builds fresh outputs, so the second call cannot pass on data left by the first.
    // Readers that return a struct count as succeeding when a value read back matches: profiles
    // present, major version 1, or equal rules.
    const auto reads = [&] {
        AnalogSettings analog;
        HardwareSettings hardware;
        DeviceBackup readBack;
        QString why;
        switch (reader) {
        case AnalogFile:
            return readAnalogSettingsFile(path, analog);
        case ProfileFile:
            return !readProfileFile(path).profiles.empty();
        case VersionFile:
            return readIncludedFirmwareVersion(path).major == 1;
        case GameProfiles:
            return loadGameRules(path).rules == rules.rules;
        case HardwareFile:
            return readHardwareFile(path, hardware, why);
        case BackupSet:
            return readBackupSet(dir.path(), readBack, why);
        }
        return false;
    };
    // The untouched file must be accepted, or the refusal below would prove nothing.
    QVERIFY(reads());

    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The leading newline puts the group header on its own line even when the file does not end
    // with one.
    file.write("\n[" + group.toLatin1() + "]\n" + kCraftedValue);
    file.close();
    QVERIFY(!reads());

    // Saving the game profiles again replaces what could not be read.
    if (reader == GameProfiles) {
        // saveGameRules overwrites the refused file, so loading succeeds again.
        QVERIFY(saveGameRules(path, rules));
        QVERIFY(reads());
    }
}

QTEST_GUILESS_MAIN(IniSafetyTest)
#include "tst_inisafety.moc"

#include "analogfile.h"
#include "firmwareversion.h"
#include "inisafety.h"
#include "profilefile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A value QSettings deserializes into a list of 4294967295 entries: found by
// fuzzing the analog settings file, it ended the program with std::bad_alloc.
const QByteArray kCraftedValue("x=@Variant(\\0\\0\\0\t1(0))\n");
} // namespace

// The INI files the tool reads are kept from QSettings when they hold what
// it would deserialize.
class IniSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void serializedValuesAsQSettingsReadsThem_data();
    void serializedValuesAsQSettingsReadsThem();
    void readersRefuseSerializedValues_data();
    void readersRefuseSerializedValues();
};

void IniSafetyTest::serializedValuesAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("serialized");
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
    QTest::newRow("doubled at sign") << QByteArray("a=@@Variant(x)") << false;
    // Harmless there, but refused: the check does not look for where values begin.
    QTest::newRow("inside a value") << QByteArray("a=b@Variant(x)") << true;
    QTest::newRow("escaped backslash, then x40") << QByteArray("a=\\\\x40Variant(x)") << false;
    QTest::newRow("hex escape that takes the next letter")
        << QByteArray("a=@\\x56ariant(x)") << false;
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
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("analog settings file")
        << QByteArray("[Quorvane_Analog_Axis_Settings_V1]\nypin=3\n") + kCraftedValue;
    QTest::newRow("profile file") << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=A\n") +
                                         kCraftedValue;
    QTest::newRow("VERSION file") << QByteArray(
                                         "[Quorvane_Included_Firmware_Version]\nmajorversion=1\n") +
                                         kCraftedValue;
}

// Each reader reads the file without the crafted line, and refuses it with.
void IniSafetyTest::readersRefuseSerializedValues()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    for (bool crafted : {false, true}) {
        const QString path = dir.filePath(crafted ? "crafted.ini" : "plain.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(crafted ? text : text.left(text.indexOf(kCraftedValue)));
        file.close();

        AnalogSettings analog;
        const bool analogRead = readAnalogSettingsFile(path, analog);
        const bool profilesRead = !readProfileFile(path).profiles.empty();
        const bool versionRead = readIncludedFirmwareVersion(path).major == 1;
        QCOMPARE(analogRead || profilesRead || versionRead, !crafted);
    }
}

QTEST_GUILESS_MAIN(IniSafetyTest)
#include "tst_inisafety.moc"

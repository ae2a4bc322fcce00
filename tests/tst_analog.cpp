/*
 * Tests three things: how raw analog readings are calibrated to the 0 to 65535 axis range, how
 * range learning turns an observed travel into limits with dead zones, and how the analog settings
 * INI file is read and written. Most cases are data-driven QTest rows, and whole settings structs
 * are compared byte for byte. The file tests work in temporary folders and check both what a read
 * returns and what a write leaves on disk.
 */
#include "analogcalibration.h"
#include "analogfile.h"
#include "rangelearning.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The only group a written settings file holds; the tests compare childGroups against it.
const QString kGroup = QStringLiteral("Quorvane_Analog_Axis_Settings_V1");

// A byte-wise compare, so a wrong value in any field of any axis fails the test.
bool sameBytes(const AnalogSettings &a, const AnalogSettings &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// True only when the file opened and every byte went out.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A file that cannot be opened reads as empty, which a compare with expected bytes then catches.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every field different from its neighbours and from 0, so a field read from
// the wrong key or axis shows.
AnalogSettings distinctSettings()
{
    AnalogSettings settings;
    // For axis 3 this gives pin 7, invert 1, min 3007 and max 65535 - 2997 = 62538.
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        settings.axes[axis] = {uint8_t(axis * 2 + 1), uint8_t(axis % 2), uint16_t(1000 * axis + 7),
                               uint16_t(65535 - 999 * axis)};
    // Axis 2's minimum is 2007, so this max of 50 checks that reversed limits are stored as they
    // are, not swapped or clamped.
    settings.axes[2].max = 50; // below its minimum
    return settings;
}
} // namespace

// The calibration the device applies, range learning and the settings file.
class AnalogTest : public QObject
{
    Q_OBJECT

private slots:
    void calibration_data();
    void calibration();
    void learnedLimits_data();
    void learnedLimits();
    void learnerFollowsTheTravel();
    void fileRoundTrip();
    void fileWithMissingAndOddValues();
    void unusableFilesLeaveTheSettingsAlone_data();
    void unusableFilesLeaveTheSettingsAlone();
    void exportReplacesTheWholeFile();
    void exportToAnUnwritablePath();
};

void AnalogTest::calibration_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("expected");

    // The expected values follow (raw - min) / (max - min) × 65535, clamped to 0..65535, and
    // inverted as 65535 minus that.
    QTest::newRow("at min") << 100 << 65435 << false << 100 << 0;
    QTest::newRow("at max") << 100 << 65435 << false << 65435 << 65535;
    QTest::newRow("at min, inverted") << 100 << 65435 << true << 100 << 65535;
    QTest::newRow("at max, inverted") << 100 << 65435 << true << 65435 << 0;
    QTest::newRow("below min") << 100 << 65435 << false << 3 << 0;
    QTest::newRow("above max") << 100 << 65435 << false << 65500 << 65535;
    QTest::newRow("below min, inverted") << 100 << 65435 << true << 3 << 65535;
    // The fraction is cut off, not rounded.
    QTest::newRow("truncated toward zero") << 0 << 7 << false << 3 << 28086; // 28086.43
    QTest::newRow("inverted middle") << 0 << 7 << true << 3 << 65535 - 28086;
    // 65533.99998 in double precision, 65534 once held as a float.
    QTest::newRow("single precision") << 0 << 65534 << false << 65533 << 65534;
    // A negative span: above min the quotient is negative, below it positive.
    QTest::newRow("max below min, raw above min") << 60000 << 10000 << false << 61000 << 0;
    // (59000 - 60000) / (10000 - 60000) × 65535 = 0.02 × 65535 = 1310.7, cut to 1310. At 5000 the
    // quotient is 1.1, which clamps to 65535 in the next row.
    QTest::newRow("max below min, raw below min") << 60000 << 10000 << false << 59000 << 1310;
    QTest::newRow("max below min, far below") << 60000 << 10000 << false << 5000 << 65535;
    // Raw 61000 gives 0 without inversion, so it gives 65535 inverted.
    QTest::newRow("max below min, inverted") << 60000 << 10000 << true << 61000 << 65535;
    // With a zero span the result is a step: only a raw value above min gives full scale, at or
    // below it gives 0, and inversion flips that.
    QTest::newRow("min equal max, above") << 5000 << 5000 << false << 5001 << 65535;
    QTest::newRow("min equal max, at") << 5000 << 5000 << false << 5000 << 0;
    QTest::newRow("min equal max, below") << 5000 << 5000 << false << 4999 << 0;
    QTest::newRow("min equal max, at, inverted") << 5000 << 5000 << true << 5000 << 65535;
    QTest::newRow("min equal max at the top") << 65535 << 65535 << false << 65535 << 0;
}

void AnalogTest::calibration()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, invert);
    QFETCH(int, raw);
    QFETCH(int, expected);
    // The pin stays at 1, and only invert, min and max change between rows.
    const AnalogAxisEntry entry{1, uint8_t(invert ? 1 : 0), uint16_t(min), uint16_t(max)};
    QCOMPARE(int(calibratedAxisValue(uint16_t(raw), entry)), expected);
}

void AnalogTest::learnedLimits_data()
{
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");

    // Each limit moves 100 inward from the extreme seen: 3000 becomes 3100 and 61000 becomes
    // 60900.
    QTest::newRow("a pedal's travel") << 3000 << 61000 << 3100 << 60900;
    QTest::newRow("the whole range") << 0 << 65535 << 100 << 65435;
    QTest::newRow("exactly two dead zones") << 0 << 200 << 100 << 100;
    QTest::newRow("one value") << 3000 << 3000 << 3000 << 3000;
    // A travel under 200 cannot hold both dead zones, so both limits meet at the midpoint: (0 +
    // 150) / 2 = 75 here, and (65480 + 65535) / 2 = 65507.5, cut to 65507, in the next row.
    QTest::newRow("short travel at the bottom") << 0 << 150 << 75 << 75;
    QTest::newRow("short travel at the top") << 65480 << 65535 << 65507 << 65507;
}

void AnalogTest::learnedLimits()
{
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(int, min);
    QFETCH(int, max);
    // The leading :: reaches the free function, which this slot of the same name would otherwise
    // hide.
    const AxisLimits limits = ::learnedLimits(uint16_t(lowest), uint16_t(highest));
    QCOMPARE(int(limits.min), min);
    QCOMPARE(int(limits.max), max);
}

void AnalogTest::learnerFollowsTheTravel()
{
    RangeLearner learner;
    // A learner that has observed nothing reports that it has seen nothing.
    QVERIFY(!learner.hasSeen());
    // The values arrive out of order, and only the extremes 3000 and 61000 count, giving the same
    // limits as the "a pedal's travel" row.
    for (uint16_t raw : {30000, 3000, 45000, 61000, 20000})
        learner.observe(raw);
    QCOMPARE(int(learner.limits().min), 3100);
    QCOMPARE(int(learner.limits().max), 60900);

    // Starting again forgets the old travel.
    learner.start();
    // Only the travel since start counts: 40000 to 50000 gives 40100 and 49900.
    learner.observe(40000);
    learner.observe(50000);
    QCOMPARE(int(learner.limits().min), 40100);
    QCOMPARE(int(learner.limits().max), 49900);
}

void AnalogTest::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("analogsettings.ini");
    const AnalogSettings written = distinctSettings();
    QString problem;
    // If the write fails, the reason it gives is shown in the failure message.
    QVERIFY2(writeAnalogSettingsFile(path, written, &problem), qPrintable(problem));

    AnalogSettings read;
    QVERIFY(readAnalogSettingsFile(path, read));
    // Every field comes back unchanged, including axis 2's max below its min.
    QVERIFY(sameBytes(read, written));

    // The file as the tool has always written it: one group, 28 keys,
    // invert as a boolean.
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.childGroups(), QStringList{kGroup});
    ini.beginGroup(kGroup);
    // Seven axes with four keys each: pin, invert, min and max.
    QCOMPARE(ini.childKeys().size(), 28);
    const QByteArray text = readText(path);
    QVERIFY(text.startsWith("[Quorvane_Analog_Axis_Settings_V1]"));
    // Invert is written as the words false and true, never as 0 or 1.
    QVERIFY(text.contains("\nyinvert=false\n"));
    QVERIFY(text.contains("\nzinvert=true\n"));
    QVERIFY(text.contains("\nhatmin=6007\n"));
    QVERIFY(text.contains("\nbrakemax=50\n"));
}

void AnalogTest::fileWithMissingAndOddValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hand-written.ini");
    QVERIFY(writeText(path, "[Quorvane_Analog_Axis_Settings_V1]\n"
                            "ypin=300\n" // low 8 bits: 44
                            "yinvert=true\n"
                            "ymin=65541\n" // low 16 bits: 5
                            "ymax=-1\n"    // 65535
                            "zpin=two\n"   // not a number: 0
                            "zinvert=1\n"
                            "brakemin=1200\n"));
    // The struct starts out full of non-zero values, so a key the file lacks must be overwritten
    // with 0, not left as it was.
    AnalogSettings read = distinctSettings(); // whatever was there before
    QVERIFY(readAnalogSettingsFile(path, read));
    QCOMPARE(int(read.axes[0].pin), 44);
    QCOMPARE(int(read.axes[0].invert), 1);
    QCOMPARE(int(read.axes[0].min), 5);
    QCOMPARE(int(read.axes[0].max), 65535);
    QCOMPARE(int(read.axes[1].pin), 0);
    // The number 1 is taken as true, the same as the word.
    QCOMPARE(int(read.axes[1].invert), 1);
    QCOMPARE(int(read.axes[2].min), 1200);
    // Every key the file lacks reads as 0.
    AnalogSettings expected;
    // Because expected starts as a copy of read, only the axis fields set below decide the
    // comparison.
    std::memcpy(&expected, &read, sizeof expected);
    expected.axes[0] = {44, 1, 5, 65535};
    expected.axes[1] = {0, 1, 0, 0};
    expected.axes[2] = {0, 0, 1200, 0};
    for (int axis = 3; axis < kAnalogAxisCount; ++axis)
        expected.axes[axis] = {0, 0, 0, 0};
    QVERIFY(sameBytes(read, expected));
}

void AnalogTest::unusableFilesLeaveTheSettingsAlone_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::newRow("missing file") << QByteArray();
    // An empty QByteArray built from "" is not null, so this row writes a zero-length file, unlike
    // the row above.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("another group") << QByteArray("[Quorvane_Profiles_V1]\nypin=1\n");
    // The group is right, but a file without ypin is still refused.
    QTest::newRow("no ypin") << QByteArray("[Quorvane_Analog_Axis_Settings_V1]\nzpin=1\n");
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal.
    QTest::newRow("not an ini file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("far too large")
        << QByteArray("[Quorvane_Analog_Axis_Settings_V1]\nypin=1\n;") + QByteArray(2 << 20, 'x');
}

void AnalogTest::unusableFilesLeaveTheSettingsAlone()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("analogsettings.ini");
    // A null row writes nothing, so the path does not exist.
    if (!content.isNull())
        QVERIFY(writeText(path, content));
    const AnalogSettings before = distinctSettings();
    AnalogSettings settings = before;
    // A refused file must also leave every byte of the target struct as it was.
    QVERIFY(!readAnalogSettingsFile(path, settings));
    QVERIFY(sameBytes(settings, before));
    // A folder is not a file either.
    QVERIFY(!readAnalogSettingsFile(dir.path(), settings));
}

void AnalogTest::exportReplacesTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("analogsettings.ini");
    const QByteArray before = "[General]\nkept=1\n"
                              "[Quorvane_Analog_Axis_Settings_V1]\nstale=5\nypin=9\n"
                              "[Other]\nkey=value\n";
    QVERIFY(writeText(path, before));
#ifdef Q_OS_UNIX
    // A second name for the old file: it keeps the old bytes only if the new
    // file was written beside it and put in its place, never over it.
    const QString oldName = dir.filePath("old.ini");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()),
             0);
#endif
    QVERIFY(writeAnalogSettingsFile(path, distinctSettings()));
#ifdef Q_OS_UNIX
    // The old name still holds the old bytes, so the new file was written separately and renamed
    // into place.
    QCOMPARE(readText(oldName), before);
#endif
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.childGroups(), QStringList{kGroup});
    // Top-level keys are the ones QSettings reads from [General]; none are left, so kept=1 went
    // away along with the [Other] group.
    QVERIFY(ini.childKeys().isEmpty());
    ini.beginGroup(kGroup);
    QVERIFY(!ini.contains("stale"));
    // Axis 0's pin in distinctSettings is 0 × 2 + 1 = 1, which replaces the stale 9.
    QCOMPARE(ini.value("ypin").toInt(), 1);
}

void AnalogTest::exportToAnUnwritablePath()
{
    QTemporaryDir dir;
    // A file where a folder should be: no one can write below it, root included.
    const QString blocker = dir.filePath("not-a-folder");
    QVERIFY(writeText(blocker, "x"));
    QString problem;
    QVERIFY(
        !writeAnalogSettingsFile(blocker + "/analogsettings.ini", distinctSettings(), &problem));
    // A failed write must say why.
    QVERIFY(!problem.isEmpty());
    QCOMPARE(readText(blocker), QByteArray("x"));
    // Hidden entries are listed too, so a leftover dot-named temporary file would also fail this
    // compare.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"not-a-folder"});
}

// Q_OBJECT is declared in this .cpp, so its moc output is included here.
QTEST_GUILESS_MAIN(AnalogTest)
#include "tst_analog.moc"

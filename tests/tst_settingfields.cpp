/*
 * Checks the plain conversions the setting controls rely on: the peaking notch filter's three
 * boxes to byte codes and their packing into one 32-bit word, drive percentages to stored
 * hundredths, strength to current and torque text, and the check that holds settings back when the
 * wheel stands where an end stop would push at once. Each _data function is a table of rows, and
 * the test after it checks one row at a time.
 */
#include "applysafety.h"
#include "profilefields.h"
#include "strengthfigures.h"

#include <QtTest>

// The conversions behind the setting controls, and the auto-apply safety test.
class SettingFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void peakingNotchCodes_data();
    void peakingNotchCodes();
    void peakingNotchWord();
    void driveHundredths_data();
    void driveHundredths();
    void strengthFigures_data();
    void strengthFigures();
    void immediateTorque_data();
    void immediateTorque();
};

void SettingFieldsTest::peakingNotchCodes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("code");
    QTest::newRow("notch") << "attenuation" << -25.5 << 0;
    QTest::newRow("least attenuation") << "attenuation" << -0.1 << 254;
    QTest::newRow("-6 dB") << "attenuation" << -6.0 << 195;
    QTest::newRow("lowest Q") << "q" << 0.1 << 1;
    QTest::newRow("highest Q") << "q" << 25.5 << 255;
    QTest::newRow("filter off") << "centre" << 1.0 << 10;
    QTest::newRow("highest centre") << "centre" << 409.5 << 4095;
    QTest::newRow("100.3 Hz") << "centre" << 100.3 << 1003;
}

void SettingFieldsTest::peakingNotchCodes()
{
    QFETCH(QString, box);
    QFETCH(double, value);
    QFETCH(int, code);
    // Each row is checked both ways, so a value must survive the round trip exactly, e.g. 100.3 to
    // 1003 and 1003 back to 100.3.
    if (box == "attenuation") {
        QCOMPARE(attenuationCode(value), code);
        QCOMPARE(attenuationDecibels(code), value);
    } else if (box == "q") {
        QCOMPARE(qCode(value), code);
        QCOMPARE(qFactor(code), value);
    } else {
        QCOMPARE(centreFrequencyCode(value), code);
        QCOMPARE(centreFrequencyHertz(code), value);
    }
}

void SettingFieldsTest::peakingNotchWord()
{
    // The fields pack low to high as attenuation, Q, centre: 195 is the low byte 0xC3, 7 the next
    // byte 0x07, and 500 = 0x1F4 sits in bits 16 to 27; the struct literal uses the same order, as
    // 195 and 7 are the −6 dB and Q 0.7 codes above.
    QCOMPARE(encodePeakingNotch({195, 7, 500}), 0x01F407C3u);
    QCOMPARE(decodePeakingNotch(0x01F407C3u), (PeakingNotchCodes{195, 7, 500}));
    // Codes too wide for their bits are masked, bits 28..31 stay clear.
    QCOMPARE(encodePeakingNotch({0x1FF, 0x1FF, 0xFFFF}), 0x0FFFFFFFu);
}

// Stored values are percent × 100, so 12.34 % gives 1234; only the inertia conversion caps at
// 10000, so 100.5 % still stores 10000 there, while 100 % damping reaches 10000 without any cap.
void SettingFieldsTest::driveHundredths_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("inertia");
    QTest::addColumn<int>("stored");
    QTest::newRow("damping 0.5 %") << 0.5 << false << 50;
    QTest::newRow("friction 12.34 %") << 12.34 << false << 1234;
    QTest::newRow("inertia 100 %") << 100.0 << true << 10000;
    QTest::newRow("inertia above the cap") << 100.5 << true << 10000;
    QTest::newRow("damping 100 %") << 100.0 << false << 10000;
}

void SettingFieldsTest::driveHundredths()
{
    QFETCH(double, percent);
    QFETCH(bool, inertia);
    QFETCH(int, stored);
    QCOMPARE(int(inertia ? inertiaPercentToHundredths(percent) : percentToHundredths(percent)),
             stored);
}

void SettingFieldsTest::strengthFigures_data()
{
    QTest::addColumn<int>("strength");
    QTest::addColumn<int>("currentMa");
    QTest::addColumn<int>("torqueConstant");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("torque"); // empty: missing
    QTest::newRow("typical") << 60 << 10000 << 1230 << 1000 << "6.00 A"
                             << "16.80";
    QTest::newRow("full strength") << 100 << 32200 << 1000 << 1000 << "32.20 A"
                                   << "22.77";
    QTest::newRow("no torque constant") << 60 << 10000 << 0 << 1000 << "6.00 A"
                                        << "";
    QTest::newRow("no divisor") << 60 << 10000 << 1230 << 0 << "6.00 A"
                                << "";
    QTest::newRow("signed strength") << -10 << 10000 << 1000 << 1000 << "-1.00 A"
                                     << "-2.28";
}

void SettingFieldsTest::strengthFigures()
{
    QFETCH(int, strength);
    QFETCH(int, currentMa);
    QFETCH(int, torqueConstant);
    QFETCH(int, divisor);
    QFETCH(QString, current);
    QFETCH(QString, torque);
    // Strength is narrowed to int8_t and the other figures to uint16_t, so −10 reaches the
    // functions as a signed byte.
    QCOMPARE(maximumCurrentText(uint16_t(currentMa), int8_t(strength)), current);
    double nm = 0;
    const bool known =
        estimatedTorqueNm(int8_t(strength), uint16_t(torqueConstant), uint16_t(divisor), nm);
    // estimatedTorqueNm's return value says whether nm was filled in; an empty torque column in a
    // row stands for false.
    QCOMPARE(known, !torque.isEmpty());
    if (known)
        QCOMPARE(QString::number(nm, 'f', 2), torque);
}

// A bumpstop moves the limit in by its size: 440 − 100 = 340, and the margin makes 335 the start
// of the unsafe zone, so 340 is unsafe and 320 is not; −100 counts as 100.
void SettingFieldsTest::immediateTorque_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("bumpstop");
    QTest::addColumn<bool>("unsafe");
    // Range 900, ramp 10: the end-stop effect starts at 440, 5 degrees margin.
    QTest::newRow("435.5 right") << 435.5 << 0 << true;
    QTest::newRow("434.9 right") << 434.9 << 0 << false;
    QTest::newRow("435.5 left") << -435.5 << 0 << true;
    QTest::newRow("434.9 left") << -434.9 << 0 << false;
    QTest::newRow("centre") << 0.0 << 0 << false;
    QTest::newRow("bumpstop 100, 340 right") << 340.0 << 100 << true;
    QTest::newRow("negative bumpstop counts by size") << -340.0 << -100 << true;
    QTest::newRow("negative bumpstop, 320 left") << -320.0 << -100 << false;
}

void SettingFieldsTest::immediateTorque()
{
    QFETCH(double, angle);
    QFETCH(int, bumpstop);
    QFETCH(bool, unsafe);
    // The range of 900 and the ramp of 10 are fixed; only the angle and the bumpstop vary by row.
    QCOMPARE(wouldCauseImmediateTorque(angle, 900, int16_t(bumpstop), 10), unsafe);
}

QTEST_GUILESS_MAIN(SettingFieldsTest)
#include "tst_settingfields.moc"

/*
 * Checks the text functions that turn status values into label words, colours and HTML: the
 * operating mode line, the E-stop and motor fault line, the effects list, and the version,
 * revision and verbosity names. Colours are compared through labelStyleSheet, so each row fixes
 * both the colour chosen and the style sheet string it maps to. No device or link is involved;
 * where a DeviceStatus is needed it is filled in by hand.
 */
#include "statustexts.h"

#include <QtTest>

Q_DECLARE_METATYPE(LabelColour)

// The words and colours of the status display, shared by window and CLI.
class StatusTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void operatingModes_data();
    void operatingModes();
    void estopAndFaultLine_data();
    void estopAndFaultLine();
    void effectsList_data();
    void effectsList();
    void versionsAndRevisions();
};

// Covers modes 0 to 24 plus a very large and a negative value. Modes with no text of their own,
// inside or outside that range, give the red unknown line, except 15 and 17, which give no text at
// all.
void StatusTextsTest::operatingModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");

    // unchanged is an empty string: the colour that leaves a label's style alone maps to an empty
    // style sheet.
    const QString orange = "QLabel { color: orange;}", red = "QLabel { color: red;}",
                  green = "QLabel { color: green;}", unchanged;
    const QString unknown = "Unknown operating mode!";
    QTest::newRow("0") << 0 << true << "Booting" << orange;
    QTest::newRow("1") << 1 << true << unknown << red;
    QTest::newRow("2") << 2 << true << "Trying to initialize drive" << orange;
    QTest::newRow("3") << 3 << true << "Successfully initialized drive." << unchanged;
    QTest::newRow("4") << 4 << true << "Turn the wheel to find index point" << orange;
    QTest::newRow("5") << 5 << true << "Couldn't connect to Kelva, reconnecting.." << red;
    QTest::newRow("6") << 6 << true << "Waiting for faults to clear. Release E-stop?" << orange;
    QTest::newRow("7") << 7 << true << "Waiting for drive to get ready" << orange;
    // The 42 in this text is the second argument that operatingModes passes to operatingModeText.
    QTest::newRow("8") << 8 << true << "Autoupdating Kelva Firmware. 42%" << orange;
    QTest::newRow("9") << 9 << true << "Hardware settings not yet configured." << red;
    QTest::newRow("10") << 10 << true << "Initializing parameters" << orange;
    QTest::newRow("11") << 11 << true << "Operational" << green;
    QTest::newRow("12") << 12 << true << "Saving settings to Quorvane flash memory" << unchanged;
    QTest::newRow("13") << 13 << true << "Resetting all settings to default." << unchanged;
    QTest::newRow("14") << 14 << true << "Flash Memory Fault" << red;
    // hasText false comes with empty text and the unchanged colour.
    QTest::newRow("15") << 15 << false << "" << unchanged;
    QTest::newRow("16") << 16 << true << "Kelva Ventaro Configuration Mode. Games will not work!"
                        << orange;
    QTest::newRow("17") << 17 << false << "" << unchanged;
    QTest::newRow("18") << 18 << true << "Applying DRC settings to drive" << unchanged;
    QTest::newRow("19") << 19 << true << "Error applying DRC settings to drive" << red;
    QTest::newRow("20") << 20 << true << unknown << red;
    QTest::newRow("21") << 21 << true
                        << "Drive firmware update error. Turn system off and on again." << red;
    QTest::newRow("22") << 22 << true << unknown << red;
    QTest::newRow("23") << 23 << true << "Paused after drive init. Waiting for wizard." << orange;
    QTest::newRow("24") << 24 << true << unknown << red;
    // The highest int value still gives the unknown line rather than indexing past the known
    // modes.
    QTest::newRow("huge") << 0x7FFFFFFF << true << unknown << red;
    QTest::newRow("negative") << -5 << true << unknown << red;
}

void StatusTextsTest::operatingModes()
{
    QFETCH(int, mode);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);

    // The same 42 is passed for every row; only mode 8 shows it.
    const ModeText result = operatingModeText(mode, 42);
    QCOMPARE(result.hasText, hasText);
    QCOMPARE(result.line.text, text);
    QCOMPARE(labelStyleSheet(result.line.colour), styleSheet);
}

// The rows pin an order of precedence. With flag 0x20 set, adding 0x80 shows the pressed E-stop
// instead of the fault list, and a fault list wins over any mode, 16 included. Without those
// flags, mode 11 shows the released E-stop in green, mode 7 shows only supply faults, and every
// other case shows the orange unknown line.
void StatusTextsTest::estopAndFaultLine_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<uint>("faults");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");

    const QString orange = "QLabel { color: orange;}", red = "QLabel { color: red;}";
    const QString fov = "Overvoltage threshold [FOV] must be > 102% of HV BUS voltage";
    QTest::newRow("E-stop wins over faults") << 0xA0 << 0x4u << 11 << "E-Stop is PRESSED." << red;
    // Faults appear in ascending bit order, each followed by a space: 0x8006 has bits 0x2, 0x4 and
    // 0x8000, giving Tracking Error, Over Current and Host Communication.
    QTest::newRow("faults in order")
        << 0x20 << 0x8006u << 11
        << "Motor Faults: Tracking Error! Over Current! Error with Host Communication! " << red;
    QTest::newRow("unused bit 0 shows nothing") << 0x20 << 0x1u << 11 << "Motor Faults: " << red;
    // With both 0x40 and 0x80 set, the FOV sentence replaces everything built so far, the prefix
    // and the tracking error from 0x2 included, and 0x100 is still appended after it.
    QTest::newRow("both supply bits: FOV replaces what came before")
        << 0x20 << (0x2u | 0x40u | 0x80u | 0x100u) << 11 << fov + "Program Fault! " << red;
    QTest::newRow("faults beat mode 16")
        << 0x20 << 0x10u << 16 << "Motor Faults: Encoder Fault! " << red;
    QTest::newRow("drive USB configuration") << 0 << 0u << 16 << "E-Stop status unknown." << orange;
    // This green style sheet differs from the plain green one used for mode 11 in operatingModes.
    QTest::newRow("operational") << 0 << 0u << 11 << "E-Stop is released."
                                 << "QLabel { color: green; font:}";
    // In mode 7 only the supply bits are listed: 0x42 shows Undervoltage alone, with no Tracking
    // Error for 0x2.
    QTest::newRow("mode 7 undervoltage")
        << 0 << 0x42u << 7 << "Motor Faults: Undervoltage! " << red;
    QTest::newRow("mode 7 overvoltage") << 0 << 0x80u << 7 << "Motor Faults: Overvoltage! " << red;
    // In mode 7 both supply bits give the FOV sentence alone, with no prefix.
    QTest::newRow("mode 7 both") << 0 << 0xC0u << 7 << fov << red;
    QTest::newRow("mode 7 no supply fault") << 0 << 0x4u << 7 << "E-Stop status unknown." << orange;
    QTest::newRow("other mode") << 0 << 0u << 3 << "E-Stop status unknown." << orange;
}

void StatusTextsTest::estopAndFaultLine()
{
    QFETCH(int, flags);
    QFETCH(uint, faults);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);

    DeviceStatus status;
    // statusFlags is 16-bit, so the int column is narrowed; every row value fits.
    status.statusFlags = uint16_t(flags);
    status.driveFaults = faults;
    status.operatingMode = mode;
    const StatusText line = estopFaultLine(status);
    QCOMPARE(line.text, text);
    QCOMPARE(labelStyleSheet(line.colour), styleSheet);
}

// Effects are taken from bit 0 upward, 0x1 Constantforce through bit 12, Custom, as the 0x1FFF row
// lists them. Each name gets a leading space, and a name whose bit is also set in recent is shown
// in bold; the bold Constantforce has its space inside the tag, while the bold Spring and
// PeriodicSine keep it outside.
void StatusTextsTest::effectsList_data()
{
    QTest::addColumn<uint>("inMemory");
    QTest::addColumn<uint>("recent");
    QTest::addColumn<QString>("html");

    // Empty memory gives the placeholder whatever the recent mask holds.
    QTest::newRow("empty") << 0u << 0xFFu << "(Effect memory is empty)";
    QTest::newRow("constant plain, spring bold")
        << 0x801u << 0x800u << " Constantforce <b>Spring</b>";
    QTest::newRow("constant bold") << 0x1u << 0x1u << "<b> Constantforce</b>";
    QTest::newRow("all, none recent") << 0x1FFFu << 0u
                                      << " Constantforce PeriodicSineOffset PeriodicSine Damping "
                                         "Inertia Friction Ramp Squarewave "
                                         "Trianglewave SawtoothDn SawtoothUp Spring Custom";
    // Bits above bit 12 are ignored in both masks.
    QTest::newRow("unknown high bits ignored")
        << 0xE0000004u << 0xE0000004u << " <b>PeriodicSine</b>";
}

void StatusTextsTest::effectsList()
{
    QFETCH(uint, inMemory);
    QFETCH(uint, recent);
    QFETCH(QString, html);
    QCOMPARE(effectsListHtml(inMemory, recent), html);
}

void StatusTextsTest::versionsAndRevisions()
{
    // Only revisions 1 and 2 have names; 0 and 255 fall back to the unknown text.
    QCOMPARE(hardwareRevisionText(1), QString("Revision 1 (r004)"));
    QCOMPARE(hardwareRevisionText(2), QString("Revision 2 (r005)"));
    QCOMPARE(hardwareRevisionText(0), QString("Unknown hardware version"));
    QCOMPARE(hardwareRevisionText(255), QString("Unknown hardware version"));
    // Drive firmware 0 reads Unknown, while a negative value is printed as a plain number.
    QCOMPARE(driveFirmwareText(0), QString("Unknown"));
    QCOMPARE(driveFirmwareText(-3), QString("-3"));
    QCOMPARE(firmwareVersionText(1, 10, 255), QString("1.10.255"));
    QCOMPARE(verbosityLevelName(2),
             QString("FFB effect value data (warning: fills log very fast)"));
    // A level with no name gives a null string.
    QCOMPARE(verbosityLevelName(3), QString());
}

QTEST_GUILESS_MAIN(StatusTextsTest)
#include "tst_statustexts.moc"

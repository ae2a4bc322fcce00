/*
 * Tests the diagnosis of a wheel-base snapshot and the support report built from it. Most tests
 * start from healthy(), a snapshot with no findings, change one thing, and check which finding
 * keys diagnose returns, in what order and with what wording. Data-driven rows pass that change as
 * a captureless function pointer (Edit). Event logs are built with ringOf, which lays codes into
 * the circular buffer so that they end at a chosen head. Other tests read a simulated device over
 * the link into a snapshot, turn it into the JSON support report and check the raw hex against the
 * decoded values, or carry drive state between simulated runs through a session file.
 */
#include "devicesnapshot.h"
#include "drivefaultkeys.h"
#include "findings.h"
#include "profilefields.h"
#include "profilefile.h"
#include "recording.h"
#include "sessionfile.h"
#include "simfixture.h"
#include "statustexts.h"
#include "supportreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
using Edit = void (*)(DiagnosisSnapshot &);

// A wheel base as it should be: operational, nothing pressed, nothing wrong,
// firmware as shipped, pedals on their own inputs.
DiagnosisSnapshot healthy()
{
    // The device firmware, tool version and included firmware are all 0.9.2, so neither
    // firmware-older nor firmware-too-new fires.
    DiagnosisSnapshot s;
    s.status.fwMajor = 0;
    s.status.fwMinor = 9;
    s.status.fwBuild = 2;
    s.status.operatingMode = kOperationalMode;
    s.status.driveFwVersion = 1180;
    // A counter of 1 is no finding; the rules row shows that 2 is.
    s.status.busErrorCounter = 1;
    // Four profiles with active and default both 1, well inside the indexes 0 to 3.
    s.status.profileCount = 4;
    s.status.activeProfile = 1;
    s.status.defaultProfile = 1;
    s.profiles.resize(4);
    s.hardware.indexingMode = 1;
    // Axes 0, 1, 5 and 6 sit on pin 0 and are unconfigured, so they may share it. Axes 2, 3 and 4
    // use the distinct pins 1, 2 and 4.
    const uint8_t pins[kAnalogAxisCount] = {0, 0, 1, 2, 4, 0, 0};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        s.analog.axes[axis] = {pins[axis], 0, 100, 65435};
    s.toolVersion = {0, 9, 2};
    s.includedFirmware = {0, 9, 2};
    return s;
}

// An event ring holding `codes`, oldest first, ending at `head`.
EventRing ringOf(std::initializer_list<uint16_t> codes, int head = 99)
{
    EventRing ring;
    ring.headIndex = uint16_t(head);
    // The start index puts the last code at head. For 3 codes ending at head 99 it is 99 - 3 + 1 =
    // 97. Adding kEventRingSize keeps the value non-negative when the codes wrap: 6 codes ending
    // at head 2 give 2 - 6 + 1 = -3, which becomes kEventRingSize - 3.
    int index = (head - int(codes.size()) + 1 + kEventRingSize) % kEventRingSize;
    for (uint16_t code : codes) {
        ring.codes[size_t(index)] = code;
        // Past the ring's last slot, the index wraps back to 0.
        index = (index + 1) % kEventRingSize;
    }
    return ring;
}

// Keeps diagnose's order, so comparing these lists also checks the order of findings.
QStringList keys(const QVector<Finding> &findings)
{
    QStringList list;
    for (const Finding &finding : findings)
        list << finding.key;
    return list;
}

// The report stores raw records as hex text; this turns one back into bytes ready for memcpy into
// a record.
QByteArray fromHex(const QJsonValue &value)
{
    return QByteArray::fromHex(value.toString().toLatin1());
}
} // namespace

// Registers the function-pointer type, so a QTest data column can hold it.
Q_DECLARE_METATYPE(Edit)

// The diagnosis rules and the support report.
class DiagnosisTest : public QObject
{
    Q_OBJECT

private slots:
    void healthyWheelBaseHasNoFinding();
    void rules_data();
    void rules();
    void everyModeButOperational_data();
    void everyModeButOperational();
    void everyDriveFaultBit_data();
    void everyDriveFaultBit();
    void everyEventLogCode_data();
    void everyEventLogCode();
    void profileCountOutOfRange();
    void onlyTheConnectionBeforeTheFirstAnswer();
    void eventLogFindingsCountAndOrder();
    void findingsWorstFirst();
    void supportReportFromVirtualWheelBase();
    void stallsFoundAndTheLastSecondsReported();
    void writingTheReport();
    void sessionCarriesTheDemosDriveState();
};

void DiagnosisTest::healthyWheelBaseHasNoFinding()
{
    QCOMPARE(keys(diagnose(healthy())), QStringList());

    // What a freshly started wheel base logs is no finding either.
    DiagnosisSnapshot s = healthy();
    s.eventLog = ringOf({100, 101, 105, 153, 151, 154, 155, 200});
    QCOMPARE(keys(diagnose(s)), QStringList());
    // An empty list of findings gives the no-findings summary.
    QCOMPARE(findingsSummary({}), QString("Nothing wrong found."));
}

// Each rule: a snapshot that fires it, and a near miss that does not.
void DiagnosisTest::rules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Edit>("fires");
    QTest::addColumn<Edit>("nearMiss");

    // The unary + in each row turns a captureless lambda into a plain function pointer, the Edit
    // type the column stores.
    auto row = [](const char *key, Edit fires, Edit nearMiss) {
        QTest::newRow(key) << QString(key) << fires << nearMiss;
    };
    row(
        "not-connected", +[](DiagnosisSnapshot &s) { s.connected = false; },
        +[](DiagnosisSnapshot &s) { s.connected = true; });
    row(
        "not-answering",
        +[](DiagnosisSnapshot &s) {
            s.connected = false;
            // not-answering also needs the link down. Disconnected alone is the near miss and
            // gives only not-connected.
            s.notAnswering = true;
        },
        +[](DiagnosisSnapshot &s) { s.connected = false; });
    row(
        "estop-pressed", +[](DiagnosisSnapshot &s) { s.status.statusFlags = kStatusEstopPressed; },
        +[](DiagnosisSnapshot &s) {
            // Every other status bit is set, so only the missing E-stop bit decides. The
            // drive-fault bit is cleared as well, so no fault rule fires.
            s.status.statusFlags = uint16_t(~kStatusEstopPressed & ~kStatusDriveFault);
        });

    // Drive faults count while the drive reports faults (flag 0x20).
    row(
        "fault-encoder",
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x10;
        },
        // The same bit without the drive reporting faults is not shown anywhere.
        +[](DiagnosisSnapshot &s) { s.status.driveFaults = 0x10; });
    row(
        "fault-over-temperature",
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            // Bit 0x20 is what decides: the near miss keeps 0x8000 but swaps 0x20 for 0x10, and
            // over-temperature no longer appears.
            s.status.driveFaults = 0x8020;
        },
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x8010;
        });
    row(
        "fault-undervoltage",
        +[](DiagnosisSnapshot &s) {
            // Waiting for the drive, the supply faults count without the flag.
            s.status.operatingMode = 7;
            // In mode 7, 0x40 with 0x10 and no fault flag raises undervoltage. The near miss, 0x40
            // with 0x80 under the flag, does not; that pair is the overvoltage-threshold case
            // below.
            s.status.driveFaults = 0x40 | 0x10;
        },
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x40 | 0x80;
        });
    row(
        "fault-overvoltage-threshold",
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x40 | 0x80;
        },
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x80;
        });
    row(
        "fault-overvoltage",
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x80;
        },
        +[](DiagnosisSnapshot &s) {
            s.status.operatingMode = 7;
            // Under the flag, 0x80 alone is overvoltage. In mode 7 without the flag, 0xC0 is not.
            s.status.driveFaults = 0xC0;
        });
    row(
        "fault-unnamed",
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x1; // the unused bit
        },
        +[](DiagnosisSnapshot &s) {
            s.status.statusFlags = kStatusDriveFault;
            s.status.driveFaults = 0x4000;
        });
    row(
        "bus-errors", +[](DiagnosisSnapshot &s) { s.status.busErrorCounter = 2; },
        +[](DiagnosisSnapshot &s) { s.status.busErrorCounter = 1; });
    row(
        "usb-stalls",
        +[](DiagnosisSnapshot &s) {
            // link is optional in the snapshot; assigning a LinkHealth makes link figures
            // available to the rules.
            s.link = LinkHealth();
            s.link->stalls = 3;
            s.link->longestGapUs = 31000;
        },
        +[](DiagnosisSnapshot &s) {
            s.link = LinkHealth();
            s.link->stalls = 2;
            // Three stalls fire. Two stalls do not, even beside 40 gaps, so gaps alone do not
            // raise the finding.
            s.link->gaps = 40;
        });
    row(
        "settings-unsaved", +[](DiagnosisSnapshot &s) { s.status.settingsUnsaved = 1; },
        +[](DiagnosisSnapshot &s) { s.status.settingsUnsaved = 2; });
    row(
        "firmware-older",
        +[](DiagnosisSnapshot &s) {
            s.status.fwMinor = 8;
            // Firmware 0.8.7 is older than the shipped 0.9.2. In the near miss, 0.9.3 is not
            // reported as older.
            s.status.fwBuild = 7;
        },
        +[](DiagnosisSnapshot &s) { s.status.fwBuild = 3; });
    row(
        "firmware-too-new", +[](DiagnosisSnapshot &s) { s.status.fwMinor = 10; },
        // The build number does not count.
        +[](DiagnosisSnapshot &s) { s.status.fwBuild = 9; });
    row(
        "drive-firmware-unknown", +[](DiagnosisSnapshot &s) { s.status.driveFwVersion = 0; },
        +[](DiagnosisSnapshot &s) { s.status.driveFwVersion = -1; });
    row(
        "analog-shared-input", +[](DiagnosisSnapshot &s) { s.analog.axes[4].pin = 1; },
        // Axes that are not configured share "input" 0 without harm.
        +[](DiagnosisSnapshot &s) { s.analog.axes[4].pin = 0; });
    // Pin 14 raises the unknown-input finding while pin 13 does not.
    row(
        "analog-unknown-input", +[](DiagnosisSnapshot &s) { s.analog.axes[6].pin = 14; },
        +[](DiagnosisSnapshot &s) { s.analog.axes[6].pin = 13; });
    row(
        "analog-min-not-below-max", +[](DiagnosisSnapshot &s) { s.analog.axes[2].min = 65435; },
        // An axis that reads no input is not calibrated.
        +[](DiagnosisSnapshot &s) { s.analog.axes[0].min = 65435; });
    row(
        "profile-default-missing", +[](DiagnosisSnapshot &s) { s.status.defaultProfile = 4; },
        +[](DiagnosisSnapshot &s) { s.status.defaultProfile = 3; });
    row(
        "profile-active-missing", +[](DiagnosisSnapshot &s) { s.status.activeProfile = 4; },
        +[](DiagnosisSnapshot &s) { s.status.activeProfile = 3; });
    row(
        "profile-count-past-limit", +[](DiagnosisSnapshot &s) { s.status.profileCount = 1001; },
        +[](DiagnosisSnapshot &s) { s.status.profileCount = 1000; });
    row(
        "profile-list-longer", +[](DiagnosisSnapshot &s) { s.profiles.resize(5); },
        +[](DiagnosisSnapshot &s) { s.profiles.resize(3); });
    row(
        "log-drive-connection",
        +[](DiagnosisSnapshot &s) {
            s.eventLog = ringOf({100, 171});
        },
        // Not downloaded: nothing is known about it.
        +[](DiagnosisSnapshot &s) { s.eventLog.reset(); });
    row(
        "log-flash-write",
        +[](DiagnosisSnapshot &s) {
            s.eventLog = ringOf({156, 158});
        },
        +[](DiagnosisSnapshot &s) {
            // 156 followed by 158 fires, while 156 followed by 155 does not, so it is the 158
            // entry that raises the finding.
            s.eventLog = ringOf({156, 155});
        });
    row(
        "log-fault-waits", +[](DiagnosisSnapshot &s) { s.eventLog = ringOf({164}); },
        +[](DiagnosisSnapshot &s) { s.eventLog = ringOf({155}); });
    row(
        "log-restarts",
        +[](DiagnosisSnapshot &s) {
            // Only a second 100 in the ring raises log-restarts.
            s.eventLog = ringOf({100, 155, 100});
        },
        // One start is the one that is running now.
        +[](DiagnosisSnapshot &s) {
            s.eventLog = ringOf({100, 155});
        });
}

void DiagnosisTest::rules()
{
    QFETCH(QString, key);
    QFETCH(Edit, fires);
    QFETCH(Edit, nearMiss);

    DiagnosisSnapshot firing = healthy();
    // The key only has to appear. Other findings the edit raises are allowed, but each must still
    // be fully worded.
    fires(firing);
    const QVector<Finding> found = diagnose(firing);
    QVERIFY2(keys(found).contains(key), qPrintable(keys(found).join(' ')));
    for (const Finding &finding : found) {
        QVERIFY(!finding.title.isEmpty() && !finding.explanation.isEmpty() &&
                !finding.advice.isEmpty());
        // Every placeholder got its value.
        const QRegularExpression placeholder("%[1-9]");
        QVERIFY2(
            !placeholder.match(finding.title + finding.explanation + finding.advice).hasMatch(),
            qPrintable(finding.explanation));
    }

    // The near miss starts from a fresh healthy snapshot, not from the firing one.
    DiagnosisSnapshot near = healthy();
    nearMiss(near);
    QVERIFY2(!keys(diagnose(near)).contains(key), qPrintable(keys(diagnose(near)).join(' ')));
}

void DiagnosisTest::everyModeButOperational_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("quoted"); // what the explanation quotes of the window's text
    // Each listed mode gets the key mode-N, and its explanation quotes its own number. Modes 9 and
    // 21 also have named rows below, which check that the explanation quotes the window's text as
    // well.
    for (int mode : {0, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 16, 18, 19, 21, 23})
        QTest::newRow(qPrintable(QString::number(mode)))
            << mode << QString("mode-%1").arg(mode) << QString("(operating mode %1)").arg(mode);
    QTest::newRow("6 without the E-stop") << 6 << "mode-6"
                                          << "\"Waiting for faults to clear. Release E-stop?\"";
    QTest::newRow("9 names the wizard") << 9 << "mode-9"
                                        << "Configure motor, encoder and center point";
    QTest::newRow("21 names its steps") << 21 << "mode-21"
                                        << "Turn system off and on again.";
    // Mode 11 raises no mode finding; the empty key marks that.
    QTest::newRow("11") << 11 << QString() << QString();
    // Modes with no known meaning, -3 included, share mode-unknown and quote their number followed
    // by a comma.
    for (int mode : {1, 15, 17, 20, 22, 24, -3})
        QTest::newRow(qPrintable(QString::number(mode)))
            << mode << "mode-unknown" << QString("operating mode %1,").arg(mode);
}

// Exactly one mode finding per mode, none for "Operational".
void DiagnosisTest::everyModeButOperational()
{
    QFETCH(int, mode);
    QFETCH(QString, key);
    QFETCH(QString, quoted);

    DiagnosisSnapshot s = healthy();
    s.status.operatingMode = mode;
    QVector<Finding> modeFindings;
    // Only mode- findings are gathered, since other rules may also react to a mode.
    for (const Finding &finding : diagnose(s)) {
        if (finding.key.startsWith("mode-"))
            modeFindings << finding;
    }
    if (key.isEmpty()) {
        QVERIFY(modeFindings.isEmpty());
        return;
    }
    QCOMPARE(modeFindings.size(), 1);
    QCOMPARE(modeFindings[0].key, key);
    const Finding &f = modeFindings[0];
    QVERIFY2((f.explanation + f.advice).contains(quoted), qPrintable(f.explanation + f.advice));

    // With the E-stop pressed its own finding says what to do about mode 6.
    s.status.statusFlags = kStatusEstopPressed;
    // In mode 6 the E-stop finding takes over and mode-6 goes away; other modes are not checked
    // again here.
    if (mode == 6)
        QVERIFY(!keys(diagnose(s)).contains("mode-6"));
}

void DiagnosisTest::everyDriveFaultBit_data()
{
    QTest::addColumn<uint>("bit");
    QTest::addColumn<QString>("key");
    // One row per entry of kDriveFaultKeys, so each bit listed there is tested without editing
    // this function.
    for (const DriveFaultKey &fault : kDriveFaultKeys)
        QTest::newRow(fault.key) << uint(fault.bit) << QString(fault.key);
}

// Each bit alone raises its own rule, and the finding quotes the fault as the
// window's status line words it.
void DiagnosisTest::everyDriveFaultBit()
{
    QFETCH(uint, bit);
    QFETCH(QString, key);

    DiagnosisSnapshot s = healthy();
    s.status.statusFlags = kStatusDriveFault;
    s.status.driveFaults = bit;
    const QVector<Finding> found = diagnose(s);
    // Exactly one key: for a single bit, no other rule and no second fault rule fires.
    QCOMPARE(keys(found), QStringList({key}));

    const QString windowLine = estopFaultLine(s.status).text;
    QVERIFY(windowLine.startsWith("Motor Faults: "));
    // The text after the "Motor Faults: " prefix must appear in quotes in the explanation, so the
    // finding and the window word the fault alike.
    const QString windowText = windowLine.mid(int(strlen("Motor Faults: "))).trimmed();
    QVERIFY2(found[0].explanation.contains("\"" + windowText + "\""),
             qPrintable(windowText + " / " + found[0].explanation));
}

void DiagnosisTest::everyEventLogCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("nearMiss"); // a code beside it that reports success or nothing wrong

    // Rows are named by code and key together, so a key shared by several codes still gives unique
    // row names.
    auto row = [](int code, const char *key, int nearMiss) {
        QTest::newRow(qPrintable(QString("%1 %2").arg(code).arg(key)))
            << code << QString(key) << nearMiss;
    };
    row(163, "log-drive-connection", 161);
    row(171, "log-drive-connection", 172);
    row(41, "log-drive-start", 40);
    row(42, "log-drive-start", 43);
    row(10, "log-bus", 11);
    row(20, "log-bus", 21);
    row(30, "log-bus", 31);
    row(32, "log-bus", 33);
    row(162, "log-bus", 160);
    row(51, "log-drive-firmware", 52);
    row(166, "log-drive-firmware", 165);
    row(72, "log-drive-configuration", 73);
    row(217, "log-drive-configuration", 216);
    row(115, "log-flash-write", 101);
    row(158, "log-flash-write", 156);
    row(170, "log-unknown-state", 169);
    row(102, "log-stored-settings", 101);
    row(110, "log-stored-settings", 105);
    row(111, "log-stored-settings", 103);
    row(112, "log-stored-settings", 103);
    row(113, "log-stored-settings", 103);
    row(114, "log-stored-settings", 103);
    row(157, "log-settings-cleared", 156);
    row(218, "log-settings-cleared", 219);
    row(61, "log-fault-waits", 62);
    row(164, "log-fault-waits", 168);
}

// Each recorded code raises its own rule, quoting the entry; the code beside it does not.
void DiagnosisTest::everyEventLogCode()
{
    QFETCH(int, code);
    QFETCH(QString, key);
    QFETCH(int, nearMiss);

    DiagnosisSnapshot s = healthy();
    s.eventLog = ringOf({100, uint16_t(code), 155});
    const QVector<Finding> found = diagnose(s);
    QCOMPARE(keys(found), QStringList({key}));
    QVERIFY2(found[0].explanation.contains("\"" + eventText(uint16_t(code)) + "\", is line 2 of 3"),
             qPrintable(found[0].explanation));

    s.eventLog = ringOf({100, uint16_t(nearMiss), 155});
    // The neighbouring code in the same slot leaves no finding at all.
    QCOMPARE(keys(diagnose(s)), QStringList());
}

void DiagnosisTest::profileCountOutOfRange()
{
    // No profile at all: one finding that says so, not an index range of "0 to -1".
    DiagnosisSnapshot s = healthy();
    s.status.profileCount = 0;
    s.profiles.clear();
    const QVector<Finding> none = diagnose(s);
    QCOMPARE(keys(none), QStringList({"profile-none"}));
    QCOMPARE(none[0].title, QString("The wheel base reports no profiles"));

    // The limit is the tool's own, not one the device states.
    s = healthy();
    s.status.profileCount = 1001;
    const QVector<Finding> many = diagnose(s);
    // Only the limit finding appears: the list of 4 records is shorter than 1001, so
    // profile-list-longer does not fire.
    QCOMPARE(keys(many), QStringList({"profile-count-past-limit"}));
    QCOMPARE(many[0].explanation,
             QString("It reports 1001 profiles; this tool reads no more than 1000."));
}

// A wheel base the tool never reached has reported no firmware version, no
// profiles, nothing: its defaults are not findings. One that went away keeps
// what it reported last.
void DiagnosisTest::onlyTheConnectionBeforeTheFirstAnswer()
{
    DiagnosisSnapshot never;
    never.connected = false;
    // Nothing was ever received, so the zero defaults and the open-failed mode raise no finding
    // beyond not-connected.
    never.statusReceived = false;
    never.status.operatingMode = kOpenFailedMode;
    never.includedFirmware = {0, 9, 2};
    QCOMPARE(keys(diagnose(never)), QStringList({"not-connected"}));

    DiagnosisSnapshot lost = healthy();
    lost.connected = false;
    // A base lost after it answered keeps its last status: the E-stop flag is still reported,
    // while the open-failed mode is not.
    lost.status.operatingMode = kOpenFailedMode;
    lost.status.statusFlags = kStatusEstopPressed;
    QCOMPARE(keys(diagnose(lost)), QStringList({"not-connected", "estop-pressed"}));
}

void DiagnosisTest::eventLogFindingsCountAndOrder()
{
    DiagnosisSnapshot s = healthy();
    // Wrapped round the end of the ring; lines count oldest first.
    s.eventLog = ringOf({100, 163, 158, 163, 155, 164}, 2);
    const QVector<Finding> found = diagnose(s);
    QCOMPARE(keys(found),
             QStringList({"log-drive-connection", "log-flash-write", "log-fault-waits"}));

    QCOMPARE(found[0].title, QString("Lost drive connections in the event log (twice)"));
    QCOMPARE(found[0].logLine, 4);
    QVERIFY2(found[0].explanation.contains(
                 "The most recent entry, \"State: Drive connection error\", is line 4 of 6."),
             qPrintable(found[0].explanation));
    QCOMPARE(found[1].logLine, 3);
    QVERIFY(found[1].title.endsWith("(once)"));
    QCOMPARE(found[2].severity, Severity::Note);

    // The same kinds in the other order: the most recent first.
    s.eventLog = ringOf({163, 158, 155});
    QCOMPARE(keys(diagnose(s)), QStringList({"log-flash-write", "log-drive-connection"}));
}

void DiagnosisTest::findingsWorstFirst()
{
    DiagnosisSnapshot s = healthy();
    s.status.settingsUnsaved = 1;               // note
    s.status.busErrorCounter = 40;              // warning
    s.status.statusFlags = kStatusEstopPressed; // problem
    s.eventLog = ringOf({171});                 // warning, from the log
    // Mode 6 is set while the E-stop is pressed, so estop-pressed covers it and the list stays at
    // four findings.
    s.status.operatingMode = 6;
    const QVector<Finding> found = diagnose(s);
    QCOMPARE(keys(found), QStringList({"estop-pressed", "bus-errors", "log-drive-connection",
                                       "settings-unsaved"}));
    // Findings are counted by severity, with the plural used only above one.
    QCOMPARE(findingsSummary(found), QString("1 problem, 2 warnings, 1 note"));
    // The bus-error explanation quotes the counter's value, 40.
    QVERIFY(found[1].explanation.contains("reads 40;"));
}

// The window read the reports for a while with USB trouble: the finding says
// what the link did, and the report holds its figures and the last 10 s as
// a recording the Live view opens.
void DiagnosisTest::stallsFoundAndTheLastSecondsReported()
{
    SimulatedDevice sim;
    sim.wheelBase.setUsbTrouble(true);
    QVERIFY(sim.session.reconnect());
    DiagnosisSnapshot snapshot = snapshotFromDeviceLink(sim.link, sim.data, {0, 9, 2});
    QVERIFY(!snapshot.link); // not read for long enough to say
    QVERIFY(supportReportJson(snapshot, diagnose(snapshot), QDateTime::currentDateTime())["usbLink"]
                .isNull());

    // Thirty seconds of input reads, one every 40 ms on the virtual clock (750 in all), with a
    // status request on each whole second.
    for (int ms = 0; ms < 30000; ms += 40) {
        if (ms % 1000 == 0)
            QVERIFY(sim.session.requestStatus());
        QVERIFY(sim.session.readWheelInput());
        sim.clock.advance(40);
    }
    snapshot = snapshotFromDeviceLink(sim.link, sim.data, {0, 9, 2});
    QVERIFY(snapshot.link);
    const QVector<Finding> findings = diagnose(snapshot);
    const auto stalls = std::find_if(findings.begin(), findings.end(),
                                     [](const Finding &f) { return f.key == "usb-stalls"; });
    QVERIFY(stalls != findings.end());
    QVERIFY2(
        QRegularExpression("^The wheel base's reports stalled \\d+ times for more than 10 ms in "
                           "the last minute \\(the longest gap: \\d+ ms\\)")
            .match(stalls->explanation)
            .hasMatch(),
        qPrintable(stalls->explanation));
    QVERIFY(stalls->advice.startsWith("Try another USB port, not through a hub"));

    const QJsonObject report = supportReportJson(snapshot, findings, QDateTime::currentDateTime());
    // The report's stall figure is the snapshot's own count.
    QCOMPARE(report["usbLink"].toObject()["stallsOver10ms"].toInt(), snapshot.link->stalls);
    const QJsonObject recent = report["recentInput"].toObject();
    // Only the last 10 s of input go into the report, as a recording CSV.
    QCOMPARE(recent["seconds"].toInt(), 10);
    Recording recording;
    QString problem;
    QVERIFY2(readRecordingCsv(recent["recordingCsv"].toString().toUtf8(), recording, problem),
             qPrintable(problem));
    const std::vector<TimedInput> &reports = recording.trace.reports;
    // From the first report of the last 10 s, which a gap may push back.
    QVERIFY(reports.back().timeUs > 9500000 && reports.back().timeUs < 10000000);
    QVERIFY(reports.size() > 9000 && reports.size() < 10000); // stalls and losses are missing
}

// The report from a real read of the virtual wheel base: valid JSON, every
// section there, and the raw bytes saying what the decoded values say.
void DiagnosisTest::supportReportFromVirtualWheelBase()
{
    SimulatedDevice sim;
    VirtualWheelBase &wheelBase = sim.wheelBase;
    wheelBase.pressEstop(true);
    wheelBase.firmware.driveFaults = 0x10;
    wheelBase.firmware.busErrorCounter = 7;
    // Axis 6 on pin 13 with max 65000, checked in the decoded analog block below.
    wheelBase.settings.working.analog.axes[6] = {13, 1, 7, 65000};
    ProfileRecord gt3 = wheelBase.settings.working.profiles[2];
    gt3.bumbstoprange = -15;
    // The value 200 sits in a signed byte; the import below reads it back as 200 when taken
    // unsigned.
    gt3.dxdampinggain = int8_t(200);
    setProfileName(gt3, "GT3 (wet), 50/50");
    // Stored as device profile 2, which becomes entry 1 of the profile file once profile 0 is
    // dropped.
    wheelBase.settings.writeProfile(2, gt3);
    QVERIFY(sim.openAndClear());

    DiagnosisSnapshot snapshot;
    QVERIFY(readDeviceSnapshot(sim.link, sim.data, {0, 9, 2}, snapshot));
    QVERIFY(downloadEventLogInto(sim.link, snapshot));
    const QVector<Finding> findings = diagnose(snapshot);
    // Two hours east of UTC: the report says the moment in UTC.
    const QDateTime created(QDate(2024, 5, 18), QTime(16, 30, 5), Qt::OffsetFromUTC, 2 * 3600);
    const QByteArray text = QJsonDocument(supportReportJson(snapshot, findings, created)).toJson();

    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(text, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // 16:30:05 at UTC+2 is written as 14:30:05 UTC, with a Z suffix.
    QCOMPARE(report["created"].toString(), QString("2024-05-18T14:30:05Z"));

    const QJsonObject tool = report["tool"].toObject();
    QCOMPARE(tool["version"].toString(), QString("0.9.2"));
    QCOMPARE(tool["qtVersion"].toString(), QString(qVersion()));
    QCOMPARE(tool["hidapiVersion"].toString(), QString("none (virtual wheel base)"));
    QVERIFY(!tool["operatingSystem"].toString().isEmpty());

    const QJsonObject device = report["device"].toObject();
    QCOMPARE(device["usbId"].toString(), QString("1209:5171"));
    QCOMPARE(device["manufacturer"].toString(), wheelBase.usbStrings.manufacturer);
    QCOMPARE(device["product"].toString(), wheelBase.usbStrings.product);
    QCOMPARE(device["serial"].toString(), wheelBase.usbStrings.serial);

    // Status: the raw bytes are the device's reply, and decode to what the report says.
    const QJsonObject status = report["status"].toObject()["decoded"].toObject();
    const QByteArray statusBytes = fromHex(report["status"].toObject()["raw"]);
    DeviceStatus raw;
    // The raw field must be exactly the size of the struct before it is copied in.
    QCOMPARE(statusBytes.size(), int(sizeof raw));
    std::memcpy(&raw, statusBytes.constData(), sizeof raw);
    const DeviceStatus sent = wheelBase.currentStatus();
    // The raw bytes are the virtual device's current status struct itself.
    QCOMPARE(statusBytes, QByteArray(reinterpret_cast<const char *>(&sent), sizeof sent));
    QCOMPARE(status["operatingMode"].toInt(), raw.operatingMode);
    // The mode reads 6 even though only the E-stop, a drive fault and a bus count were set.
    QCOMPARE(status["operatingMode"].toInt(), 6);
    QCOMPARE(status["estopPressed"].toBool(), true);
    QCOMPARE(status["driveFaults"].toInt(), int(raw.driveFaults));
    QCOMPARE(status["busErrorCounter"].toInt(), 7);
    QCOMPARE(status["profileCount"].toInt(), int(raw.profileCount));
    QCOMPARE(status["statusFlags"].toInt(), int(raw.statusFlags));
    QCOMPARE(status["firmwareVersion"].toString(), QString("0.9.2"));

    // Hardware and analog blocks.
    HardwareSettings hardware;
    const QByteArray hardwareBytes = fromHex(report["hardware"].toObject()["raw"]);
    QCOMPARE(hardwareBytes.size(), int(sizeof hardware));
    std::memcpy(&hardware, hardwareBytes.constData(), sizeof hardware);
    const QJsonObject hardwareDecoded = report["hardware"].toObject()["decoded"].toObject();
    QCOMPARE(hardwareDecoded["encoderCpr"].toInt(), int(hardware.encoderCpr));
    QCOMPARE(uint32_t(hardware.encoderCpr),
             uint32_t(wheelBase.settings.working.hardware.encoderCpr));
    QCOMPARE(hardwareDecoded["torqueConstant"].toInt(), int(hardware.torqueConstant));

    AnalogSettings analog;
    const QByteArray analogBytes = fromHex(report["analog"].toObject()["raw"]);
    QCOMPARE(analogBytes.size(), int(sizeof analog));
    std::memcpy(&analog, analogBytes.constData(), sizeof analog);
    const QJsonArray axes = report["analog"].toObject()["decoded"].toArray();
    QCOMPARE(axes.size(), kAnalogAxisCount);
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        QCOMPARE(axes[axis].toObject()["pin"].toInt(), int(analog.axes[axis].pin));
        QCOMPARE(axes[axis].toObject()["max"].toInt(), int(analog.axes[axis].max));
    }
    QCOMPARE(int(analog.axes[6].max), 65000);

    // Profiles.
    const QJsonArray profiles = report["profiles"].toObject()["records"].toArray();
    // All four device profiles are listed, profile 0 included; the profile file below holds three.
    QCOMPARE(profiles.size(), 4);
    ProfileRecord record;
    const QByteArray profileBytes = fromHex(profiles[2].toObject()["raw"]);
    QCOMPARE(profileBytes.size(), int(sizeof record));
    std::memcpy(&record, profileBytes.constData(), sizeof record);
    // The value -15 survives as a signed number in both the raw record and the decoded field.
    QCOMPARE(int(record.bumbstoprange), -15);
    QCOMPARE(profiles[2].toObject()["decoded"].toObject()["name"].toString(),
             QString("GT3 (wet), 50/50"));
    QCOMPARE(profiles[2].toObject()["decoded"].toObject()["bumbstoprange"].toInt(), -15);

    // The user's profiles as the profile file holds them: they import as they are.
    const QByteArray profileFile = report["profiles"].toObject()["profileFile"].toString().toUtf8();
    QTemporaryDir dir;
    QFile saved(dir.filePath("profiles.ini"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(profileFile);
    saved.close();
    const ProfileFileContents imported = readProfileFile(saved.fileName());
    QCOMPARE(int(imported.profiles.size()), 3); // not the safe profile 0
    QCOMPARE(profileName(imported.profiles[0]), QString("Road car"));
    const ProfileRecord &wet = imported.profiles[1];
    QCOMPARE(profileName(wet), QString("GT3 (wet), 50/50"));
    QCOMPARE(int(wet.bumbstoprange), -15);
    // Cast to uint8_t so the signed byte reads as the 200 it was set to.
    QCOMPARE(int(uint8_t(wet.dxdampinggain)), 200);
    QCOMPARE(int(wet.steeringrange), int(gt3.steeringrange));
    // Writing the imported profiles out again gives the report's text byte for byte.
    QCOMPARE(profileFileText(imported.profiles), profileFile);

    // The event log: the decoded lines follow the raw ring.
    const QJsonObject eventLog = report["eventLog"].toObject();
    const QJsonObject ring = eventLog["ring"].toObject();
    QCOMPARE(ring["codes"].toArray().size(), kEventRingSize);
    const QJsonArray lines = eventLog["lines"].toArray();
    QVERIFY(lines.size() > 8);
    const int head = ring["headIndex"].toInt();
    // The last decoded line is the code at headIndex, the newest entry, so the lines run oldest
    // first.
    QCOMPARE(lines.last().toObject()["code"].toInt(), ring["codes"].toArray()[head].toInt());
    QCOMPARE(lines.first().toObject()["text"].toString(), QString("Quorvane Boot : 0"));

    // The findings as the diagnosis found them.
    QStringList reportedKeys;
    for (const auto &finding : report["findings"].toArray())
        reportedKeys << finding.toObject()["key"].toString();
    // The same keys, in the same order, as diagnose returned.
    QCOMPARE(reportedKeys, keys(findings));
    QVERIFY(reportedKeys.contains("estop-pressed"));
    QVERIFY(reportedKeys.contains("fault-encoder"));
    QVERIFY(reportedKeys.contains("bus-errors"));
    QVERIFY(reportedKeys.contains("log-fault-waits"));
}

void DiagnosisTest::writingTheReport()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QJsonObject report{{"report", "Quorvane support report"}};
    QString error;

    const QString path = dir.filePath("report.json");
    QVERIFY(writeSupportReport(path, report, error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written file parses back to an equal object.
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), report);

    // A folder that is not there, and a folder standing where the file should go.
    for (const QString &bad : {dir.filePath("missing/report.json"), dir.path()}) {
        error.clear();
        QVERIFY(!writeSupportReport(bad, report, error));
        // The error begins with the path that failed, followed by a colon and the reason.
        QVERIFY2(error.startsWith("Could not write " + bad + ": "), qPrintable(error));
    }
    // The name embeds the time as year, month, day, then hour, minute, second: 2024-05-18 14:30:05
    // gives 20240518-143005.
    QCOMPARE(supportReportFileName(QDateTime(QDate(2024, 5, 18), QTime(14, 30, 5))),
             QString("quorvane-support-report-20240518-143005.json"));
}

// What a person set in the demo reaches quorvane-cli's next run, which
// starts a fresh model, through the session file; what an earlier run of
// quorvane-cli left there stays.
void DiagnosisTest::sessionCarriesTheDemosDriveState()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("virtual-wheel-base.session");
    QByteArray settingsOnly; // as earlier versions wrote it
    {
        VirtualClock clock;
        VirtualWheelBase cli(clock);
        cli.settings.activate(2);
        saveSessionIfChanged(cli, path, QByteArray());
        settingsOnly = sessionBytes(cli);
        // The trailing 9 bytes (1 + 4 + 4) are cut and byte 3 is set to '1'. This gives the bytes
        // the shape the settingsOnly comment describes.
        settingsOnly.chop(1 + 4 + 4);
        settingsOnly[3] = '1';
    }
    {
        VirtualClock clock;
        VirtualWheelBase demo(clock);
        demo.setOperatingMode(4);
        demo.pressEstop(true);
        demo.firmware.driveFaults = 0x10;
        // The demo's drive state goes into the file that the earlier run's settings were saved to.
        keepDriveState(demo, path);
        // The next demo starts as this one was left.
        VirtualWheelBase nextDemo(clock);
        resumeDriveState(nextDemo, path);
        QVERIFY(nextDemo.firmware.estopPressed);
        QCOMPARE(nextDemo.firmware.driveFaults, 0x10u);
        QCOMPARE(nextDemo.firmware.operatingMode, 4);
        QCOMPARE(int(nextDemo.settings.activeProfile), 1); // its settings are its own
    }

    SimulatedDevice sim;
    // The earlier run's settings (active profile 2) and the demo's drive state both come back.
    resumeSession(sim.wheelBase, path);
    QVERIFY(sim.openAndClear());
    DiagnosisSnapshot snapshot;
    QVERIFY(readDeviceSnapshot(sim.link, sim.data, {0, 9, 2}, snapshot));
    // mode-4 is not listed while the E-stop and the fault are reported.
    QCOMPARE(keys(diagnose(snapshot)), QStringList({"estop-pressed", "fault-encoder"}));
    QCOMPARE(int(snapshot.status.activeProfile), 2);
    sim.wheelBase.pressEstop(false);
    sim.wheelBase.firmware.driveFaults = 0;
    QVERIFY(readDeviceSnapshot(sim.link, sim.data, {0, 9, 2}, snapshot));
    // Once the E-stop and the fault are cleared, mode 4 remains, so the mode survived the session
    // on its own.
    QCOMPARE(keys(diagnose(snapshot)), QStringList({"mode-4"}));

    // A file of an earlier version still brings the settings back.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(settingsOnly);
    old.close();
    VirtualClock clock;
    VirtualWheelBase next(clock);
    resumeSession(next, path);
    // From the settings-only file the active profile comes back, while the drive state stays at
    // its defaults: E-stop released and the operational mode.
    QCOMPARE(int(next.settings.activeProfile), 2);
    QVERIFY(!next.firmware.estopPressed);
    QCOMPARE(next.firmware.operatingMode, kOperationalMode);
}

QTEST_GUILESS_MAIN(DiagnosisTest)
#include "tst_diagnosis.moc"

// The diagnosis rules: one table, one row per rule. A row is the texts a
// person reads and the condition that decides whether they apply. A condition
// returns one match per finding it raises, with the values its texts take
// (%1, %2, ...); no match, no finding.

#include "findings.h"

#include "devicedata.h"
#include "settingtexts.h"
#include "statustexts.h"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace {
// The values one finding fills into its rule's %1, %2, ... texts, and the event-log line it points
// at.
struct Match
{
    QStringList values;
    // 1-based as the event log window counts, or 0 when the finding does not come from the log;
    // diagnose sorts log findings by it.
    int logLine = 0;
};
using Matches = QVector<Match>;
using Condition = Matches (*)(const DiagnosisSnapshot &);

// One diagnosis rule. Its three texts are UTF-8 literals that filled completes with each match's
// values, while key, severity and command pass to every finding unchanged.
struct Rule
{
    // Copied into each finding as it stands, e.g. "fault-encoder".
    const char *key;
    Severity severity;
    // A placeholder in title, explanation or advice that its match gives no value for comes out
    // empty.
    const char *title;
    const char *explanation;
    const char *advice;
    // Called by diagnose for every snapshot; an empty Matches raises no finding.
    Condition when;
    // The quorvane-cli command that does what the advice asks of a window
    // button, where there is one.
    const char *command = nullptr;
};

// The usual result of a condition that raises at most one finding: a single match not tied to a
// log line.
Matches once(const QStringList &values = {})
{
    return {Match{values, 0}};
}

// Dotted text of a version, e.g. {0, 9, 2} gives "0.9.2"; used for both sides of the firmware
// rules.
QString versionText(const FirmwareVersion &version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.build);
}

// Gathers the status reply's three single-byte firmware fields so they compare with == and the
// version helpers.
FirmwareVersion deviceFirmware(const DeviceStatus &status)
{
    return {status.fwMajor, status.fwMinor, status.fwBuild};
}

// --- connection -------------------------------------------------------------

Matches notConnected(const DiagnosisSnapshot &s)
{
    // Raised only when disconnected and not flagged as not answering, so it and the not-answering
    // rule never fire together.
    return s.connected || s.notAnswering ? Matches() : once();
}

Matches notAnswering(const DiagnosisSnapshot &s)
{
    return !s.connected && s.notAnswering ? once() : Matches();
}

// Now and then one is the computer's doing; several a minute are the link's.
constexpr int kStallsWorthSaying = 3;

// Needs the link figures, which snapshotFromDeviceLink fills in only after 10 s of reports. Fewer
// than three stalls are not mentioned.
Matches usbStalls(const DiagnosisSnapshot &s)
{
    if (!s.link || s.link->stalls < kStallsWorthSaying)
        return {};
    // %2 is the longest gap in whole milliseconds, truncated: 15,800 us gives "15".
    return once({QString::number(s.link->stalls), QString::number(s.link->longestGapUs / 1000)});
}

// --- operating mode, E-stop and drive faults ---------------------------------

bool estopPressed(const DeviceStatus &status)
{
    // The E-stop comes from its own status flag bit, whatever the operating mode.
    return (status.statusFlags & kStatusEstopPressed) != 0;
}

Matches estop(const DiagnosisSnapshot &s)
{
    return estopPressed(s.status) ? once() : Matches();
}

// %1 the mode's text as the window shows it, %2 the mode number.
Matches modeMatch(const DeviceStatus &status)
{
    // Shared by modeIs and the mode-6 rule, so both fill MODE_TEXT alike.
    const ModeText mode = operatingModeText(status.operatingMode, status.driveFwUpdateProgress);
    return once({mode.line.text, QString::number(status.operatingMode)});
}

// Instantiated once per mode row, e.g. modeIs<9> for "mode-9". A mode with no row of its own, such
// as 11 (operational), raises nothing through it.
template <int Mode> Matches modeIs(const DiagnosisSnapshot &s)
{
    return s.status.operatingMode == Mode ? modeMatch(s.status) : Matches();
}

// With the E-stop pressed its own finding says what to do.
Matches waitingForFaultsWithoutEstop(const DiagnosisSnapshot &s)
{
    // This is why mode 6 has no modeIs row: it fires only while the E-stop flag is clear.
    return s.status.operatingMode == kEstopWaitMode && !estopPressed(s.status) ? modeMatch(s.status)
                                                                               : Matches();
}

// Catches a mode that operatingModeText either cannot describe or describes only with the generic
// unknown text.
Matches unknownMode(const DiagnosisSnapshot &s)
{
    const int32_t mode = s.status.operatingMode;
    // The tool writes mode 20 itself when it cannot open the device.
    if (!s.connected && mode == kOpenFailedMode)
        return {};
    const ModeText text = operatingModeText(mode, s.status.driveFwUpdateProgress);
    // Either counts as unknown: no text at all, or the text equal to kUnknownModeText.
    const bool unknown = !text.hasText || text.line.text == QLatin1String(kUnknownModeText);
    // %1 stays empty because the mode-unknown row reads only %2: a reported mode m gives
    // "operating mode m".
    return unknown ? once({QString(), QString::number(mode)}) : Matches();
}

// Both supply bits set together is read as the FOV threshold case, not as two separate faults.
constexpr uint32_t kUndervoltage = 0x40;
constexpr uint32_t kOvervoltage = 0x80;
// Bits 1 to 15, each with its own row below; a fault word with none of them set is left to
// unnamedDriveFault.
constexpr uint32_t kNamedFaultBits = 0xFFFE;

// The faults the window shows: all of them while the drive reports faults,
// and the supply faults while the wheel base waits for the drive.
uint32_t shownDriveFaults(const DeviceStatus &status)
{
    // Example: drive-fault flag clear, mode 7, faults 0x42. This gives 0x40, so only the
    // undervoltage row fires and the 0x02 tracking bit is ignored.
    if (status.statusFlags & kStatusDriveFault)
        return status.driveFaults;
    if (status.operatingMode == kWaitingForDriveMode)
        return status.driveFaults & (kUndervoltage | kOvervoltage);
    return 0;
}

// One instantiation per named bit. It tests the shown faults, so a bit that shownDriveFaults masks
// out raises nothing.
template <uint32_t Bit> Matches driveFault(const DiagnosisSnapshot &s)
{
    return shownDriveFaults(s.status) & Bit ? once() : Matches();
}

bool bothSupplyFaults(uint32_t faults)
{
    return (faults & kUndervoltage) && (faults & kOvervoltage);
}

// Both supply bits together mean something else; see the FOV rule.
template <uint32_t Bit> Matches supplyFault(const DiagnosisSnapshot &s)
{
    // Example: shown faults 0xC0 hold both supply bits, so neither supply row fires and only
    // fault-overvoltage-threshold does.
    const uint32_t faults = shownDriveFaults(s.status);
    return (faults & Bit) && !bothSupplyFaults(faults) ? once() : Matches();
}

Matches overvoltageThresholdTooLow(const DiagnosisSnapshot &s)
{
    return bothSupplyFaults(shownDriveFaults(s.status)) ? once() : Matches();
}

// Reads the raw fault word, but only when the drive-fault flag is set, where it equals what
// shownDriveFaults returns.
Matches unnamedDriveFault(const DiagnosisSnapshot &s)
{
    const bool reported = s.status.statusFlags & kStatusDriveFault;
    if (!reported || (s.status.driveFaults & kNamedFaultBits))
        return {};
    // The whole word as eight lowercase hex digits, e.g. 0x10000 gives "0x00010000".
    return once({QStringLiteral("0x%1").arg(s.status.driveFaults, 8, 16, QLatin1Char('0'))});
}

// Values 0 and 1 raise nothing; from 2 up the count is named.
Matches busErrors(const DiagnosisSnapshot &s)
{
    // The counter stays at 1 while the bus is healthy.
    return s.status.busErrorCounter > 1 ? once({QString::number(s.status.busErrorCounter)})
                                        : Matches();
}

// --- settings and firmware ----------------------------------------------------

Matches unsavedSettings(const DiagnosisSnapshot &s)
{
    // Only the exact byte 1 counts as unsaved.
    return s.status.settingsUnsaved == 1 ? once() : Matches();
}

Matches firmwareOlderThanIncluded(const DiagnosisSnapshot &s)
{
    const FirmwareVersion device = deviceFirmware(s.status);
    // 0.0.0 stands for no shipped VERSION file (see shippedFirmwareVersion), so no comparison is
    // made then; otherwise isOlder decides.
    if (s.includedFirmware == FirmwareVersion() || !isOlder(device, s.includedFirmware))
        return {};
    return once({versionText(device), versionText(s.includedFirmware)});
}

// %1 is the device's version and %2 the tool's own.
Matches firmwareTooNew(const DiagnosisSnapshot &s)
{
    const FirmwareVersion device = deviceFirmware(s.status);
    if (!isTooNewForTool(device, s.toolVersion))
        return {};
    return once({versionText(device), versionText(s.toolVersion)});
}

// Only an exact 0 raises this note.
Matches driveFirmwareUnknown(const DiagnosisSnapshot &s)
{
    return s.status.driveFwVersion == 0 ? once() : Matches();
}

// --- analog axes ----------------------------------------------------------------

QString joinedNames(const QStringList &names)
{
    // Fewer than two names give the first name or an empty string. More are joined with commas and
    // " and " before the last, e.g. A, B, C gives "A, B and C".
    if (names.size() < 2)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + names.last();
}

// Groups axes by the input they read, skipping pin 0 (not configured). std::map keeps pins
// ascending, so matches come in pin order and names in axis order.
Matches axesSharingAnInput(const DiagnosisSnapshot &s)
{
    const QStringList axes = analogAxisNames();
    std::map<int, QStringList> byPin;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        if (const int pin = s.analog.axes[axis].pin)
            byPin[pin] << axes[axis];
    }
    Matches matches;
    for (const auto &[pin, names] : byPin) {
        if (names.size() > 1)
            matches.append({{joinedNames(names), itemText(analogPinItems(), pin)}, 0});
    }
    return matches;
}

Matches axisOnUnknownInput(const DiagnosisSnapshot &s)
{
    const QStringList axes = analogAxisNames();
    Matches matches;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const int pin = s.analog.axes[axis].pin;
        // pin indexes analogPinItems(), as in the sharing rule's itemText call. Any pin at or past
        // the list's size is reported with its raw number.
        if (pin >= analogPinItems().size())
            matches.append({{axes[axis], QString::number(pin)}, 0});
    }
    return matches;
}

// Only routed axes: the calibration of an unused one does not matter.
Matches axisMinimumNotBelowMaximum(const DiagnosisSnapshot &s)
{
    const QStringList axes = analogAxisNames();
    Matches matches;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const AnalogAxisEntry &entry = s.analog.axes[axis];
        // An equal pair counts too: min 1000 with max 1000 is reported.
        if (entry.pin != 0 && entry.min >= entry.max)
            matches.append(
                {{axes[axis], QString::number(entry.min), QString::number(entry.max)}, 0});
    }
    return matches;
}

// --- profiles -------------------------------------------------------------------

// %1 the index, %2 the count, %3 the last index. With no profile at all
// there is no range to name; the no-profiles rule says so instead.
Matches profileIndexPastList(int index, int count)
{
    // Example: index 5 with a count of 3 gives "5", "3", "2", read as "holds only 3 profiles (0 to
    // 2)".
    if (index < count || count == 0)
        return {};
    return once({QString::number(index), QString::number(count), QString::number(count - 1)});
}

// Bounded by the reported count, not by the profiles read, so it works even when
// readDeviceSnapshot left the profiles out.
Matches defaultProfilePastList(const DiagnosisSnapshot &s)
{
    return profileIndexPastList(s.status.defaultProfile, s.status.profileCount);
}

Matches activeProfilePastList(const DiagnosisSnapshot &s)
{
    return profileIndexPastList(s.status.activeProfile, s.status.profileCount);
}

Matches noProfiles(const DiagnosisSnapshot &s)
{
    return s.status.profileCount == 0 ? once() : Matches();
}

// Uses the same limit past which readDeviceSnapshot skips reading profiles.
Matches profileCountPastLimit(const DiagnosisSnapshot &s)
{
    if (s.status.profileCount <= kMaxProfileCount)
        return {};
    return once({QString::number(s.status.profileCount), QString::number(kMaxProfileCount)});
}

Matches moreProfilesThanReported(const DiagnosisSnapshot &s)
{
    // Compares the profiles held in the snapshot with the count the status now reports; holding
    // fewer raises nothing.
    const int held = int(s.profiles.size());
    if (held <= s.status.profileCount)
        return {};
    return once({QString::number(held), QString::number(s.status.profileCount)});
}

// --- the event log --------------------------------------------------------------

QString timesText(int count)
{
    // Word form for %1 of the log rules: 1 gives "once", 2 "twice", 3 "3 times".
    if (count == 1)
        return QStringLiteral("once");
    if (count == 2)
        return QStringLiteral("twice");
    return QStringLiteral("%1 times").arg(count);
}

// %1 how often, %2 the line of the most recent one, %3 the lines in the
// log, %4 the most recent one's text. Lines count as the event log window
// shows them: oldest first, empty entries left out.
template <int MinCount, uint16_t... Codes> Matches logged(const DiagnosisSnapshot &s)
{
    // Without a downloaded event log every log rule raises nothing.
    if (!s.eventLog)
        return {};
    const QVector<EventEntry> entries = eventsOldestFirst(*s.eventLog);
    // Any of the template's codes counts toward one combined total.
    const std::initializer_list<uint16_t> codes = {Codes...};
    int count = 0;
    int lastLine = 0;
    uint16_t lastCode = 0;
    // The loop does not stop at a match, so lastLine and lastCode end on the newest one.
    for (int line = 1; line <= entries.size(); ++line) {
        const uint16_t code = entries[line - 1].code;
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            continue;
        ++count;
        lastLine = line;
        lastCode = code;
    }
    // MinCount lets a rule ignore a single occurrence: log-restarts needs two starts, every other
    // log rule one.
    if (count < MinCount)
        return {};
    return {Match{{timesText(count), QString::number(lastLine), QString::number(entries.size()),
                   eventText(lastCode)},
                  lastLine}};
}

// Short names used only to keep the kRules rows compact.
constexpr Severity P = Severity::Problem;
constexpr Severity W = Severity::Warning;
constexpr Severity N = Severity::Note;

// Advice that several rules give.
#define POWER_CYCLE "Turn the wheel base off and on again."
// Macros, not constants, so they join neighbouring literals at compile time, as in POWER_CYCLE "
// If it comes back, " SUPPORT. All are undefined right after the table.
#define SUPPORT "contact support and send them a support report."
#define DRIVE_CABLE "the cable between controller and drive"
#define MOTOR_WIZARD                                                                               \
    "the motor configuration wizard (\"Configure motor, encoder and center point\" on the "        \
    "\"Hardware setup\" tab)"
// Mode rows start their explanation with this; its %1 and %2 are the two values modeMatch returns.
#define MODE_TEXT "It reports \"%1\" (operating mode %2)"

// Row order matters: after diagnose's stable sort, findings of equal severity that do not come
// from the log keep this order.
const Rule kRules[] = {
    {"not-connected", P, "The wheel base is not connected",
     "The tool has no connection to the wheel base. Anything else listed here is what the wheel "
     "base reported before the connection was lost.",
     "Check that the wheel base is switched on and its USB cable is plugged in. The tool "
     "reconnects by itself.",
     notConnected},

    {"not-answering", P, "The wheel base is connected but not answering",
     "The wheel base is on USB and opens, but it does not answer the tool's requests: its "
     "firmware may have stopped, or a USB hub may not give it enough power. Anything else listed "
     "here is what it reported before it stopped answering.",
     POWER_CYCLE " Plug it straight into the computer rather than through a hub. If this keeps "
                 "happening, " SUPPORT,
     notAnswering, "quorvane-cli report FILE"},

    {"estop-pressed", P, "The E-stop is pressed",
     "The wheel base reports its E-stop as pressed and waits for it to be released before it "
     "goes on.",
     "Take your hands off the wheel and release the E-stop. The wheel may move as soon as force "
     "comes back.",
     estop},

    // Operating modes; "Operational" (11) is the healthy one.
    {"mode-0", N, "The wheel base is starting up", MODE_TEXT ".",
     "Wait a few seconds. If it stays like this, " POWER_CYCLE, modeIs<0>},
    {"mode-2", N, "The wheel base is starting the drive",
     MODE_TEXT ": the controller is trying to start the servo drive.",
     "Wait a few seconds. If it stays like this, check that the drive has power and "
     "that " DRIVE_CABLE " is plugged in, then turn the wheel base off and on again.",
     modeIs<2>},
    {"mode-3", N, "The drive has started", MODE_TEXT ".",
     "Wait a few seconds for the wheel base to become operational.", modeIs<3>},
    {"mode-4", W, "Turn the wheel to find the index point",
     MODE_TEXT ": it waits for the wheel to be turned so that it can find the encoder's index "
               "point.",
     "Turn the wheel slowly by hand until the operating mode changes.", modeIs<4>},
    {"mode-5", P, "The controller cannot reach the drive",
     MODE_TEXT ": the controller cannot reach the servo drive and keeps trying.",
     "Check that the drive has power and that " DRIVE_CABLE
     " is firmly plugged in at both ends. Then turn the wheel base off and on again.",
     modeIs<5>},
    {"mode-6", P, "The wheel base waits for faults to clear",
     MODE_TEXT ", but it does not report the E-stop as pressed.",
     "Make sure the E-stop is released and look at the drive faults listed here. If none is "
     "listed, " POWER_CYCLE,
     waitingForFaultsWithoutEstop},
    {"mode-7", N, "The wheel base waits for the drive", MODE_TEXT ".",
     "Wait a few seconds. If it stays like this, look at the supply faults listed here and check "
     "the drive's power supply.",
     modeIs<7>},
    {"mode-8", W, "The drive's firmware is being updated", MODE_TEXT ".",
     "Do not switch off or unplug the wheel base until the update has finished.", modeIs<8>},
    {"mode-9", P, "The motor is not set up yet",
     MODE_TEXT ": motor, encoder and wheel centre have not been set up, so the wheel base cannot "
               "drive the wheel.",
     "Run " MOTOR_WIZARD ".", modeIs<9>},
    {"mode-10", N, "The wheel base is getting ready", MODE_TEXT ".", "Wait a few seconds.",
     modeIs<10>},
    {"mode-12", N, "Settings are being saved", MODE_TEXT ".",
     "Wait until it has finished before you switch the wheel base off.", modeIs<12>},
    {"mode-13", W, "All settings are being reset",
     MODE_TEXT ": every setting goes back to its default.",
     "Wait until it has finished. Then check your profiles and settings, and import your profiles "
     "from a file if you exported them before.",
     modeIs<13>},
    {"mode-14", P, "The wheel base's flash memory has a fault",
     MODE_TEXT ": the permanent memory that keeps its settings has a fault, so settings may not "
               "be saved or loaded.",
     POWER_CYCLE " If the fault stays, " SUPPORT, modeIs<14>},
    {"mode-16", W, "Drive configuration mode is on: games will not work",
     MODE_TEXT ": the drive's USB link is handed to the drive's own configuration tool.",
     "When you have finished with that tool, press \"Disable Kelva USB configuration\" in the "
     "configuration tool's window.",
     modeIs<16>},
    {"mode-18", N, "The drive configuration is being applied", MODE_TEXT ".",
     "Wait until it has finished, and do not switch the wheel base off meanwhile.", modeIs<18>},
    {"mode-19", P, "Applying the drive configuration failed", MODE_TEXT ".",
     "Run " MOTOR_WIZARD " again and choose the drive configuration file again. If it fails "
     "again, " SUPPORT,
     modeIs<19>},
    {"mode-21", P, "Updating the drive's firmware failed", MODE_TEXT ".",
     "Turn the wheel base off and on again, as the message says. If the error comes back, " SUPPORT,
     modeIs<21>},
    {"mode-23", W, "The wheel base waits for the motor configuration wizard",
     MODE_TEXT ": it paused after starting the drive.",
     "Finish the motor configuration wizard if it is open. Otherwise run " MOTOR_WIZARD
     " again, or turn the wheel base off and on again.",
     modeIs<23>},
    {"mode-unknown", W, "The wheel base is in a state this tool does not know",
     "It reports operating mode %2, for which this version of the tool has no description.",
     POWER_CYCLE " If it stays like this, check the firmware findings here and " SUPPORT,
     unknownMode},

    // Drive faults, as the drive reports them.
    {"fault-overvoltage-threshold", P, "The drive's overvoltage threshold is set too low",
     "The drive reports undervoltage and overvoltage together, which means its overvoltage "
     "threshold (FOV) is set too low: \"Overvoltage threshold [FOV] must be > 102% of HV BUS "
     "voltage\".",
     "Apply the drive configuration file from the maker again with " MOTOR_WIZARD
     ", or raise the threshold above 102% of the supply voltage with the drive's own "
     "configuration tool.",
     overvoltageThresholdTooLow},
    {"fault-undervoltage", P, "The drive's supply voltage is too low",
     "The drive reports \"Undervoltage!\".",
     "Check that the power supply is switched on and that its cables are firmly plugged in. "
     "Then turn the wheel base off and on again.",
     supplyFault<kUndervoltage>},
    {"fault-overvoltage", P, "The drive's supply voltage is too high",
     "The drive reports \"Overvoltage!\".",
     "Check that the power supply is the one meant for the wheel base. " POWER_CYCLE
     " If it comes back, " SUPPORT,
     supplyFault<kOvervoltage>},
    {"fault-tracking", P, "The motor did not follow the drive",
     "The drive reports \"Tracking Error!\": the motor did not follow what the drive asked of it "
     "closely enough.",
     "Make sure nothing blocks the wheel, then turn the wheel base off and on again. If it comes "
     "back, run " MOTOR_WIZARD " again.",
     driveFault<0x0002>},
    {"fault-over-current", P, "The drive measured too much motor current",
     "The drive reports \"Over Current!\".",
     POWER_CYCLE " If it comes back, switch the wheel base off, check the motor cables for "
                 "damage, and " SUPPORT,
     driveFault<0x0004>},
    {"fault-communication", P, "The drive reports a communication fault",
     "The drive reports \"Communication Fault!\".",
     "Check " DRIVE_CABLE ", then turn the wheel base off and on again.", driveFault<0x0008>},
    {"fault-encoder", P, "The drive cannot read the motor's position",
     "The drive reports \"Encoder Fault!\": a fault of the encoder, the sensor that tells the "
     "drive where the motor is.",
     "Switch the wheel base off, check that the encoder cable is firmly plugged in, and switch it "
     "on again. If the fault comes back, run " MOTOR_WIZARD
     " again; if that does not help, " SUPPORT,
     driveFault<0x0010>},
    {"fault-over-temperature", P, "The drive or the motor is too hot",
     "The drive reports \"Over Temperature!\".",
     "Let the motor and drive cool down with the wheel base switched off. Make sure air "
     "can flow around them, and lower the overall strength if it happens again in long sessions.",
     driveFault<0x0020>},
    {"fault-program", P, "The drive reports a program fault",
     "The drive reports \"Program Fault!\".", POWER_CYCLE " If it comes back, " SUPPORT,
     driveFault<0x0100>},
    {"fault-hardware", P, "The drive reports a hardware fault",
     "The drive reports \"Hardware Fault!\".", POWER_CYCLE " If it comes back, " SUPPORT,
     driveFault<0x0200>},
    {"fault-overvelocity", P, "The motor turned too fast", "The drive reports \"Overvelocity!\".",
     "Do not let the wheel spin freely. " POWER_CYCLE, driveFault<0x0400>},
    {"fault-initialization", P, "The drive could not start",
     "The drive reports \"Initialization Fault!\".",
     POWER_CYCLE " If it comes back, run " MOTOR_WIZARD " again.", driveFault<0x0800>},
    {"fault-motion", P, "The drive reports a motion fault", "The drive reports \"Motion Fault!\".",
     "Make sure nothing blocks the wheel, then turn the wheel base off and on again. If it comes "
     "back, " SUPPORT,
     driveFault<0x1000>},
    {"fault-motion-range", P, "The motor moved outside its allowed range",
     "The drive reports \"Motion Range Fault!\".",
     "Make sure nothing blocks the wheel, then turn the wheel base off and on again. If it comes "
     "back, " SUPPORT,
     driveFault<0x2000>},
    {"fault-power-stage-off", P, "The drive switched its power stage off",
     "The drive reports \"Power Stage Forced Off!\": it gives the motor no power.",
     "Check the E-stop and the other faults listed here, then turn the wheel base off and on "
     "again.",
     driveFault<0x4000>},
    {"fault-host-communication", P, "The drive has trouble talking to the controller",
     "The drive reports \"Error with Host Communication!\".",
     "Check " DRIVE_CABLE ", then turn the wheel base off and on again.", driveFault<0x8000>},
    {"fault-unnamed", W, "The drive reports a fault without naming it",
     "The wheel base says the drive has faults, but none of the fault bits this tool knows is "
     "set (fault word %1).",
     POWER_CYCLE " If it stays, " SUPPORT, unnamedDriveFault},

    {"bus-errors", W, "Communication trouble between controller and drive",
     "The error counter of the bus between controller and drive reads %1; it stays at 1 while "
     "all is well.",
     "Check " DRIVE_CABLE ": firmly plugged in at both ends, undamaged, and away from the "
     "motor's power cables.",
     busErrors},

    {"usb-stalls", W, "The wheel base's reports stall on the way over USB",
     "The wheel base's reports stalled %1 times for more than 10 ms in the last minute (the "
     "longest gap: %2 ms): for that long the tool and games do not see the wheel and the pedals "
     "move.",
     "Try another USB port, not through a hub, and another USB cable if you have one.",
     usbStalls},

    {"settings-unsaved", N, "Settings are not saved yet",
     "The wheel base uses settings that differ from those in its permanent memory; they are lost "
     "when it is switched off.",
     "Press \"Save settings to Quorvane\" to keep them, or \"Reload settings from Quorvane\" to "
     "go back to the saved ones.",
     unsavedSettings, "quorvane-cli save"},

    {"firmware-older", W, "The wheel base's firmware is older than this tool's",
     "The wheel base runs firmware %1; this tool comes with firmware %2.",
     "Update the wheel base with \"Update firmware\".", firmwareOlderThanIncluded,
     "quorvane-cli update FILE"},
    {"firmware-too-new", P, "The wheel base's firmware is too new for this tool",
     "The wheel base runs firmware %1, newer than this version of the tool (%2) can handle.",
     "Use the configuration tool that was supplied with that firmware.", firmwareTooNew},
    {"drive-firmware-unknown", N, "The drive's firmware version is unknown",
     "The wheel base reports the servo drive's firmware version as 0, which means it does not "
     "know it.",
     "Nothing to do while the wheel base works. If it does not, mention this to support.",
     driveFirmwareUnknown},

    {"analog-shared-input", W, "Axes read the same input",
     "The %1 axes read the same input, \"%2\", so they move together.",
     "Open \"Configure analog axes\" and give each axis its own input, or set the ones you do "
     "not use to \"Not configured\".",
     axesSharingAnInput, "quorvane-cli analog import FILE"},
    {"analog-unknown-input", W, "An axis reads an input this tool does not know",
     "The %1 axis is set to input number %2, which is not in the list of inputs.",
     "Open \"Configure analog axes\" and choose the axis's input again.", axisOnUnknownInput,
     "quorvane-cli analog import FILE"},
    {"analog-min-not-below-max", W, "An axis has its minimum at or above its maximum",
     "The %1 axis has the minimum %2 and the maximum %3; it only covers its range when the "
     "minimum is below the maximum.",
     "Open \"Configure analog axes\" and set the axis's minimum and maximum again, or press its "
     "\"Reset\" button.",
     axisMinimumNotBelowMaximum, "quorvane-cli analog import FILE"},

    {"profile-default-missing", W, "The default profile does not exist",
     "The wheel base starts with profile %1, but holds only %2 profiles (0 to %3).",
     "On the \"Profiles\" tab choose the profile to start with, press \"Set as default\" and "
     "save the settings.",
     defaultProfilePastList, "quorvane-cli default N, then quorvane-cli save"},
    {"profile-active-missing", W, "The active profile does not exist",
     "The wheel base uses profile %1, but holds only %2 profiles (0 to %3).",
     "Choose a profile on the \"Profiles\" tab.", activeProfilePastList, "quorvane-cli select N"},
    {"profile-none", P, "The wheel base reports no profiles",
     "It reports a profile count of 0, so not even the safe profile 0 is there to drive the "
     "wheel with.",
     POWER_CYCLE " If it stays like this, " SUPPORT, noProfiles},
    {"profile-count-past-limit", P, "The wheel base reports more profiles than this tool handles",
     "It reports %1 profiles; this tool reads no more than %2.",
     POWER_CYCLE " If it stays like this, " SUPPORT, profileCountPastLimit},
    {"profile-list-longer", W, "The tool holds more profiles than the wheel base reports",
     "The tool has read %1 profiles, but the wheel base now reports %2.",
     "Press \"Restart everything from scratch\" so that the tool reads the profiles again.",
     moreProfilesThanReported},

    // What the event log recorded; only when it was downloaded.
    {"log-drive-connection", W, "Lost drive connections in the event log (%1)",
     "The controller lost its connection to the drive %1. The most recent entry, \"%4\", is line "
     "%2 of %3.",
     "If it happens again, check " DRIVE_CABLE " and the drive's power supply.",
     logged<1, 163, 171>},
    {"log-drive-start", W, "Drive start-up errors in the event log (%1)",
     "Starting the drive failed %1. The most recent entry, \"%4\", is line %2 of %3.",
     "If it happens at every start, check the drive's power and " DRIVE_CABLE ", and " SUPPORT,
     logged<1, 41, 42>},
    {"log-bus", W, "Bus errors between controller and drive in the event log (%1)",
     "Setting up the bus between controller and drive failed %1. The most recent entry, \"%4\", "
     "is line %2 of %3.",
     "Check " DRIVE_CABLE ".", logged<1, 10, 20, 30, 32, 162>},
    {"log-drive-firmware", W, "Drive firmware update errors in the event log (%1)",
     "Updating the drive's firmware failed %1. The most recent entry, \"%4\", is line %2 of %3.",
     "Nothing to do if the drive works now. Otherwise turn the wheel base off and on again, and "
     "if that does not help, " SUPPORT,
     logged<1, 51, 166>},
    {"log-drive-configuration", W, "Drive configuration errors in the event log (%1)",
     "Applying a drive configuration failed %1. The most recent entry, \"%4\", is line %2 of %3.",
     "Run " MOTOR_WIZARD " again with the drive configuration file from the maker.",
     logged<1, 72, 217>},
    {"log-flash-write", W, "Flash memory write errors in the event log (%1)",
     "Saving settings into the wheel base's permanent memory failed %1. The most recent entry, "
     "\"%4\", is line %2 of %3.",
     "Save your settings again and check that they are still there after switching the wheel "
     "base off and on. If saving keeps failing, " SUPPORT,
     logged<1, 115, 158>},
    {"log-unknown-state", W, "Unknown states in the event log (%1)",
     "The firmware recorded an unknown or erroneous state %1. The most recent entry, \"%4\", is "
     "line %2 of %3.",
     POWER_CYCLE " If it comes back, " SUPPORT, logged<1, 170>},
    {"log-stored-settings", N, "Stored settings could not be used (%1)",
     "At start the wheel base found no usable settings in its permanent memory %1. The most "
     "recent entry, \"%4\", is line %2 of %3.",
     "If your profiles are missing, import them from a profile file you exported, then save the "
     "settings.",
     logged<1, 102, 110, 111, 112, 113, 114>},
    {"log-settings-cleared", N, "All settings were cleared (%1)",
     "The event log records that all settings were cleared %1. The most recent entry, \"%4\", is "
     "line %2 of %3.",
     "If that was not you, check your profiles and settings.", logged<1, 157, 218>},
    {"log-fault-waits", N, "The wheel base waited for faults to clear (%1)",
     "It waited for faults to clear %1, for example because the E-stop was pressed or the drive "
     "reported a fault. The most recent entry, \"%4\", is line %2 of %3.",
     "Nothing to do if you pressed the E-stop then. Otherwise look for drive faults in the log "
     "and check the drive's power supply.",
     logged<1, 61, 164>},
    {"log-restarts", N, "The wheel base started several times (%1)",
     "The event log records %1 starts of the wheel base; the most recent, \"%4\", is line %2 of "
     "%3. If you did not switch it off and on in between, it restarted by itself, which can "
     "point to a power supply or cable problem.",
     "If it keeps restarting by itself, check the power supply and the USB cable, and " SUPPORT,
     logged<2, 100>},
};

#undef POWER_CYCLE
#undef SUPPORT
#undef DRIVE_CABLE
#undef MOTOR_WIZARD
#undef MODE_TEXT

// %1..%9 replaced in one pass, so a value that holds "%2" stays as it is.
QString filled(const char *text, const QStringList &values)
{
    // Example: "It reports \"%1\" (operating mode %2)" with {"X", "12"} gives "It reports \"X\"
    // (operating mode 12)". A %3 with only two values becomes empty through QStringList::value.
    const QString source = QString::fromUtf8(text);
    QString result;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // Only %1 to %9 are placeholders. "%0", a "%" before a non-digit and a trailing "%" are
        // copied as they are.
        if (c == QLatin1Char('%') && i + 1 < source.size() && source[i + 1].isDigit() &&
            source[i + 1] != QLatin1Char('0')) {
            result += values.value(source[i + 1].digitValue() - 1);
            // Steps over the digit so it is not copied after the value.
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}
} // namespace

// Runs every rule over the snapshot, turns each match into a Finding with all three texts filled,
// then sorts the list.
QVector<Finding> diagnose(const DiagnosisSnapshot &snapshot)
{
    QVector<Finding> findings;
    for (const Rule &rule : kRules) {
        // Until the wheel base has answered once its status holds defaults,
        // not what it reported: firmware 0.0.0, no profiles, ...
        if (!snapshot.statusReceived && rule.when != notConnected && rule.when != notAnswering)
            continue;
        // Each match gives its own finding, so the analog rules can raise several in one snapshot.
        for (const Match &match : rule.when(snapshot))
            findings.append(
                {QLatin1String(rule.key), rule.severity, filled(rule.title, match.values),
                 filled(rule.explanation, match.values), filled(rule.advice, match.values),
                 match.logLine, QString::fromUtf8(rule.command)});
    }
    // Sorts by the Severity enum's order first, then puts findings not from the log before log
    // ones, then log ones newest line first. stable_sort keeps table and match order among equals.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        if (a.severity != b.severity)
            return a.severity < b.severity;
        const bool aFromLog = a.logLine > 0, bFromLog = b.logLine > 0;
        if (aFromLog != bFromLog)
            return !aFromLog;
        return a.logLine > b.logLine;
    });
    return findings;
}

// Note, and any value the switch does not return for, ends at "note".
QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Problem:
        return QStringLiteral("problem");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        break;
    }
    return QStringLiteral("note");
}

// Example: two problems and one note give "2 problems, 1 note". A severity with no findings is
// left out, and an empty list gives the fixed sentence.
QString findingsSummary(const QVector<Finding> &findings)
{
    if (findings.isEmpty())
        return QStringLiteral("Nothing wrong found.");
    QStringList parts;
    // Always Problem, Warning, Note, independent of how diagnose sorted the list.
    for (Severity severity : {Severity::Problem, Severity::Warning, Severity::Note}) {
        const int count =
            int(std::count_if(findings.begin(), findings.end(),
                              [&](const Finding &f) { return f.severity == severity; }));
        if (count > 0)
            parts << QStringLiteral("%1 %2%3")
                         .arg(count)
                         .arg(severityName(severity))
                         .arg(count == 1 ? "" : "s");
    }
    return parts.join(QStringLiteral(", "));
}

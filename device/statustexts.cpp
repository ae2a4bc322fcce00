/*
 * Turns device status values into the wording and label colours that the window and the
 * command-line tool show. operatingModeText maps a mode to a line. estopFaultLine picks the E-stop
 * or fault line by a fixed precedence. motorFaultsLine builds the fault list from kFaultBits in
 * table order, and the effect functions walk kEffectNames by bit number. longestModeLine and
 * longestMotorFaultsLine run the same functions over every input that matters, so the window can
 * reserve room for the widest text.
 */
#include "statustexts.h"

#include <iterator>

const char *const kEmptyEffectMemoryText = "(Effect memory is empty)";
const char *const kUnknownModeText = "Unknown operating mode!";

namespace {
const char *const kFovText = "Overvoltage threshold [FOV] must be > 102% of HV BUS voltage";
const char *const kEstopUnknownText = "E-Stop status unknown.";

// This bit and the next also appear in kFaultBits. Set together, they stand for the FOV advice.
constexpr uint32_t kUndervoltage = 0x40;
constexpr uint32_t kOvervoltage = 0x80;

// One drive fault bit and its text. Each text ends in a blank, so texts appended one after another
// stay apart.
struct FaultBit
{
    uint32_t bit;
    const char *text;
};
// Bit 0x0001 has no entry and never shows. The table order is the order of the texts in the line.
const FaultBit kFaultBits[] = {
    {0x0002, "Tracking Error! "},
    {0x0004, "Over Current! "},
    {0x0008, "Communication Fault! "},
    {0x0010, "Encoder Fault! "},
    {0x0020, "Over Temperature! "},
    {0x0040, "Undervoltage! "},
    {0x0080, "Overvoltage! "},
    {0x0100, "Program Fault! "},
    {0x0200, "Hardware Fault! "},
    {0x0400, "Overvelocity! "},
    {0x0800, "Initialization Fault! "},
    {0x1000, "Motion Fault! "},
    {0x2000, "Motion Range Fault! "},
    {0x4000, "Power Stage Forced Off! "},
    {0x8000, "Error with Host Communication! "},
};

// The index is the bit number in the effect masks. Bits 13 and above have no name and are skipped.
const char *const kEffectNames[] = {
    "Constantforce", "PeriodicSineOffset", "PeriodicSine", "Damping",    "Inertia",    "Friction",
    "Ramp",          "Squarewave",         "Trianglewave", "SawtoothDn", "SawtoothUp", "Spring",
    "Custom",
};

const char *const kVerbosityNames[kVerbosityLevelCount] = {
    "Normal events and state changes",
    "FFB effect creation, deletion and activation",
    "FFB effect value data (warning: fills log very fast)",
};

// Builds a line that has text, decoded from UTF-8.
ModeText line(const char *text, LabelColour colour)
{
    return {true, {QString::fromUtf8(text), colour}};
}

// "Motor Faults: " and the fault texts; the FOV advice replaces what stands
// before it when both supply bits are set.
QString motorFaultsLine(uint32_t driveFaults)
{
    QString text = QStringLiteral("Motor Faults: ");
    for (const FaultBit &fault : kFaultBits) {
        if (driveFaults & fault.bit)
            text += QLatin1String(fault.text);
        // The replacement happens at the overvoltage entry and also drops the "Motor Faults: "
        // prefix, while later faults are still appended. 0x00C4 gives the FOV text alone, and
        // 0x01C0 gives the FOV text followed by "Program Fault! ".
        if (fault.bit == kOvervoltage && (driveFaults & kUndervoltage) &&
            (driveFaults & kOvervoltage))
            text = QLatin1String(kFovText);
    }
    return text;
}
} // namespace

QString labelStyleSheet(LabelColour colour)
{
    switch (colour) {
    case LabelColour::Orange:
        return QStringLiteral("QLabel { color: orange;}");
    case LabelColour::Red:
        return QStringLiteral("QLabel { color: red;}");
    case LabelColour::Green:
        return QStringLiteral("QLabel { color: green;}");
    case LabelColour::GreenPlain:
        // GreenPlain differs from Green only by an empty font declaration.
        return QStringLiteral("QLabel { color: green; font:}");
    case LabelColour::Unchanged:
        break;
    }
    // Unchanged, or any value outside the enum, leaves the switch and gets an empty sheet.
    return QString();
}

ModeText operatingModeText(int32_t mode, uint8_t driveFwUpdateProgress)
{
    switch (mode) {
    case kBootingMode:
        return line("Booting", LabelColour::Orange);
    case kInitialisingDriveMode:
        return line("Trying to initialize drive", LabelColour::Orange);
    case kDriveInitialisedMode:
        return line("Successfully initialized drive.", LabelColour::Unchanged);
    case kFindingIndexMode:
        return line("Turn the wheel to find index point", LabelColour::Orange);
    case kDriveConnectionErrorMode:
        return line("Couldn't connect to Kelva, reconnecting..", LabelColour::Red);
    case kEstopWaitMode:
        return line("Waiting for faults to clear. Release E-stop?", LabelColour::Orange);
    case kWaitingForDriveMode:
        return line("Waiting for drive to get ready", LabelColour::Orange);
    case kDriveFirmwareUpdateMode:
        // This is the only mode line built with a value: progress 42 ends the text in "42%". The
        // byte is not range-checked.
        return {true,
                {QStringLiteral("Autoupdating Kelva Firmware. %1%").arg(driveFwUpdateProgress),
                 LabelColour::Orange}};
    case kNeedsMotorSetupMode:
        return line("Hardware settings not yet configured.", LabelColour::Red);
    case kInitialisingParametersMode:
        return line("Initializing parameters", LabelColour::Orange);
    case kOperationalMode:
        return line("Operational", LabelColour::Green);
    case kSavingToFlashMode:
        return line("Saving settings to Quorvane flash memory", LabelColour::Unchanged);
    case kResettingSettingsMode:
        return line("Resetting all settings to default.", LabelColour::Unchanged);
    case kFlashFaultMode:
        return line("Flash Memory Fault", LabelColour::Red);
    case kReleasingDriveBusMode:
    case kRegainingDriveBusMode:
        // No text, so the caller leaves the label as it was.
        return {false, {}};
    case kDriveUsbConfigMode:
        return line("Kelva Ventaro Configuration Mode. Games will not work!", LabelColour::Orange);
    case kApplyingDrcMode:
        return line("Applying DRC settings to drive", LabelColour::Unchanged);
    case kDrcErrorMode:
        return line("Error applying DRC settings to drive", LabelColour::Red);
    case kDriveFirmwareUpdateErrorMode:
        return line("Drive firmware update error. Turn system off and on again.", LabelColour::Red);
    case kPausedForWizardMode:
        return line("Paused after drive init. Waiting for wizard.", LabelColour::Orange);
    default: // 1, 20, 22, anything past 23 and anything negative
        return line(kUnknownModeText, LabelColour::Red);
    }
}

StatusText estopFaultLine(const DeviceStatus &status)
{
    const uint32_t faults = status.driveFaults;
    // A pressed E-stop hides everything else, and the drive fault flag then hides the mode-based
    // texts.
    if (status.statusFlags & kStatusEstopPressed)
        return {QStringLiteral("E-Stop is PRESSED."), LabelColour::Red};
    if (status.statusFlags & kStatusDriveFault)
        return {motorFaultsLine(faults), LabelColour::Red};
    // Without either flag, only operational mode reports a released E-stop. Waiting for the drive
    // looks at the two supply bits alone. USB configuration mode and every other mode fall through
    // to the unknown text.
    switch (status.operatingMode) {
    case kDriveUsbConfigMode:
        break;
    case kOperationalMode:
        return {QStringLiteral("E-Stop is released."), LabelColour::GreenPlain};
    case kWaitingForDriveMode:
        // Both supply bits together give the FOV advice, as in motorFaultsLine.
        if ((faults & kUndervoltage) && (faults & kOvervoltage))
            return {QLatin1String(kFovText), LabelColour::Red};
        if (faults & kUndervoltage)
            return {QStringLiteral("Motor Faults: Undervoltage! "), LabelColour::Red};
        if (faults & kOvervoltage)
            return {QStringLiteral("Motor Faults: Overvoltage! "), LabelColour::Red};
        break;
    default:
        break;
    }
    return {QLatin1String(kEstopUnknownText), LabelColour::Orange};
}

QString longestModeLine()
{
    QString longest;
    // Every value from 0 to 255 is tried, including those that give the unknown text. Progress 100
    // gives the firmware update line its widest, three-digit form.
    for (int mode = 0; mode <= 255; ++mode) {
        const QString text = operatingModeText(mode, 100).line.text;
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}

QString longestMotorFaultsLine()
{
    // Every fault at once puts the FOV advice in place of the faults before
    // it; without one of the two supply faults, every fault is named.
    uint32_t every = 0;
    for (const FaultBit &fault : kFaultBits)
        every |= fault.bit;
    QString longest;
    // Three masks are enough. With every bit set, the FOV advice replaces the earlier faults, and
    // dropping one supply bit names all the others.
    for (uint32_t faults : {every, every & ~kUndervoltage, every & ~kOvervoltage}) {
        const QString text = motorFaultsLine(faults);
        // The comparison is strict, so the first of two lines of equal length is kept.
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}

QString hardwareRevisionText(uint8_t revision)
{
    switch (revision) {
    case 1:
        return QStringLiteral("Revision 1 (r004)");
    case 2:
        return QStringLiteral("Revision 2 (r005)");
    default:
        return QStringLiteral("Unknown hardware version");
    }
}

QString driveFirmwareText(int16_t version)
{
    // Zero means no version. A negative version prints with its sign.
    return version == 0 ? QStringLiteral("Unknown") : QString::number(version);
}

QString firmwareVersionText(uint8_t major, uint8_t minor, uint8_t build)
{
    // For example, 2, 1 and 15 give "2.1.15", each part in unpadded decimal.
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build);
}

QVector<EffectEntry> effectsInMemory(uint32_t inMemory, uint32_t recentlyChanged)
{
    QVector<EffectEntry> entries;
    // Only the named bits are checked, and higher bits of either mask are ignored.
    for (int bit = 0; bit < int(std::size(kEffectNames)); ++bit) {
        const uint32_t mask = 1u << bit;
        if (inMemory & mask)
            entries.append({QLatin1String(kEffectNames[bit]), (recentlyChanged & mask) != 0});
    }
    return entries;
}

QString effectsListHtml(uint32_t inMemory, uint32_t recentlyChanged)
{
    // Only an empty memory mask gives the placeholder. A mask with only unnamed bits set gives an
    // empty string.
    if (inMemory == 0)
        return QLatin1String(kEmptyEffectMemoryText);
    QString text;
    for (int bit = 0; bit < int(std::size(kEffectNames)); ++bit) {
        const uint32_t mask = 1u << bit;
        if (!(inMemory & mask))
            continue;
        const QLatin1String name(kEffectNames[bit]);
        // Every name is preceded by a blank, so the text starts with one. Memory 0x3 with changes
        // 0x1 gives "<b> Constantforce</b> PeriodicSineOffset".
        if (!(recentlyChanged & mask))
            text += QLatin1Char(' ') + name;
        else if (bit == 0) // the first type's bold piece carries its blank inside the tag
            text += QStringLiteral("<b> %1</b>").arg(name);
        else
            text += QStringLiteral(" <b>%1</b>").arg(name);
    }
    return text;
}

QString verbosityLevelName(int level)
{
    // Any level outside the table gives an empty string instead of an out-of-bounds read.
    if (level < 0 || level >= kVerbosityLevelCount)
        return QString();
    return QLatin1String(kVerbosityNames[level]);
}

#pragma once

#include "wirerecords.h"

#include <QString>
#include <QVector>
#include <cstdint>

// How the status is worded for people: shared by the main window and the
// command-line tool so both say the same thing.

enum class LabelColour
{
    Unchanged,
    Orange,
    Red,
    Green,
    GreenPlain
};

// The label style sheet for a colour; empty for Unchanged.
QString labelStyleSheet(LabelColour colour);

struct StatusText
{
    QString text;
    LabelColour colour = LabelColour::Unchanged;
    bool operator==(const StatusText &other) const
    {
        return text == other.text && colour == other.colour;
    }
};

// The operating mode line. Modes 15 and 17 have no text of their own: the
// label keeps what it showed, which hasText tells.
struct ModeText
{
    bool hasText = true;
    StatusText line;
};
ModeText operatingModeText(int32_t mode, uint8_t driveFwUpdateProgress);
extern const char *const kUnknownModeText;

// The E-stop and fault line: the first rule that applies.
StatusText estopFaultLine(const DeviceStatus &status);

// The longest lines the mode and the fault labels can show, in characters:
// the window holds room for them.
QString longestModeLine();
QString longestMotorFaultsLine();

QString hardwareRevisionText(uint8_t revision);
QString driveFirmwareText(int16_t version);
QString firmwareVersionText(uint8_t major, uint8_t minor, uint8_t build);

// Force-feedback effect types, in display order, for one effect mask.
struct EffectEntry
{
    QString name;
    bool recentlyChanged = false;
};
QVector<EffectEntry> effectsInMemory(uint32_t inMemory, uint32_t recentlyChanged);
// The rich text of the effects label: recently changed ones in bold.
QString effectsListHtml(uint32_t inMemory, uint32_t recentlyChanged);
extern const char *const kEmptyEffectMemoryText;

// Names of the event log verbosity levels; an empty string past the list.
QString verbosityLevelName(int level);
constexpr int kVerbosityLevelCount = 3;

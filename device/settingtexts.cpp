/*
 * Supplies the display texts of the setting choices as lists indexed by the raw field values, and
 * lookups that turn an index or an indexing mode into text. Each list is built anew on every call.
 * itemText checks the index, so a value beyond a list still shows as text.
 */
#include "settingtexts.h"

#include "statustexts.h"

QStringList torqueBandwidthItems()
{
    // Twelve entries, indices 0 to 11, where 11 is the unlimited setting.
    return {"100 Hz",  "150 Hz",  "220 Hz",  "330 Hz",  "470 Hz",  "680 Hz",
            "1000 Hz", "1500 Hz", "2200 Hz", "3300 Hz", "4700 Hz", "Unlimited"};
}

QStringList reconstructionFilterItems()
{
    return {"Off", "1 Minimum, \"fast\"", "2", "3", "4", "5", "6", "7", "8",
            "9",   "10 Maximum, \"slow\""};
}

QStringList analogPinItems()
{
    return {"Not configured", "X11 upper 1 (brake)",  "X11 upper 2 (throttle)",
            "X11 upper 3",    "X11 upper 5 (clutch)", "X11 upper 6",
            "X11 lower 2",    "X11 lower 3",          "X11 lower 5",
            "X11 lower 6",    "X11 lower 7",          "External Pot 1",
            "External Pot 2", "External Pot 3"};
}

QStringList analogAxisNames()
{
    return {"Y", "Z", "Brake", "Throttle", "Clutch", "Rudder", "Hat"};
}

QStringList verbosityItems()
{
    QStringList items;
    // The list is built from verbosityLevelName, so the choice list and the status texts use one
    // wording.
    for (int level = 0; level < kVerbosityLevelCount; ++level)
        items << verbosityLevelName(level);
    return items;
}

QString itemText(const QStringList &items, int index)
{
    if (index >= 0 && index < items.size())
        return items[index];
    // For example, index 14 in the fourteen-entry pin list gives "unknown (14)".
    return QStringLiteral("unknown (%1)").arg(index);
}

QString indexingModeText(int mode)
{
    // Modes 1 and 2 match kIndexingFromInitialisation and kIndexingFromIndexPoint. Mode 0 has a
    // text, but applyMotorChoices only ever writes 1 or 2.
    switch (mode) {
    case 0:
        return QStringLiteral("Manual indexing");
    case 1:
        return QStringLiteral("In reference to initialization");
    case 2:
        return QStringLiteral("In reference to index point");
    default:
        return QStringLiteral("unknown??");
    }
}

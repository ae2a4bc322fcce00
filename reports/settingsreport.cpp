/*
 * Turns the profile list, profile records, hardware block, analog axes and event ring into aligned
 * text and JSON for reports. Each kind of data has a text builder and a JSON builder over the same
 * fields. The text builders share rows(), which pads labels into one column. The JSON builders
 * keep the raw field values under the structures' own field names and add readable text where a
 * code needs it. None keep state of their own.
 */
#include "settingsreport.h"

#include "profilefields.h"
#include "settingtexts.h"

#include <QStringList>

namespace {
QString rows(const QList<QPair<QString, QString>> &table, int width)
{
    QString text;
    for (const auto &[label, value] : table)
        text += QStringLiteral("  %1 %2\n").arg(label, -width).arg(value);
    return text;
}

QString percent(int value)
{
    return QStringLiteral("%1 %").arg(value);
}

QString onOff(uint8_t flag)
{
    // Only 1 counts as on; 0 or any other value prints "off".
    return flag == 1 ? QStringLiteral("on") : QStringLiteral("off");
}

QString peakingNotchText(uint32_t word)
{
    const PeakingNotchCodes codes = decodePeakingNotch(word);
    // The same test as the window's: a centre code at or below the off code means the filter is
    // off, and Q and attenuation are then not shown.
    if (codes.centre <= kFilterOffCentreCode)
        return QStringLiteral("Filter disabled");
    const QString attenuation =
        codes.attenuation == 0
            ? QStringLiteral("Infinite (notch filter)")
            : QStringLiteral("%1 dB").arg(attenuationDecibels(codes.attenuation), 0, 'f', 1);
    return QStringLiteral("%1 Hz, Q %2, %3")
        .arg(centreFrequencyHertz(codes.centre), 0, 'f', 1)
        .arg(qFactor(codes.q), 0, 'f', 1)
        .arg(attenuation);
}
} // namespace

QString profileListText(const std::vector<ProfileListEntry> &profiles)
{
    QString text;
    for (const ProfileListEntry &profile : profiles) {
        QStringList marks;
        if (profile.active)
            marks << QStringLiteral("active");
        if (profile.isDefault)
            marks << QStringLiteral("default");
        // The index is right-aligned in 3 characters and the name is padded to 24, so names longer
        // than that push the marks to the right.
        QString line = QStringLiteral("%1  %2 %3")
                           .arg(profile.index, 3)
                           .arg(profile.name, -24)
                           .arg(marks.join(QLatin1Char(' ')));
        // A profile with no marks would end in spaces from the padding, so they are cut off.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

QJsonArray profileListJson(const std::vector<ProfileListEntry> &profiles)
{
    QJsonArray array;
    for (const ProfileListEntry &profile : profiles)
        array.append(QJsonObject{{"index", profile.index},
                                 {"name", profile.name},
                                 {"active", profile.active},
                                 {"default", profile.isDefault}});
    return array;
}

QString profileText(int index, const ProfileRecord &record)
{
    return QStringLiteral("Profile %1: %2\n").arg(index).arg(profileName(record)) +
           rows({{"Steering range", QStringLiteral("%1 °").arg(record.steeringrange)},
                 {"Bumpstop range", QStringLiteral("%1 ° (%2 ° lock-to-lock)")
                                        .arg(record.bumbstoprange)
                                        .arg(lockToLockDegrees(record))},
                 {"Overall strength", percent(record.overallstrength)},
                 {"Torque bandwidth limit",
                  itemText(torqueBandwidthItems(), record.kelva_torquebandwidth)},
                 {"Force reconstruction filter",
                  itemText(reconstructionFilterItems(), record.kelva_reconfilter1)},
                 {"Peaking and notch filter", peakingNotchText(record.kelva_peakingnotchfilter)},
                 {"Drive damping",
                  QStringLiteral("%1 %").arg(hundredthsToPercent(record.kelva_damping), 0, 'f', 2)},
                 {"Drive friction", QStringLiteral("%1 %").arg(
                                        hundredthsToPercent(record.kelva_friction), 0, 'f', 2)},
                 {"Drive inertia",
                  QStringLiteral("%1 %").arg(hundredthsToPercent(record.kelva_inertia), 0, 'f', 2)},
                 {"Damping effect", percent(uint8_t(record.dxdampinggain))},
                 {"Friction effect", percent(uint8_t(record.dxfrictiongain))},
                 {"Spring effects", percent(record.dxspringgain)},
                 {"Sine wave effects", percent(record.dxsinegain)},
                 {"Square wave effects", percent(record.dxsquaregain)},
                 {"Sawtooth effects", percent(record.dxsawtoothgain)},
                 {"Triangle effects", percent(record.dxtrianglegain)}},
                28);
}

QJsonObject profileJson(int index, const ProfileRecord &record)
{
    return QJsonObject{
        {"index", index},
        {"name", profileName(record)},
        {"steeringrange", record.steeringrange},
        {"bumbstoprange", record.bumbstoprange},
        {"overallstrength", record.overallstrength},
        {"kelva_torquebandwidth", record.kelva_torquebandwidth},
        {"kelva_reconfilter1", record.kelva_reconfilter1},
        {"kelva_peakingnotchfilter", qint64(record.kelva_peakingnotchfilter)},
        {"kelva_damping", record.kelva_damping},
        {"kelva_friction", record.kelva_friction},
        {"kelva_inertia", record.kelva_inertia},
        {"dxdampinggain", uint8_t(record.dxdampinggain)},
        {"dxfrictiongain", uint8_t(record.dxfrictiongain)},
        {"dxspringgain", record.dxspringgain},
        {"dxsinegain", record.dxsinegain},
        {"dxsquaregain", record.dxsquaregain},
        {"dxsawtoothgain", record.dxsawtoothgain},
        {"dxtrianglegain", record.dxtrianglegain},
    };
}

QString hardwareText(const HardwareSettings &hw, bool configured)
{
    QString text;
    // When the motor is not configured, a heading line comes first, and the fields below are the
    // raw block.
    if (!configured)
        text = QStringLiteral("The motor is not set up yet (indexing mode %1); the block as the "
                              "device sent it:\n")
                   .arg(hw.indexingMode);
    // Only a zero constant counts as missing here; the divisor is printed as it is.
    const QString torque = hw.torqueConstant == 0 ? QStringLiteral("Torque Constant missing")
                                                  : QStringLiteral("%1 (divisor %2)")
                                                        .arg(hw.torqueConstant)
                                                        .arg(hw.torqueConstantDivisor);
    return text +
           rows({{"Encoder counts per revolution", QString::number(hw.encoderCpr)},
                 {"Indexing mode", indexingModeText(hw.indexingMode)},
                 {"Audible notification beeps", onOff(hw.audibleBeeps)},
                 {"Desktop centering spring", QStringLiteral("%1, strength %2 %")
                                                  .arg(onOff(hw.centeringSpringEnabled))
                                                  .arg(hw.centeringSpringStrength)},
                 {"Bumpstop effect", onOff(hw.bumpstopEnabled)},
                 {"Bumpstop effect ramp range", QStringLiteral("%1 °").arg(hw.bumpstopRampRange)},
                 {"Bumpstop damping effect", percent(hw.bumpstopDamping)},
                 {"Bumpstop maximum strength", percent(hw.bumpstopMaxStrength)},
                 {"Maximum motor current",
                  QStringLiteral("%1 A").arg(hw.maxMotorCurrentMa / 1000.0, 0, 'g', 6)},
                 {"Torque constant", torque}},
                30);
}

QJsonObject hardwareJson(const HardwareSettings &hw, bool configured)
{
    return QJsonObject{
        {"configured", configured},
        {"encoderCpr", qint64(hw.encoderCpr)},
        {"indexingMode", hw.indexingMode},
        {"indexingModeText", indexingModeText(hw.indexingMode)},
        {"audibleBeeps", hw.audibleBeeps == 1},
        {"centeringSpringEnabled", hw.centeringSpringEnabled == 1},
        {"centeringSpringStrength", hw.centeringSpringStrength},
        {"bumpstopEnabled", hw.bumpstopEnabled == 1},
        {"bumpstopRampRange", hw.bumpstopRampRange},
        {"bumpstopDamping", hw.bumpstopDamping},
        {"bumpstopMaxStrength", hw.bumpstopMaxStrength},
        {"maxMotorCurrentMa", hw.maxMotorCurrentMa},
        {"torqueConstant", hw.torqueConstant},
        {"torqueConstantDivisor", hw.torqueConstantDivisor},
    };
}

QString analogText(const AnalogSettings &analog)
{
    const QStringList axes = analogAxisNames();
    const QStringList pins = analogPinItems();
    // The heading uses the same widths as the rows, so the columns line up. The minimum and
    // maximum are right-aligned in 8 characters.
    QString text = QStringLiteral("  %1 %2 %3 %4 %5\n")
                       .arg("Axis", -9)
                       .arg("Input", -24)
                       .arg("Invert", -7)
                       .arg("Minimum", 8)
                       .arg("Maximum", 8);
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        // Axis names are looked up by position, so analogAxisNames must list at least
        // kAnalogAxisCount names.
        const AnalogAxisEntry &entry = analog.axes[axis];
        text += QStringLiteral("  %1 %2 %3 %4 %5\n")
                    .arg(axes[axis], -9)
                    .arg(itemText(pins, entry.pin), -24)
                    .arg(entry.invert == 1 ? "yes" : "no", -7)
                    .arg(entry.min, 8)
                    .arg(entry.max, 8);
    }
    return text;
}

QJsonArray analogJson(const AnalogSettings &analog)
{
    const QStringList axes = analogAxisNames();
    QJsonArray array;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        const AnalogAxisEntry &entry = analog.axes[axis];
        // Both the pin code and its item text go out, so a reader can use either one.
        array.append(QJsonObject{{"axis", axes[axis]},
                                 {"pin", entry.pin},
                                 {"input", itemText(analogPinItems(), entry.pin)},
                                 {"invert", entry.invert == 1},
                                 {"min", entry.min},
                                 {"max", entry.max}});
    }
    return array;
}

QJsonArray eventLogJson(const EventRing &ring)
{
    QJsonArray array;
    // The ring is read oldest first, so the array runs in the order the events happened, each with
    // its code, parameter and text line.
    for (const EventEntry &entry : eventsOldestFirst(ring))
        array.append(QJsonObject{
            {"code", entry.code}, {"parameter", entry.parameter}, {"text", eventLine(entry)}});
    return array;
}

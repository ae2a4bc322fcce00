// The setting controls of the profiles tab and the hardware group. Each slot
// writes into the active profile record or the hardware block and marks the
// settings changed; auto-apply sends them.

#include "appdiagnostics.h"
#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "profilefields.h"
#include "steeringangle_changewarning_dialog.h"
#include "ui_mw.h"
#include "wheeldisplay.h"

#include <QSignalBlocker>

namespace {
// The wheel may be at most this many degrees either side of centre for a new steering range to be
// taken.
constexpr double kSteeringGuardDegrees = 10.0;

// Shows what remains between the two end stops, for example a range of 900 with a bumpstop range
// of 20 gives "860° (lock-to-lock)".
QString lockToLockText(const ProfileRecord &record)
{
    return QStringLiteral("%1° (lock-to-lock)")
        .arg(int(record.steeringrange) - 2 * record.bumbstoprange);
}
} // namespace

void MW::on_SteeringAngleSpinBox_editingFinished()
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    // Changing the range moves where the end stops are: only with the wheel
    // near the centre, or the motor could push at once.
    const double offset = wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition);
    if (offset > kSteeringGuardDegrees || offset < -kSteeringGuardDegrees) {
        qCDebug(lcApp) << "warning!";
        {
            // The blocker keeps the spin box from emitting while it is put back to the stored
            // range, so going back to that value stores nothing and marks nothing changed.
            const QSignalBlocker blocker(ui->SteeringAngleSpinBox);
            ui->SteeringAngleSpinBox->setValue(active->steeringrange);
        }
        // Only one warning is open at a time; another edit made while it is showing just puts the
        // spin box back again.
        if (!steeringWarningDialog) {
            qCDebug(lcApp) << "warning2!";
            // It closes by itself once the wheel is back near the centre; in
            // the demo the control window must stay free to turn it there.
            auto *dialog = new steeringangle_changewarning_dialog(this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            steeringWarningDialog = dialog;
            runModalToWindow(dialog);
        }
        return;
    }
    // This is reached only with the wheel within ±10°; an unchanged value returns before the
    // settings are marked changed.
    const int range = ui->SteeringAngleSpinBox->value();
    if (range == active->steeringrange)
        return;
    active->steeringrange = uint16_t(range);
    // The record's bumpstop range is pulled in when it is larger than the new range. For example,
    // a range of 30 with a bumpstop of 40 becomes 30 / 2 - 10 = 5, and the end-stop spin box is
    // updated to match.
    if (active->bumbstoprange > range) {
        active->bumbstoprange = int16_t(range / 2 - 10);
        ui->endstopanglespinBox->setValue(active->bumbstoprange);
    }
    ui->endstoplocktolocklabel->setText(lockToLockText(*active));
    settingsModel.settingsChanged = true;
}

void MW::on_endstopanglespinBox_valueChanged(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    // The bumpstop may reach at most half the range less the hardware ramp range. For example, 900
    // / 2 - 15 gives 435.
    const int limit = active->steeringrange / 2 - int(data.hardwareSettings.bumpstopRampRange);
    if (limit >= value) {
        active->bumbstoprange = int16_t(value);
    } else {
        // A larger value is cut to the limit, and the spin box is set to it. That setValue emits
        // valueChanged again with the limit, which then passes the check and stores the same
        // number.
        active->bumbstoprange = int16_t(limit);
        ui->endstopanglespinBox->setValue(limit);
    }
    ui->endstoplocktolocklabel->setText(lockToLockText(*active));
    settingsModel.settingsChanged = true;
}

// While the slider is dragged, each position is stored and the current and torque figures are
// redrawn, without first comparing it to the record.
void MW::on_OverallGainSlider_sliderMoved(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    ui->overallgainvaluelabel->setText(QStringLiteral("%1%").arg(value));
    active->overallstrength = int8_t(value);
    settingsModel.settingsChanged = true;
    showStrengthFigures();
}

void MW::on_OverallGainSlider_valueChanged(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    ui->overallgainvaluelabel->setText(QStringLiteral("%1%").arg(value));
    // The label follows the slider either way. An unchanged value, such as one set from code while
    // the window is refilled, does not mark the settings changed.
    if (value == active->overallstrength)
        return;
    active->overallstrength = int8_t(ui->OverallGainSlider->value());
    settingsModel.settingsChanged = true;
    showStrengthFigures();
}

void MW::on_torque_lpf_comboBox_currentIndexChanged(int index)
{
    // A combo box that has been cleared reports index -1, which stores nothing.
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus); active && index >= 0) {
        active->kelva_torquebandwidth = uint8_t(index);
        settingsModel.settingsChanged = true;
    }
}

// activated fires only when the user picks an item, so setting the index from code does not reach
// the record.
void MW::on_kelvaFilterComboBox_activated(int index)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus); active && index >= 0) {
        active->kelva_reconfilter1 = uint8_t(index);
        settingsModel.settingsChanged = true;
    }
}

// The three cached codes are attenuation [0], Q [1] and centre [2]. They are packed into the one
// filter word, so each spin box changes its own code and then rewrites the whole word.
void MW::storePeakingNotch()
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    active->kelva_peakingnotchfilter =
        encodePeakingNotch({peakingNotchCache[0], peakingNotchCache[1], peakingNotchCache[2]});
    settingsModel.settingsChanged = true;
}

void MW::on_centerfreqDoubleSpinBox_valueChanged(double hertz)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotchCache[2] = centreFrequencyCode(hertz);
    storePeakingNotch();
    // A centre code at or below the off code means the filter is off. Q and attenuation are then
    // greyed out, and the report shows "Filter disabled" in the same case.
    const bool filterOn = peakingNotchCache[2] > kFilterOffCentreCode;
    ui->qFactorDoubleSpinBox->setEnabled(filterOn);
    ui->attenuationDoubleSpinBox->setEnabled(filterOn);
}

void MW::on_qFactorDoubleSpinBox_valueChanged(double q)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotchCache[1] = qCode(q);
    storePeakingNotch();
}

void MW::on_attenuationDoubleSpinBox_valueChanged(double decibels)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotchCache[0] = attenuationCode(decibels);
    storePeakingNotch();
}

void MW::on_DampingSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        active->kelva_damping = percentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

void MW::on_FrictionSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        active->kelva_friction = percentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

void MW::on_InertiaSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        // Inertia uses its own percent conversion, unlike damping and friction.
        active->kelva_inertia = inertiaPercentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

// One behaviour for the seven effect sliders. Gains run to 200 %, also in
// the fields declared signed.
template <typename Gain>
void MW::storeEffectGain(Gain ProfileRecord::*gain, QLabel *valueLabel, int value)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        // The value goes through uint8_t first, so a signed field holds 150 as -106. The settings
        // report reads these fields back through uint8_t to print 150 again.
        active->*gain = Gain(uint8_t(value));
        valueLabel->setText(QStringLiteral("%1%").arg(value));
        settingsModel.settingsChanged = true;
    }
}

void MW::on_sinehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsinegain, ui->sinestrengthlabel, value);
}
// sliderMoved reports each position during a drag, even where tracking holds valueChanged back
// until release, so the record and label stay current.
void MW::on_sinehorizontalSlider_sliderMoved(int value)
{
    on_sinehorizontalSlider_valueChanged(value);
}
void MW::on_squarehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsquaregain, ui->squarestrengthlabel, value);
}
void MW::on_squarehorizontalSlider_sliderMoved(int value)
{
    on_squarehorizontalSlider_valueChanged(value);
}
void MW::on_sawtoothhorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsawtoothgain, ui->sawtoothstrengthlabel, value);
}
void MW::on_sawtoothhorizontalSlider_sliderMoved(int value)
{
    on_sawtoothhorizontalSlider_valueChanged(value);
}
void MW::on_trianglehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxtrianglegain, ui->trianglestrengthlabel, value);
}
void MW::on_trianglehorizontalSlider_sliderMoved(int value)
{
    on_trianglehorizontalSlider_valueChanged(value);
}
void MW::on_springhorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxspringgain, ui->springlabel, value);
}
void MW::on_springhorizontalSlider_sliderMoved(int value)
{
    on_springhorizontalSlider_valueChanged(value);
}
void MW::on_dampingslider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxdampinggain, ui->dampingeffectvaluelabel, value);
}
void MW::on_dampingslider_sliderMoved(int value)
{
    on_dampingslider_valueChanged(value);
}
void MW::on_frictionSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxfrictiongain, ui->frictionvaluelabel, value);
}
void MW::on_frictionSlider_sliderMoved(int value)
{
    on_frictionSlider_valueChanged(value);
}

// clicked fires only on a user's click, not on setChecked, so filling the checkboxes from the
// device stores nothing.
void MW::on_audibleBeebsCheckBox_clicked(bool checked)
{
    data.hardwareSettings.audibleBeeps = checked ? 1 : 0;
    settingsModel.settingsChanged = true;
}

void MW::on_EndstopEnabledcheckbox_clicked(bool checked)
{
    data.hardwareSettings.bumpstopEnabled = checked ? 1 : 0;
    // Switching the bumpstop on or off also enables or greys out its related controls.
    setBumpstopBoxesEnabled(checked);
    settingsModel.settingsChanged = true;
}

void MW::on_centeringspringcheckBox_clicked(bool checked)
{
    data.hardwareSettings.centeringSpringEnabled = checked ? 1 : 0;
    ui->desktopcenteringspringstrengthspinBox->setEnabled(checked);
    settingsModel.settingsChanged = true;
}

// The ramp range also lowers the limit for each profile's bumpstop range in
// on_endstopanglespinBox_valueChanged; changing it here does not re-check bumpstop ranges already
// stored.
void MW::on_EndstopRangeSpinBox_6_valueChanged(int value)
{
    data.hardwareSettings.bumpstopRampRange = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void MW::on_EndstopFrictionSpinBox_valueChanged(int value)
{
    data.hardwareSettings.bumpstopDamping = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void MW::on_EndstopMaxforceSpinBox_valueChanged(int value)
{
    data.hardwareSettings.bumpstopMaxStrength = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void MW::on_desktopcenteringspringstrengthspinBox_valueChanged(int value)
{
    data.hardwareSettings.centeringSpringStrength = uint8_t(value);
    settingsModel.settingsChanged = true;
}

/*
 * Keeps the active profile's record in the device data in step with the profiles tab's controls.
 * showProfile fills the controls without their slots taking the values for edits. Each slot looks
 * up the active record through the link's device status, writes the converted value into it and
 * sets the settings model's settingsChanged flag; with no active record, a slot does nothing. The
 * peaking-notch filter's three controls share one decoded member that is re-encoded whole on any
 * change. A steering range edit is refused while the wheel is more than the guard angle off
 * centre; a warning dialog opens, and closeSteeringWarningNearCentre closes it.
 */
#include "profileeditor.h"

#include "appdiagnostics.h"
#include "devicesession.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "settingsmodel.h"
#include "settingtexts.h"
#include "steeringangle_changewarning_dialog.h"
#include "strengthfigures.h"
#include "textreserve.h"
#include "ui_profileeditor.h"
#include "windowmodal.h"

#include <QSignalBlocker>

namespace {
// How far either side of the centre the wheel may stand for a steering range edit to be taken: an
// offset of 15 or -15 is refused, 9.5 is accepted.
constexpr double kSteeringGuardDegrees = 10.0;

// lockToLockDegrees gets the whole record, so the text has to be made again after either the range
// or the end stop angle changes.
QString lockToLockText(const ProfileRecord &record)
{
    return QStringLiteral("%1° (lock-to-lock)").arg(lockToLockDegrees(record));
}

// The same value goes to the slider and to its label as a percent, for example 150 gives "150%".
void setSlider(QSlider *slider, QLabel *valueLabel, int value)
{
    quiet::setValueBlocked(slider, value);
    quiet::setText(valueLabel, QStringLiteral("%1%").arg(value));
}
} // namespace

// The link and data are references into the session, not copies, so the session must outlive the
// editor.
ProfileEditor::ProfileEditor(DeviceSession &session, SettingsModel &model, QWidget *parent)
    : QWidget(parent), link(session.link), data(session.data), settingsModel(model),
      ui(new Ui::ProfileEditor)
{
    ui->setupUi(this);
    // The estimate's place is as tall as the note that replaces it, wrapped
    // in two lines at most: a tab's page at its lowest has no room for a line
    // more, and one not shown yet has not been given its width.
    ui->maximumTorqueLabel->setMinimumWidth(
        widthForTwoLines(ui->maximumTorqueLabel, torqueConstantMissingText()));
    new TextReserve(ui->maximumTorqueLabel, {torqueConstantMissingText()});
    // The choices have one source, shared with the command-line tool.
    ui->torque_lpf_comboBox->addItems(torqueBandwidthItems());
    // A combo box's index is stored as the record's field, and showProfile sets the field back as
    // the index, so the order of these items must match the codes.
    ui->kelvaFilterComboBox->addItems(reconstructionFilterItems());
}

ProfileEditor::~ProfileEditor()
{
    delete ui;
}

// The index is kept even when there is no record, so shownProfile gives the last profile asked for
// while the controls still show the one before.
void ProfileEditor::showProfile(int index, const ProfileRecord *record)
{
    shownActiveProfile = index;
    if (!record)
        return;
    const ProfileRecord &p = *record;
    quiet::setValueBlocked(ui->OverallGainSlider, int(p.overallstrength));
    quiet::setText(ui->overallgainvaluelabel, QStringLiteral("%1%").arg(p.overallstrength));
    quiet::setValueBlocked(ui->SteeringAngleSpinBox, int(p.steeringrange));
    quiet::setText(ui->endstoplocktolocklabel, lockToLockText(p));
    quiet::setValueBlocked(ui->endstopanglespinBox, int(p.bumbstoprange));
    {
        // The braces end both blockers together, so the combo boxes signal again after both are
        // set.
        const QSignalBlocker lpf(ui->torque_lpf_comboBox);
        ui->torque_lpf_comboBox->setCurrentIndex(p.kelva_torquebandwidth);
        const QSignalBlocker reconstruction(ui->kelvaFilterComboBox);
        ui->kelvaFilterComboBox->setCurrentIndex(p.kelva_reconfilter1);
    }
    // The record keeps damping, friction and inertia in hundredths, and the spin boxes show them
    // as percents.
    quiet::setValueBlocked(ui->DampingSpinBox, hundredthsToPercent(p.kelva_damping));
    quiet::setValueBlocked(ui->FrictionSpinBox, hundredthsToPercent(p.kelva_friction));
    quiet::setValueBlocked(ui->InertiaSpinBox, hundredthsToPercent(p.kelva_inertia));

    // Kept as a member because each filter slot changes one part and encodes all three; it must be
    // decoded again for each profile shown, or an edit would carry another profile's other two
    // parts.
    peakingNotch = decodePeakingNotch(p.kelva_peakingnotchfilter);
    quiet::setValueBlocked(ui->centerfreqDoubleSpinBox, centreFrequencyHertz(peakingNotch.centre));
    quiet::setValueBlocked(ui->qFactorDoubleSpinBox, qFactor(peakingNotch.q));
    quiet::setValueBlocked(ui->attenuationDoubleSpinBox,
                           attenuationDecibels(peakingNotch.attenuation));

    // Read through uint8_t so a gain above 127 in a signed field shows as itself: a stored -56
    // shows as 200.
    setSlider(ui->frictionSlider, ui->frictionvaluelabel, uint8_t(p.dxfrictiongain));
    setSlider(ui->dampingslider, ui->dampingeffectvaluelabel, uint8_t(p.dxdampinggain));
    setSlider(ui->springhorizontalSlider, ui->springlabel, p.dxspringgain);
    setSlider(ui->sinehorizontalSlider, ui->sinestrengthlabel, p.dxsinegain);
    setSlider(ui->squarehorizontalSlider, ui->squarestrengthlabel, p.dxsquaregain);
    setSlider(ui->trianglehorizontalSlider, ui->trianglestrengthlabel, p.dxtrianglegain);
    setSlider(ui->sawtoothhorizontalSlider, ui->sawtoothstrengthlabel, p.dxsawtoothgain);
}

void ProfileEditor::setControlsEnabled(bool enabled)
{
    QWidget *const controls[] = {
        ui->SteeringAngleSpinBox,    ui->endstopanglespinBox,    ui->OverallGainSlider,
        ui->kelvaFilterComboBox,     ui->torque_lpf_comboBox,    ui->centerfreqDoubleSpinBox,
        ui->DampingSpinBox,          ui->FrictionSpinBox,        ui->InertiaSpinBox,
        ui->frictionSlider,          ui->dampingslider,          ui->springhorizontalSlider,
        ui->sinehorizontalSlider,    ui->squarehorizontalSlider, ui->sawtoothhorizontalSlider,
        ui->trianglehorizontalSlider};
    for (QWidget *control : controls)
        quiet::setEnabled(control, enabled);
    // Q and attenuation mean nothing while the filter is off.
    const bool filterOn = peakingNotch.centre > kFilterOffCentreCode;
    quiet::setEnabled(ui->qFactorDoubleSpinBox, enabled && filterOn);
    quiet::setEnabled(ui->attenuationDoubleSpinBox, enabled && filterOn);
}

// Without an active record the figures already shown stay.
void ProfileEditor::showStrengthFigures()
{
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    const HardwareSettings &hw = data.hardwareSettings;
    quiet::setText(ui->actualcurrentlabel,
                   maximumCurrentText(hw.maxMotorCurrentMa, active->overallstrength));
    double torque = 0;
    // When no estimate can be made, the label gets the missing-constant note in grey, and the room
    // reserved in the constructor keeps the layout still.
    if (estimatedTorqueNm(active->overallstrength, hw.torqueConstant, hw.torqueConstantDivisor,
                          torque)) {
        quiet::setText(ui->maximumTorqueLabel,
                       QString::number(torque, 'f', 2) + QStringLiteral(" Nm"));
        quiet::setStyleSheet(ui->maximumTorqueLabel, QStringLiteral("QLabel {color: black}"));
    } else {
        quiet::setText(ui->maximumTorqueLabel, torqueConstantMissingText());
        quiet::setStyleSheet(ui->maximumTorqueLabel, QStringLiteral("QLabel {color: grey}"));
    }
}

void ProfileEditor::closeSteeringWarningNearCentre(float degrees)
{
    // The same ±10 degree bound as the range guard, written here as a literal. Closing deletes the
    // dialog later; clearing the pointer at once lets a refused edit in between open a new one.
    if (steeringWarningDialog && degrees > -10.0f && degrees < 10.0f) {
        steeringWarningDialog->close();
        steeringWarningDialog.clear();
    }
}

// Runs when the spin box loses focus or takes Enter, not on each step, so a range is checked once.
void ProfileEditor::on_SteeringAngleSpinBox_editingFinished()
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    // Changing the range moves where the end stops are: only with the wheel
    // near the centre, or the motor could push at once.
    const double offset = wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition);
    // Example: with the wheel 15 degrees off, the spin box is set back to the record's range and
    // the dialog opens unless one is open already; the record is not changed.
    if (offset > kSteeringGuardDegrees || offset < -kSteeringGuardDegrees) {
        qCDebug(lcApp) << "steering range not changed: the wheel is" << offset
                       << "degrees from the centre";
        {
            const QSignalBlocker blocker(ui->SteeringAngleSpinBox);
            ui->SteeringAngleSpinBox->setValue(active->steeringrange);
        }
        if (!steeringWarningDialog) {
            qCDebug(lcApp) << "asking for the wheel near the centre first";
            // It closes by itself once the wheel is back near the centre; in
            // the demo the control window must stay free to turn it there.
            auto *dialog = new steeringangle_changewarning_dialog(window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            steeringWarningDialog = dialog;
            runModalToWindow(dialog);
        }
        return;
    }
    const int range = ui->SteeringAngleSpinBox->value();
    // An unchanged range does not mark the settings as changed.
    if (range == active->steeringrange)
        return;
    active->steeringrange = uint16_t(range);
    // Example: a range of 180 with the end stop at 200 gives 180 / 2 - 10 = 80. The spin box is
    // not blocked here, so its own slot runs and may lower the angle again to half the range less
    // the ramp range.
    if (active->bumbstoprange > range) {
        active->bumbstoprange = int16_t(range / 2 - 10);
        ui->endstopanglespinBox->setValue(active->bumbstoprange);
    }
    ui->endstoplocktolocklabel->setText(lockToLockText(*active));
    settingsModel.settingsChanged = true;
}

// Example: range 900 and ramp range 30 give a limit of 420; 450 stores 420, and setting the spin
// box to 420 runs this slot again, now within the limit.
void ProfileEditor::on_endstopanglespinBox_valueChanged(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    const int limit = active->steeringrange / 2 - int(data.hardwareSettings.bumpstopRampRange);
    if (limit >= value) {
        active->bumbstoprange = int16_t(value);
    } else {
        active->bumbstoprange = int16_t(limit);
        ui->endstopanglespinBox->setValue(limit);
    }
    ui->endstoplocktolocklabel->setText(lockToLockText(*active));
    settingsModel.settingsChanged = true;
}

// While dragging, the record and the current and torque figures follow each step.
void ProfileEditor::on_OverallGainSlider_sliderMoved(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    ui->overallgainvaluelabel->setText(QStringLiteral("%1%").arg(value));
    active->overallstrength = int8_t(value);
    settingsModel.settingsChanged = true;
    showStrengthFigures();
}

void ProfileEditor::on_OverallGainSlider_valueChanged(int value)
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    ui->overallgainvaluelabel->setText(QStringLiteral("%1%").arg(value));
    // The drag already stored this value, so a value equal to the record does no second update.
    if (value == active->overallstrength)
        return;
    active->overallstrength = int8_t(ui->OverallGainSlider->value());
    settingsModel.settingsChanged = true;
    showStrengthFigures();
}

// An index of -1, as a cleared combo box gives, is not stored.
void ProfileEditor::on_torque_lpf_comboBox_currentIndexChanged(int index)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus); active && index >= 0) {
        active->kelva_torquebandwidth = uint8_t(index);
        settingsModel.settingsChanged = true;
    }
}

// Connected to activated, so only a person's choice is stored, not an index set by code.
void ProfileEditor::on_kelvaFilterComboBox_activated(int index)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus); active && index >= 0) {
        active->kelva_reconfilter1 = uint8_t(index);
        settingsModel.settingsChanged = true;
    }
}

// All three parts are encoded together into the record's one field.
void ProfileEditor::storePeakingNotch()
{
    ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    active->kelva_peakingnotchfilter = encodePeakingNotch(peakingNotch);
    settingsModel.settingsChanged = true;
}

void ProfileEditor::on_centerfreqDoubleSpinBox_valueChanged(double hertz)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotch.centre = centreFrequencyCode(hertz);
    storePeakingNotch();
    // At or below the off code, Q and attenuation have no meaning and are disabled.
    const bool filterOn = peakingNotch.centre > kFilterOffCentreCode;
    ui->qFactorDoubleSpinBox->setEnabled(filterOn);
    ui->attenuationDoubleSpinBox->setEnabled(filterOn);
}

void ProfileEditor::on_qFactorDoubleSpinBox_valueChanged(double q)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotch.q = qCode(q);
    storePeakingNotch();
}

void ProfileEditor::on_attenuationDoubleSpinBox_valueChanged(double decibels)
{
    if (!data.activeProfileRecord(link.deviceStatus))
        return;
    peakingNotch.attenuation = attenuationCode(decibels);
    storePeakingNotch();
}

void ProfileEditor::on_DampingSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        active->kelva_damping = percentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

void ProfileEditor::on_FrictionSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        active->kelva_friction = percentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

void ProfileEditor::on_InertiaSpinBox_valueChanged(double percent)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        // Inertia has its own conversion, unlike damping and friction.
        active->kelva_inertia = inertiaPercentToHundredths(percent);
        settingsModel.settingsChanged = true;
    }
}

// One behaviour for the seven effect sliders. Gains run to 200 %, also in
// the fields declared signed.
template <typename Gain>
void ProfileEditor::storeEffectGain(Gain ProfileRecord::*gain, QLabel *valueLabel, int value)
{
    if (ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        // Through uint8_t so 200 fits a signed field: 200 is stored as -56 in an int8_t, and
        // showProfile reads it back through uint8_t as 200.
        active->*gain = Gain(uint8_t(value));
        valueLabel->setText(QStringLiteral("%1%").arg(value));
        settingsModel.settingsChanged = true;
    }
}

void ProfileEditor::on_sinehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsinegain, ui->sinestrengthlabel, value);
}
// Each sliderMoved forwards to its valueChanged slot, so the record and label follow a drag step
// by step.
void ProfileEditor::on_sinehorizontalSlider_sliderMoved(int value)
{
    on_sinehorizontalSlider_valueChanged(value);
}
void ProfileEditor::on_squarehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsquaregain, ui->squarestrengthlabel, value);
}
void ProfileEditor::on_squarehorizontalSlider_sliderMoved(int value)
{
    on_squarehorizontalSlider_valueChanged(value);
}
void ProfileEditor::on_sawtoothhorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxsawtoothgain, ui->sawtoothstrengthlabel, value);
}
void ProfileEditor::on_sawtoothhorizontalSlider_sliderMoved(int value)
{
    on_sawtoothhorizontalSlider_valueChanged(value);
}
void ProfileEditor::on_trianglehorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxtrianglegain, ui->trianglestrengthlabel, value);
}
void ProfileEditor::on_trianglehorizontalSlider_sliderMoved(int value)
{
    on_trianglehorizontalSlider_valueChanged(value);
}
void ProfileEditor::on_springhorizontalSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxspringgain, ui->springlabel, value);
}
void ProfileEditor::on_springhorizontalSlider_sliderMoved(int value)
{
    on_springhorizontalSlider_valueChanged(value);
}
void ProfileEditor::on_dampingslider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxdampinggain, ui->dampingeffectvaluelabel, value);
}
void ProfileEditor::on_dampingslider_sliderMoved(int value)
{
    on_dampingslider_valueChanged(value);
}
void ProfileEditor::on_frictionSlider_valueChanged(int value)
{
    storeEffectGain(&ProfileRecord::dxfrictiongain, ui->frictionvaluelabel, value);
}
void ProfileEditor::on_frictionSlider_sliderMoved(int value)
{
    on_frictionSlider_valueChanged(value);
}

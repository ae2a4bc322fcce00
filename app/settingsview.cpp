// Filling the setting controls from the tool's copy of the device settings.
// Every control is set with its signals blocked: only a person's edit may
// count as a change.

#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "profilefields.h"
#include "settingtexts.h"
#include "strengthfigures.h"
#include "ui_mw.h"

#include <QSignalBlocker>
#include <QTimer>

namespace {
template <typename Control, typename Value> void setBlocked(Control *control, Value value)
{
    const QSignalBlocker blocker(control);
    control->setValue(value);
}

void setSlider(QSlider *slider, QLabel *valueLabel, int value)
{
    setBlocked(slider, value);
    valueLabel->setText(QStringLiteral("%1%").arg(value));
}
} // namespace

void MW::updateAllConfigValues(bool force_all_values)
{
    const HardwareSettings &hw = hardwareSettings;
    ui->encoderCPRlabel->setText(QString::number(hw.encoderCpr));
    ui->mmclabel_11->setText(QString::number(hw.maxMotorCurrentMa / 1000.0, 'g', 6) +
                             QStringLiteral(" A"));
    ui->indexingmodeLabel->setText(indexingModeText(hw.indexingMode));
    ui->audibleBeebsCheckBox->setChecked(hw.audibleBeeps == 1);
    ui->centeringspringcheckBox->setChecked(hw.centeringSpringEnabled == 1);
    ui->desktopcenteringspringstrengthspinBox->setEnabled(hw.centeringSpringEnabled == 1);
    setBlocked(ui->desktopcenteringspringstrengthspinBox, int(hw.centeringSpringStrength));
    // The check box follows the device both ways, so the window never shows
    // bumpstops on that the device has off.
    const bool bumpstops = hw.bumpstopEnabled == 1;
    ui->EndstopEnabledcheckbox->setChecked(bumpstops);
    setBumpstopBoxesEnabled(bumpstops);
    setBlocked(ui->EndstopFrictionSpinBox, int(hw.bumpstopDamping));
    setBlocked(ui->EndstopMaxforceSpinBox, int(hw.bumpstopMaxStrength));
    setBlocked(ui->EndstopRangeSpinBox_6, int(hw.bumpstopRampRange));

    // Profile 0 is the read-only safe profile; no record, nothing to edit.
    const ProfileRecord *active = activeProfileRecord();
    const bool editable = deviceStatus.activeProfile != 0 && active;
    if (!force_all_values) {
        setProfileControlsEnabled(editable);
        return;
    }

    shownActiveProfile = deviceStatus.activeProfile;
    if (!indicatorTimer->isActive()) {
        const bool isDefault = deviceStatus.activeProfile == deviceStatus.defaultProfile;
        ui->defaultProfileLabel->setText(isDefault ? QStringLiteral("This is the default profile.")
                                                   : QString());
        ui->defaultProfileLabel->setStyleSheet(QStringLiteral("QLabel { color: green;}"));
    }
    {
        const QSignalBlocker blocker(ui->selectverbositycomboBox);
        ui->selectverbositycomboBox->setCurrentIndex(deviceStatus.eventLogVerbosity);
    }

    if (active) {
        const ProfileRecord &p = *active;
        setBlocked(ui->OverallGainSlider, int(p.overallstrength));
        ui->overallgainvaluelabel->setText(QStringLiteral("%1%").arg(p.overallstrength));
        setBlocked(ui->SteeringAngleSpinBox, int(p.steeringrange));
        ui->endstoplocktolocklabel->setText(
            QStringLiteral("%1° (lock-to-lock)").arg(int(p.steeringrange) - 2 * p.bumbstoprange));
        setBlocked(ui->endstopanglespinBox, int(p.bumbstoprange));
        {
            const QSignalBlocker lpf(ui->torque_lpf_comboBox);
            ui->torque_lpf_comboBox->setCurrentIndex(p.kelva_torquebandwidth);
            const QSignalBlocker reconstruction(ui->kelvaFilterComboBox);
            ui->kelvaFilterComboBox->setCurrentIndex(p.kelva_reconfilter1);
        }
        setBlocked(ui->DampingSpinBox, hundredthsToPercent(p.kelva_damping));
        setBlocked(ui->FrictionSpinBox, hundredthsToPercent(p.kelva_friction));
        setBlocked(ui->InertiaSpinBox, hundredthsToPercent(p.kelva_inertia));

        const PeakingNotchCodes codes = decodePeakingNotch(p.kelva_peakingnotchfilter);
        peakingNotchCache[0] = codes.attenuation;
        peakingNotchCache[1] = codes.q;
        peakingNotchCache[2] = codes.centre;
        setBlocked(ui->centerfreqDoubleSpinBox, centreFrequencyHertz(codes.centre));
        setBlocked(ui->qFactorDoubleSpinBox, qFactor(codes.q));
        setBlocked(ui->attenuationDoubleSpinBox, attenuationDecibels(codes.attenuation));

        setSlider(ui->frictionSlider, ui->frictionvaluelabel, uint8_t(p.dxfrictiongain));
        setSlider(ui->dampingslider, ui->dampingeffectvaluelabel, uint8_t(p.dxdampinggain));
        setSlider(ui->springhorizontalSlider, ui->springlabel, p.dxspringgain);
        setSlider(ui->sinehorizontalSlider, ui->sinestrengthlabel, p.dxsinegain);
        setSlider(ui->squarehorizontalSlider, ui->squarestrengthlabel, p.dxsquaregain);
        setSlider(ui->trianglehorizontalSlider, ui->trianglestrengthlabel, p.dxtrianglegain);
        setSlider(ui->sawtoothhorizontalSlider, ui->sawtoothstrengthlabel, p.dxsawtoothgain);
        ui->profilenamelineEdit->setText(profileName(p));
    }

    // After the filter codes: Q and attenuation follow the centre frequency.
    setProfileControlsEnabled(editable);
    refillProfileChoice();
    showStrengthFigures();
}

void MW::refillProfileChoice()
{
    const QSignalBlocker blocker(ui->selectprofilecomboBox);
    ui->selectprofilecomboBox->clear();
    for (const auto &record : profileList)
        ui->selectprofilecomboBox->addItem(profileName(*record));
    if (deviceStatus.defaultProfile < ui->selectprofilecomboBox->count()) {
        QFont bold(QStringLiteral("FontFamily"), 8, 75, false);
        ui->selectprofilecomboBox->setItemData(deviceStatus.defaultProfile, bold, Qt::FontRole);
    }
    ui->selectprofilecomboBox->setCurrentIndex(deviceStatus.activeProfile);
    // Choosing the profile shown here again, after an add or a switch made
    // elsewhere, must activate it.
    lastSelectedIndex = ui->selectprofilecomboBox->currentIndex();
}

void MW::showStrengthFigures()
{
    const ProfileRecord *active = activeProfileRecord();
    if (!active)
        return;
    const HardwareSettings &hw = hardwareSettings;
    ui->actualcurrentlabel->setText(
        maximumCurrentText(hw.maxMotorCurrentMa, active->overallstrength));
    double torque = 0;
    if (estimatedTorqueNm(active->overallstrength, hw.torqueConstant, hw.torqueConstantDivisor,
                          torque)) {
        ui->maximumTorqueLabel->setText(QString::number(torque, 'f', 2) + QStringLiteral(" Nm"));
        ui->maximumTorqueLabel->setStyleSheet(QStringLiteral("QLabel {color: black}"));
    } else {
        ui->maximumTorqueLabel->setText(QStringLiteral("Torque Constant missing"));
        ui->maximumTorqueLabel->setStyleSheet(QStringLiteral("QLabel {color: grey}"));
    }
}

void MW::setProfileControlsEnabled(bool enabled)
{
    QWidget *const controls[] = {
        ui->profilenamelineEdit,      ui->SteeringAngleSpinBox,    ui->endstopanglespinBox,
        ui->OverallGainSlider,        ui->kelvaFilterComboBox,     ui->torque_lpf_comboBox,
        ui->centerfreqDoubleSpinBox,  ui->DampingSpinBox,          ui->FrictionSpinBox,
        ui->InertiaSpinBox,           ui->frictionSlider,          ui->dampingslider,
        ui->springhorizontalSlider,   ui->sinehorizontalSlider,    ui->squarehorizontalSlider,
        ui->sawtoothhorizontalSlider, ui->trianglehorizontalSlider};
    for (QWidget *control : controls)
        control->setEnabled(enabled);
    // Q and attenuation mean nothing while the filter is off.
    const bool filterOn = peakingNotchCache[2] > kFilterOffCentreCode;
    ui->qFactorDoubleSpinBox->setEnabled(enabled && filterOn);
    ui->attenuationDoubleSpinBox->setEnabled(enabled && filterOn);
}

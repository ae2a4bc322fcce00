// Filling the setting controls from the tool's copy of the device settings.
// Every control is set with its signals blocked: only a person's edit may
// count as a change.

#include "actionscolumn.h"
#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "settingtexts.h"
#include "strengthfigures.h"
#include "ui_mw.h"

#include <QSignalBlocker>
#include <QTimer>

namespace {
void setSlider(QSlider *slider, QLabel *valueLabel, int value)
{
    quiet::setValueBlocked(slider, value);
    quiet::setText(valueLabel, QStringLiteral("%1%").arg(value));
}
} // namespace

void MW::updateAllConfigValues(bool force_all_values)
{
    const HardwareSettings &hw = data.hardwareSettings;
    quiet::setText(ui->encoderCPRlabel, QString::number(hw.encoderCpr));
    quiet::setText(ui->mmclabel_11,
                   QString::number(hw.maxMotorCurrentMa / 1000.0, 'g', 6) + QStringLiteral(" A"));
    quiet::setText(ui->indexingmodeLabel, indexingModeText(hw.indexingMode));
    ui->audibleBeebsCheckBox->setChecked(hw.audibleBeeps == 1);
    ui->centeringspringcheckBox->setChecked(hw.centeringSpringEnabled == 1);
    quiet::setEnabled(ui->desktopcenteringspringstrengthspinBox, hw.centeringSpringEnabled == 1);
    quiet::setValueBlocked(ui->desktopcenteringspringstrengthspinBox,
                           int(hw.centeringSpringStrength));
    // The check box follows the device both ways, so the window never shows
    // bumpstops on that the device has off.
    const bool bumpstops = hw.bumpstopEnabled == 1;
    ui->EndstopEnabledcheckbox->setChecked(bumpstops);
    setBumpstopBoxesEnabled(bumpstops);
    quiet::setValueBlocked(ui->EndstopFrictionSpinBox, int(hw.bumpstopDamping));
    quiet::setValueBlocked(ui->EndstopMaxforceSpinBox, int(hw.bumpstopMaxStrength));
    quiet::setValueBlocked(ui->EndstopRangeSpinBox_6, int(hw.bumpstopRampRange));

    // Profile 0 is the read-only safe profile; no record, nothing to edit.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    const bool editable = link.deviceStatus.activeProfile != 0 && active;
    showSafeProfileLock(link.deviceStatus.activeProfile == 0);
    if (!force_all_values) {
        setProfileControlsEnabled(editable);
        return;
    }

    shownActiveProfile = link.deviceStatus.activeProfile;
    if (!indicatorTimer->isActive()) {
        const bool isDefault = link.deviceStatus.activeProfile == link.deviceStatus.defaultProfile;
        quiet::setText(ui->defaultProfileLabel,
                       isDefault ? QStringLiteral("This is the default profile.") : QString());
        quiet::setStyleSheet(ui->defaultProfileLabel, QStringLiteral("QLabel { color: green;}"));
    }
    actionsColumn->showVerbosity(link.deviceStatus.eventLogVerbosity);

    if (active) {
        const ProfileRecord &p = *active;
        quiet::setValueBlocked(ui->OverallGainSlider, int(p.overallstrength));
        quiet::setText(ui->overallgainvaluelabel, QStringLiteral("%1%").arg(p.overallstrength));
        quiet::setValueBlocked(ui->SteeringAngleSpinBox, int(p.steeringrange));
        quiet::setText(
            ui->endstoplocktolocklabel,
            QStringLiteral("%1° (lock-to-lock)").arg(int(p.steeringrange) - 2 * p.bumbstoprange));
        quiet::setValueBlocked(ui->endstopanglespinBox, int(p.bumbstoprange));
        {
            const QSignalBlocker lpf(ui->torque_lpf_comboBox);
            ui->torque_lpf_comboBox->setCurrentIndex(p.kelva_torquebandwidth);
            const QSignalBlocker reconstruction(ui->kelvaFilterComboBox);
            ui->kelvaFilterComboBox->setCurrentIndex(p.kelva_reconfilter1);
        }
        quiet::setValueBlocked(ui->DampingSpinBox, hundredthsToPercent(p.kelva_damping));
        quiet::setValueBlocked(ui->FrictionSpinBox, hundredthsToPercent(p.kelva_friction));
        quiet::setValueBlocked(ui->InertiaSpinBox, hundredthsToPercent(p.kelva_inertia));

        const PeakingNotchCodes codes = decodePeakingNotch(p.kelva_peakingnotchfilter);
        peakingNotchCache[0] = codes.attenuation;
        peakingNotchCache[1] = codes.q;
        peakingNotchCache[2] = codes.centre;
        quiet::setValueBlocked(ui->centerfreqDoubleSpinBox, centreFrequencyHertz(codes.centre));
        quiet::setValueBlocked(ui->qFactorDoubleSpinBox, qFactor(codes.q));
        quiet::setValueBlocked(ui->attenuationDoubleSpinBox,
                               attenuationDecibels(codes.attenuation));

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
    for (const auto &record : data.profileList)
        ui->selectprofilecomboBox->addItem(profileName(*record));
    if (link.deviceStatus.defaultProfile < ui->selectprofilecomboBox->count()) {
        // Bold is weight 75 on Qt 5's scale and 700 on Qt 6's.
        QFont bold(QStringLiteral("FontFamily"), 8, QFont::Bold, false);
        ui->selectprofilecomboBox->setItemData(link.deviceStatus.defaultProfile, bold,
                                               Qt::FontRole);
    }
    ui->selectprofilecomboBox->setCurrentIndex(link.deviceStatus.activeProfile);
    // Choosing the profile shown here again, after an add or a switch made
    // elsewhere, must activate it.
    lastSelectedIndex = ui->selectprofilecomboBox->currentIndex();
}

void MW::showStrengthFigures()
{
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active)
        return;
    const HardwareSettings &hw = data.hardwareSettings;
    quiet::setText(ui->actualcurrentlabel,
                   maximumCurrentText(hw.maxMotorCurrentMa, active->overallstrength));
    double torque = 0;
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

// The safe profile can be neither deleted nor renamed: the controls say so
// rather than ask and then do nothing.
void MW::showSafeProfileLock(bool safeProfile)
{
    quiet::setEnabled(ui->deleteprofilepushbutton, !safeProfile);
    const QString why = QStringLiteral("Profile 0 is the read-only safe profile: it cannot be %1.");
    const QString deleteTip = safeProfile ? why.arg(QLatin1String("deleted")) : QString();
    const QString nameTip = safeProfile ? why.arg(QLatin1String("renamed")) : profileNameToolTip;
    if (ui->deleteprofilepushbutton->toolTip() != deleteTip)
        ui->deleteprofilepushbutton->setToolTip(deleteTip);
    if (ui->profilenamelineEdit->toolTip() != nameTip)
        ui->profilenamelineEdit->setToolTip(nameTip);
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
        quiet::setEnabled(control, enabled);
    // Q and attenuation mean nothing while the filter is off.
    const bool filterOn = peakingNotchCache[2] > kFilterOffCentreCode;
    quiet::setEnabled(ui->qFactorDoubleSpinBox, enabled && filterOn);
    quiet::setEnabled(ui->attenuationDoubleSpinBox, enabled && filterOn);
}

/*
 * Shows and edits the hardware block of DeviceData for the hardware tab. showSettings copies the
 * block into the controls. Each user edit writes the matching field of data.hardwareSettings and
 * sets settingsModel.settingsChanged, and the sending is left to the settings model. The check
 * boxes use clicked, which only user action fires, so the setChecked calls in showSettings write
 * nothing back. The spin boxes use valueChanged, so they are set with their signals blocked.
 */
#include "hardwarepanel.h"

#include "devicedata.h"
#include "quietwidgets.h"
#include "settingsmodel.h"
#include "settingtexts.h"
#include "ui_hardwarepanel.h"

HardwarePanel::HardwarePanel(DeviceData &deviceData, SettingsModel &model, QWidget *parent)
    : QGroupBox(parent), data(deviceData), settingsModel(model), ui(new Ui::HardwarePanel)
{
    ui->setupUi(this);
    setStyleSheet(QStringLiteral("QGroupBox {border:none;}"));
}

HardwarePanel::~HardwarePanel()
{
    delete ui;
}

void HardwarePanel::showSettings(const HardwareSettings &hw)
{
    quiet::setText(ui->encoderCPRlabel, QString::number(hw.encoderCpr));
    // The device gives milliamps. For example, 12500 shows as "12.5 A", with up to six significant
    // digits.
    quiet::setText(ui->mmclabel_11,
                   QString::number(hw.maxMotorCurrentMa / 1000.0, 'g', 6) + QStringLiteral(" A"));
    quiet::setText(ui->indexingmodeLabel, indexingModeText(hw.indexingMode));
    // These flags are bytes, and only exactly 1 counts as on.
    ui->audibleBeebsCheckBox->setChecked(hw.audibleBeeps == 1);
    ui->centeringspringcheckBox->setChecked(hw.centeringSpringEnabled == 1);
    // The strength box is usable only while the spring is on. The click handler below keeps it in
    // step.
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
}

void HardwarePanel::setBumpstopBoxesEnabled(bool enabled)
{
    quiet::setEnabled(ui->EndstopMaxforceSpinBox, enabled);
    quiet::setEnabled(ui->EndstopFrictionSpinBox, enabled);
    quiet::setEnabled(ui->EndstopRangeSpinBox_6, enabled);
}

void HardwarePanel::on_audibleBeebsCheckBox_clicked(bool checked)
{
    data.hardwareSettings.audibleBeeps = checked ? 1 : 0;
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_EndstopEnabledcheckbox_clicked(bool checked)
{
    data.hardwareSettings.bumpstopEnabled = checked ? 1 : 0;
    // Enables or disables the three bumpstop boxes along with the flag, as showSettings does.
    setBumpstopBoxesEnabled(checked);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_centeringspringcheckBox_clicked(bool checked)
{
    data.hardwareSettings.centeringSpringEnabled = checked ? 1 : 0;
    ui->desktopcenteringspringstrengthspinBox->setEnabled(checked);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_EndstopRangeSpinBox_6_valueChanged(int value)
{
    // Stored as uint8_t, so only the low byte of the box's value is kept. The same applies to the
    // three handlers below.
    data.hardwareSettings.bumpstopRampRange = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_EndstopFrictionSpinBox_valueChanged(int value)
{
    data.hardwareSettings.bumpstopDamping = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_EndstopMaxforceSpinBox_valueChanged(int value)
{
    data.hardwareSettings.bumpstopMaxStrength = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_desktopcenteringspringstrengthspinBox_valueChanged(int value)
{
    data.hardwareSettings.centeringSpringStrength = uint8_t(value);
    settingsModel.settingsChanged = true;
}

void HardwarePanel::on_motorconfigpushbutton_clicked()
{
    emit motorSetupAsked();
}

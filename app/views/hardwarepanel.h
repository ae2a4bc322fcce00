#pragma once

#include <QGroupBox>

struct DeviceData;
class SettingsModel;
struct HardwareSettings;

namespace Ui {
class HardwarePanel;
}

// The hardware setup tab: what the motor set-up found, the beeps, the
// bumpstops and the desktop centering spring, and the way into the motor
// set-up. An edit goes into the hardware block and waits in the settings
// model; auto-apply sends it.
class HardwarePanel : public QGroupBox
{
    Q_OBJECT

public:
    HardwarePanel(DeviceData &data, SettingsModel &settingsModel, QWidget *parent = nullptr);
    ~HardwarePanel() override;

    // Every control as the block says, with the spin boxes' signals blocked.
    void showSettings(const HardwareSettings &hw);
    void setBumpstopBoxesEnabled(bool enabled);

signals:
    void motorSetupAsked();

private slots:
    void on_audibleBeebsCheckBox_clicked(bool checked);
    void on_EndstopEnabledcheckbox_clicked(bool checked);
    void on_centeringspringcheckBox_clicked(bool checked);
    void on_EndstopRangeSpinBox_6_valueChanged(int value);
    void on_EndstopFrictionSpinBox_valueChanged(int value);
    void on_EndstopMaxforceSpinBox_valueChanged(int value);
    void on_desktopcenteringspringstrengthspinBox_valueChanged(int value);
    void on_motorconfigpushbutton_clicked();

private:
    DeviceData &data;
    SettingsModel &settingsModel;
    Ui::HardwarePanel *ui;
};

#pragma once

#include "profilefields.h"

#include <QPointer>
#include <QWidget>

struct DeviceData;
class DeviceLink;
class DeviceSession;
class QDialog;
class QLabel;
class SettingsModel;

namespace Ui {
class ProfileEditor;
}

// The active profile's settings on the profiles tab: steering and strength,
// the game effects and the drive's filters. An edit goes into the active
// profile's record and waits in the settings model; auto-apply sends it.
class ProfileEditor : public QWidget
{
    Q_OBJECT

public:
    ProfileEditor(DeviceSession &session, SettingsModel &settingsModel, QWidget *parent = nullptr);
    ~ProfileEditor() override;

    // Fills the controls from the profile at `index`, its record if there is
    // one, with their signals blocked: only a person's edit may count as a
    // change.
    void showProfile(int index, const ProfileRecord *record);
    // The profile the controls were last filled from.
    int shownProfile() const { return shownActiveProfile; }
    void setControlsEnabled(bool enabled);
    // The maximum current and torque the overall strength gives.
    void showStrengthFigures();

    // Says the range cannot change while the wheel is off centre; closes by
    // itself once the wheel is back near the centre.
    QPointer<QDialog> steeringWarningDialog;

public slots:
    void closeSteeringWarningNearCentre(float degrees);

private slots:
    void on_SteeringAngleSpinBox_editingFinished();
    void on_endstopanglespinBox_valueChanged(int value);
    void on_OverallGainSlider_sliderMoved(int value);
    void on_OverallGainSlider_valueChanged(int value);
    void on_torque_lpf_comboBox_currentIndexChanged(int index);
    void on_kelvaFilterComboBox_activated(int index);
    void on_centerfreqDoubleSpinBox_valueChanged(double hertz);
    void on_qFactorDoubleSpinBox_valueChanged(double q);
    void on_attenuationDoubleSpinBox_valueChanged(double decibels);
    void on_DampingSpinBox_valueChanged(double percent);
    void on_FrictionSpinBox_valueChanged(double percent);
    void on_InertiaSpinBox_valueChanged(double percent);
    void on_sinehorizontalSlider_valueChanged(int value);
    void on_sinehorizontalSlider_sliderMoved(int value);
    void on_squarehorizontalSlider_valueChanged(int value);
    void on_squarehorizontalSlider_sliderMoved(int value);
    void on_sawtoothhorizontalSlider_valueChanged(int value);
    void on_sawtoothhorizontalSlider_sliderMoved(int value);
    void on_trianglehorizontalSlider_valueChanged(int value);
    void on_trianglehorizontalSlider_sliderMoved(int value);
    void on_springhorizontalSlider_valueChanged(int value);
    void on_springhorizontalSlider_sliderMoved(int value);
    void on_dampingslider_valueChanged(int value);
    void on_dampingslider_sliderMoved(int value);
    void on_frictionSlider_valueChanged(int value);
    void on_frictionSlider_sliderMoved(int value);

private:
    void storePeakingNotch();
    template <typename Gain>
    void storeEffectGain(Gain ProfileRecord::*gain, QLabel *valueLabel, int value);

    DeviceLink &link;
    DeviceData &data;
    SettingsModel &settingsModel;
    Ui::ProfileEditor *ui;
    PeakingNotchCodes peakingNotch; // what the filter's three controls say
    int shownActiveProfile = -1;
};

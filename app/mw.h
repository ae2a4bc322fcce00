#pragma once

#include "devicesession.h"
#include "firmwareversion.h"
#include "settingsmodel.h"
#include "wirerecords.h"

#include <QDialog>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

class ActionsColumn;
class QDialog;
class QLabel;
class QTimer;

namespace Ui {
class MW;
}

// The main window. Its work is split by concern over several files: the
// status loop (statusloop.cpp), the wheel display (wheelview.cpp), the
// settings view (settingsview.cpp), the setting controls
// (profiles/settingcontrols.cpp) and the dialogs it opens (opendialogs.cpp);
// the column beside the tabs is a view of its own (views/actionscolumn.h).
class MW : public QMainWindow
{
    Q_OBJECT

public:
    explicit MW(DeviceSession &deviceSession, QWidget *parent = nullptr);
    ~MW() override;

    // The edits waiting for the device and the one way they are sent.
    SettingsModel settingsModel;

    // Window state the slots share.
    bool firstStatusSeen = false;         // the one-time checks have run
    int peakingNotchCache[3] = {0, 0, 0}; // attenuation, Q and centre-frequency codes
    int lastSelectedIndex = -1;
    int shownActiveProfile = -1;      // the profile the controls were last filled from
    QString lastProfileFilePath;      // where the profile file dialogs open next
    FirmwareVersion includedFirmware; // the image shipped beside the tool
    QString includedFirmwarePath;
    QString firmwareImagePath; // what an update flashes; empty while none is known

    QPointer<QDialog> steeringWarningDialog;
    QPointer<QDialog> analogDialog;
    QPointer<QDialog> resetCenterDialog;
    QPointer<QDialog> reorderDialog;
    QPointer<QDialog> diagnosisDialog;

public slots:
    void statusUpdate();
    void wheelUpdate();
    void wheelUIUpdate();
    void updateAllConfigValues(bool force_all_values);
    void setProfileControlsEnabled(bool enabled);
    void settingschangedblink();
    void autoApplySettings();
    void flash_delay_elapsed();
    void loadSaveIndicatorTimeout();

    // The profile file buttons without their file dialogs (profilefileslots.cpp).
    void exportProfilesTo(const QString &path);
    void importProfilesFrom(const QString &path);

private slots:
    void on_motorconfigpushbutton_clicked();
    void on_allowaccesspushButton_clicked(); // accessfix.cpp

    // Setting controls (settingcontrols.cpp)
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
    void on_audibleBeebsCheckBox_clicked(bool checked);
    void on_EndstopEnabledcheckbox_clicked(bool checked);
    void on_centeringspringcheckBox_clicked(bool checked);
    void on_EndstopRangeSpinBox_6_valueChanged(int value);
    void on_EndstopFrictionSpinBox_valueChanged(int value);
    void on_EndstopMaxforceSpinBox_valueChanged(int value);
    void on_desktopcenteringspringstrengthspinBox_valueChanged(int value);

    // Profile management (profilemanagementslots.cpp), the profile file
    // (profilefileslots.cpp) and centre reset (drivemodeslots.cpp)
    void on_addprofilepushbutton_clicked();
    void on_copyprofilepushButton_clicked();
    void on_deleteprofilepushbutton_clicked();
    void on_setdefaultprofilepushbutton_clicked();
    void on_reorderProfilesPushButton_clicked();
    void on_selectprofilecomboBox_currentIndexChanged(int index);
    void on_profilenamelineEdit_editingFinished();
    void on_exportprofilespushButton_clicked();
    void on_importprofilespushButton_clicked();
    void on_resetWheelCenterpushButton_clicked();

private:
    void wireActions();

    // The status loop's pieces, in the order a pass runs them.
    void runOneTimeChecks();
    void showConnectedStatus();
    void showEstopAndFaults();
    bool driveUsbConfigShown() const;
    void showButtonsAndEffects();
    void handleOperatingMode();
    void showActiveProfileName();
    void disconnectedPass();
    void showDisconnected();
    void setDeviceFactsKnown(bool known);
    void closeDeviceDialogs();
    void setBumpstopBoxesEnabled(bool enabled);
    void setMainAreasEnabled(bool enabled);
    void setWheelPositionEnabled(bool enabled);
    void refillProfileChoice();
    void showSafeProfileLock(bool safeProfile);
    void showStrengthFigures();
    void storePeakingNotch();
    template <typename Gain>
    void storeEffectGain(Gain ProfileRecord::*gain, QLabel *valueLabel, int value);
    void showStopPrompt(QDialog *prompt);
    void runMotorWizard();
    int runModalToWindow(QDialog *dialog);
    // What the operating-mode line says while a wizard has the device.
    void showWizardAtWork(const QString &text);
    void refreshAfterProfileChange();
    QString chooseProfileFile(bool forSaving);
    void showProfileFileOutcome(const QString &text, const QString &styleSheet,
                                const QString &details = QString());
    // The firmware update (firmwareupdate.cpp).
    void runFirmwareUpdate();
    bool chooseFirmwareImage();
    bool tooOldUpdatePossible();
    void offerRestoreAfterUpdate();
    void openAnalogDialog();
    void openDiagnosis();

    DeviceSession &session;
    DeviceLink &link;
    DeviceData &data;
    Ui::MW *ui;
    ActionsColumn *actionsColumn;
    QTimer *statusTimer;
    QTimer *wheelTimer;
    QTimer *blinkTimer;
    QTimer *autoApplyTimer;
    QTimer *indicatorTimer;
    QPixmap wheelImage;
    float shownWheelAngle = 0.0f; // the angle the wheel picture was last turned to
    bool wheelPictureShown = false;
    bool insideStatusUpdate = false;
    QString profileNameToolTip; // what the name field says while it can be edited
};

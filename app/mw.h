#pragma once

#include "devicesession.h"
#include "firmwareversion.h"
#include "settingsmodel.h"
#include "wheeldisplay.h"
#include "wirerecords.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

class ActionsColumn;
class HardwarePanel;
class ProfileEditor;
class QDialog;
class QTimer;
class gameprofilesgroupbox;

namespace Ui {
class MW;
}

// The main window. Its work is split by concern over several files: the
// status loop (statusloop.cpp), the wheel display (wheelview.cpp), the
// settings view (settingsview.cpp) and the dialogs it opens
// (opendialogs.cpp); the profile's settings, the hardware setup and the
// column beside the tabs are views of their own (views/).
class MW : public QMainWindow
{
    Q_OBJECT

public:
    explicit MW(DeviceSession &deviceSession, QWidget *parent = nullptr);
    ~MW() override;

    // The edits waiting for the device and the one way they are sent.
    SettingsModel settingsModel;

    // Window state the slots share.
    bool firstStatusSeen = false; // the one-time checks have run
    int lastSelectedIndex = -1;
    QString lastProfileFilePath;      // where the profile file dialogs open next
    FirmwareVersion includedFirmware; // the image shipped beside the tool
    QString includedFirmwarePath;
    QString firmwareImagePath; // what an update flashes; empty while none is known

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
    // Runs the reminder's blink while the wheel base holds unsaved settings,
    // and otherwise shows it once, as it stands now.
    void followSaveReminder();
    void autoApplySettings();
    void flash_delay_elapsed();
    void loadSaveIndicatorTimeout();

    // The profile file buttons without their file dialogs (profilefileslots.cpp).
    void exportProfilesTo(const QString &path);
    void importProfilesFrom(const QString &path);

private slots:
    void on_allowaccesspushButton_clicked(); // accessfix.cpp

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
    void placeViews();
    void wireViews();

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
    void setMainAreasEnabled(bool enabled);
    void setWheelPositionEnabled(bool enabled);
    void refillProfileChoice();
    void showSafeProfileLock(bool safeProfile);
    void showStopPrompt(QDialog *prompt);
    void runMotorWizard();
    void openMotorSetup();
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
    // The live display (wheelview.cpp): the last report shown, and whether
    // anybody can see it.
    void showWheelInput(bool withAngleText);
    bool wheelDisplaySeen() const;
    void watchWheelDisplay();

    DeviceSession &session;
    DeviceLink &link;
    DeviceData &data;
    Ui::MW *ui;
    ProfileEditor *profileEditor;
    gameprofilesgroupbox *gameProfiles;
    HardwarePanel *hardwarePanel;
    ActionsColumn *actionsColumn;
    QTimer *statusTimer;
    QTimer *wheelTimer;
    QTimer *blinkTimer;
    QTimer *autoApplyTimer;
    QTimer *indicatorTimer;
    WheelInputTexts wheelTexts;
    bool wheelDisplayMissed = false; // a report came while nobody could see the display
    bool insideStatusUpdate = false;
    QString profileNameToolTip; // what the name field says while it can be edited
};

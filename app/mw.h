#pragma once

#include "devicesession.h"
#include "firmwareversion.h"
#include "settingsmodel.h"
#include "wheeldisplay.h"
#include "wirerecords.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class ActionsColumn;
class HardwarePanel;
class ProfileBar;
class StatusPanel;
class WheelView;
class LiveView;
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
    bool firstStatusSeen = false;     // the one-time checks have run
    FirmwareVersion includedFirmware; // the image shipped beside the tool
    QString includedFirmwarePath;
    QString firmwareImagePath; // what an update flashes; empty while none is known

    QPointer<QDialog> analogDialog;
    QPointer<QDialog> resetCenterDialog;
    QPointer<QDialog> diagnosisDialog;

    // The tray's hold on the window (app/tray/). A person closing the window
    // asks `closesToTray` whether to hide it instead; hidden, only the status
    // pass and the game watcher run, no wheel frame and no painting.
    void setClosesToTray(std::function<bool()> decide) { closesToTray = std::move(decide); }
    void hideToTray();
    void showFromTray();
    gameprofilesgroupbox *gameProfilesGroup() const { return gameProfiles; }
    // No profile is chosen for the user while a dialog or a long sequence
    // has the device (the game watcher and the tray ask).
    bool profileChoiceHeldOff() const;

signals:
    void shownChanged(bool shown);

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

    // The profile file buttons without their file dialogs.
    void exportProfilesTo(const QString &path);
    void importProfilesFrom(const QString &path);
    // What choosing a profile in the profile box does; the game watcher and
    // the tray too.
    void chooseProfile(int index);

    // Opens the Live tab, building its view the first time.
    LiveView *showLiveView();

    void openDiagnosis();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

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
    void showStopPrompt(QDialog *prompt);
    void runMotorWizard();
    void openMotorSetup();
    // What the operating-mode line says while a wizard has the device.
    void showWizardAtWork(const QString &text);
    void refreshAfterProfileChange();
    // The firmware update (firmwareupdate.cpp).
    void runFirmwareUpdate();
    bool chooseFirmwareImage();
    bool tooOldUpdatePossible();
    void offerRestoreAfterUpdate();
    void openAnalogDialog();
    void openResetCenterDialog();

    DeviceSession &session;
    DeviceLink &link;
    DeviceData &data;
    Ui::MW *ui;
    StatusPanel *statusPanel;
    WheelView *wheelView;
    ProfileBar *profileBar;
    ProfileEditor *profileEditor;
    gameprofilesgroupbox *gameProfiles;
    HardwarePanel *hardwarePanel;
    ActionsColumn *actionsColumn;
    QWidget *liveTab;
    LiveView *liveView = nullptr;
    QTimer *statusTimer;
    QTimer *wheelTimer;
    QTimer *blinkTimer;
    QTimer *autoApplyTimer;
    bool insideStatusUpdate = false;
    bool inTray = false;
    std::function<bool()> closesToTray;
};

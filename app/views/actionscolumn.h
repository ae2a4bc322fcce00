#pragma once

#include <QWidget>

class DeviceLink;
class DeviceSession;
class QTimer;
class SettingsModel;
struct DeviceData;

namespace Ui {
class ActionsColumn;
}

// The column beside the tabs: save and reload, the reminder of unsaved
// settings, resetting the effects, the analog axes, the drive's USB
// configuration mode, starting over, the event log and its verbosity; then
// Diagnose, the firmware update and the tool's version.
class ActionsColumn : public QWidget
{
    Q_OBJECT

public:
    ActionsColumn(DeviceSession &session, SettingsModel &settingsModel, QWidget *parent = nullptr);
    ~ActionsColumn() override;

    // The drive's USB link is handed to the drive's own PC tool: the button
    // says how to take it back.
    bool kelvaConfigMode() const { return driveUsbConfig; }
    void showKelvaConfigMode(bool on);

    void setActionsEnabled(bool enabled);
    // What may be done while the drive belongs to its own PC tool.
    void showForDriveUsbConfig();
    // What may be done with a wheel base that is there: Save only with edits
    // that are safe to apply, and not while the flash is busy.
    void showForDevice(bool unsafeToApply);
    // The edits checked against where the wheel stands: the note and Save.
    void showApplySafety(bool unsafe);
    // One step of the reminder under Save: it blinks while the wheel base
    // holds settings its flash does not.
    void showSaveReminder(bool connected, bool unsaved);
    void clearSaveReminder();
    void showVerbosity(int level);
    void setAnalogsEnabled(bool enabled);
    void enableFirmwareUpdate();

public slots:
    // A save or reload from anywhere holds Save and Reload while the flash is busy.
    void holdForFlash(bool busy);
    void flashDelayElapsed();

signals:
    void statusMessage(const QString &text, int timeoutMs);
    // A status pass now rather than within a second.
    void statusPassAsked();
    void analogDialogAsked();
    void diagnosisAsked();
    void firmwareUpdateAsked();
    // Nothing may be edited while the drive belongs to the other tool.
    void driveUsbConfigEntered();
    void driveUsbConfigLeft();

private slots:
    void on_SaveToFlashButton_clicked();
    void on_ReloadFlashButton_clicked();
    void on_resetFFBpushbutton_clicked();
    void on_configureanalogspushbutton_clicked();
    void on_wendelPushbutton_clicked();
    void on_RestartEverythingFromScratchButton_clicked();
    void on_downloadeventlogpushButton_clicked();
    void on_setverbositypushButton_clicked();
    void on_diagnosepushButton_clicked();
    void on_fwupdatepushButton_clicked();

private:
    DeviceLink &link;
    DeviceData &data;
    SettingsModel &settingsModel;
    Ui::ActionsColumn *ui;
    QTimer *flashDelayTimer;
    bool driveUsbConfig = false;
    bool blinkPhase = false;
};

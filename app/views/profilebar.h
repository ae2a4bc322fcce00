#pragma once

#include <QPointer>
#include <QWidget>

class DeviceSession;
class SettingsModel;
class QDialog;
class QTimer;
struct ProfileRecord;

namespace Ui {
class ProfileBar;
}

// The rows above the profile's settings: which profile is active (the
// profile box, as the game watcher and the tray choose too), its name and
// whether it is the default; add, copy, delete, make default and reorder;
// export the profiles to a file and add those of a file. Each action tells
// the device at once and then asks the window to read it back.
class ProfileBar : public QWidget
{
    Q_OBJECT

public:
    ProfileBar(DeviceSession &session, SettingsModel &settingsModel, QWidget *parent = nullptr);
    ~ProfileBar() override;

    // The profile box filled from the device's list, the active one chosen.
    void showProfiles();
    // The active profile's name and whether it is the default one.
    void showActiveProfile(const ProfileRecord *active);
    void setNameEditable(bool editable);
    // Profile 0 can be neither deleted nor renamed: the controls say so.
    void showSafeProfileLock(bool safeProfile);
    // While the wheel base is away nothing says it is the default.
    void forgetDefault();

    // What choosing a profile in the box does.
    void chooseProfile(int index);
    // The profile file buttons without their file dialogs.
    void exportProfilesTo(const QString &path);
    void importProfilesFrom(const QString &path);
    // The file outcome's few seconds are over.
    void clearFileOutcome();

    QPointer<QDialog> reorderDialog;

signals:
    // The device's profiles or the active one changed: read them back.
    void profilesChanged();
    void profileChosen();
    // The same profiles in another order: show them again.
    void profilesReordered();
    // A question or a long sequence has the device: the status loop waits,
    // and goes on after `afterMs` (0: at its usual pace).
    void statusPassesHeld();
    void statusPassesResumed(int afterMs);
    void statusPassAsked();

private slots:
    void on_addprofilepushbutton_clicked();
    void on_copyprofilepushButton_clicked();
    void on_deleteprofilepushbutton_clicked();
    void on_setdefaultprofilepushbutton_clicked();
    void on_reorderProfilesPushButton_clicked();
    void on_selectprofilecomboBox_currentIndexChanged(int index);
    void on_profilenamelineEdit_editingFinished();
    void on_exportprofilespushButton_clicked();
    void on_importprofilespushButton_clicked();

private:
    QString chooseProfileFile(bool forSaving);
    void showFileOutcome(const QString &text, const QString &styleSheet,
                         const QString &details = QString());

    DeviceSession &session;
    SettingsModel &settingsModel;
    Ui::ProfileBar *ui;
    QTimer *indicatorTimer; // how long the file outcome shows
    int lastSelectedIndex = -1;
    QString lastProfileFilePath; // where the profile file dialogs open next
    QString profileNameToolTip;  // what the name field says while it can be edited
};

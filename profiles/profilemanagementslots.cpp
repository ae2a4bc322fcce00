// The profile management row: add, copy, delete, make default, reorder,
// choose and rename profiles. Each action tells the device at once (through
// profilemanagement.h) and then refreshes the window from the device.

#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "profiledeleteconfirmdialog.h"
#include "profilefields.h"
#include "profilemanagement.h"
#include "profilereorderdialog.h"
#include "status.h"
#include "ui_mw.h"

#include <QTimer>

void MW::refreshAfterProfileChange()
{
    refillProfileChoice();
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::on_addprofilepushbutton_clicked()
{
    if (addNewProfile() != ProfileAction::Refused)
        refreshAfterProfileChange();
}

void MW::on_copyprofilepushButton_clicked()
{
    if (copyActiveProfile() != ProfileAction::Refused)
        refreshAfterProfileChange();
}

void MW::on_deleteprofilepushbutton_clicked()
{
    // The profile deleted is the one the user was asked about. While the
    // question is open the status loop and the game watcher hold off; a
    // switch made by another program shows in a fresh status (not asked for
    // while the device is busy with its flash, as the status loop does not).
    const uint16_t asked = deviceStatus.activeProfile;
    statusTimer->stop();
    profiledeleteconfirmdialog confirm;
    if (const ProfileRecord *active = activeProfileRecord())
        confirm.setProfile(asked, profileName(*active));
    if (confirm.exec() == QDialog::Accepted) {
        const bool stillActive =
            (flashBusy || askQuorvaneStatusNew()) && deviceStatus.activeProfile == asked;
        if (!stillActive)
            refreshAfterProfileChange();
        else if (deleteProfile(asked) != ProfileAction::Refused) {
            statusUpdate();
            updateAllConfigValues(true);
        }
    }
    statusTimer->start();
}

void MW::on_setdefaultprofilepushbutton_clicked()
{
    makeDefaultProfile(deviceStatus.activeProfile);
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::on_selectprofilecomboBox_currentIndexChanged(int index)
{
    if (index < 0 || index == lastSelectedIndex)
        return;
    selectProfile(uint16_t(index));
    lastSelectedIndex = index;
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::on_profilenamelineEdit_editingFinished()
{
    const uint16_t active = deviceStatus.activeProfile;
    if (active == 0) {
        // The safe profile keeps its name.
        ui->profilenamelineEdit->setText(profileList.empty() ? QString()
                                                             : profileName(*profileList[0]));
        return;
    }
    const QString name = ui->profilenamelineEdit->text();
    if (name == ui->selectprofilecomboBox->currentText())
        return;
    if (!renameProfile(active, name))
        return;
    refillProfileChoice();
    settingsChanged = true; // auto-apply sends the new name
}

void MW::on_reorderProfilesPushButton_clicked()
{
    auto *dialog = new profileReorderDialog(this);
    reorderDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    statusTimer->stop();
    if (dialog->exec() == QDialog::Accepted)
        updateAllConfigValues(true);
    statusTimer->start();
}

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
    if (addNewProfile(link, data) != ProfileAction::Refused)
        refreshAfterProfileChange();
}

void MW::on_copyprofilepushButton_clicked()
{
    if (copyActiveProfile(link, data) != ProfileAction::Refused)
        refreshAfterProfileChange();
}

void MW::on_deleteprofilepushbutton_clicked()
{
    // The profile deleted is the one the user was asked about. While the
    // question is open the status loop and the game watcher hold off; a
    // switch made by another program shows in a fresh status (not asked for
    // while the device is busy with its flash, as the status loop does not).
    const uint16_t asked = link.deviceStatus.activeProfile;
    statusTimer->stop();
    profiledeleteconfirmdialog confirm;
    if (const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus))
        confirm.setProfile(asked, profileName(*active));
    if (confirm.exec() == QDialog::Accepted) {
        const bool stillActive = (link.flashBusy() || askQuorvaneStatusNew(link)) &&
                                 link.deviceStatus.activeProfile == asked;
        if (!stillActive)
            refreshAfterProfileChange();
        else if (deleteProfile(link, data, asked) != ProfileAction::Refused) {
            statusUpdate();
            updateAllConfigValues(true);
        }
    }
    statusTimer->start();
}

void MW::on_setdefaultprofilepushbutton_clicked()
{
    makeDefaultProfile(link, link.deviceStatus.activeProfile);
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::on_selectprofilecomboBox_currentIndexChanged(int index)
{
    if (index < 0 || index == lastSelectedIndex)
        return;
    selectProfile(link, uint16_t(index));
    lastSelectedIndex = index;
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::on_profilenamelineEdit_editingFinished()
{
    const uint16_t active = link.deviceStatus.activeProfile;
    if (active == 0) {
        // The safe profile keeps its name.
        ui->profilenamelineEdit->setText(
            data.profileList.empty() ? QString() : profileName(*data.profileList[0]));
        return;
    }
    const QString name = ui->profilenamelineEdit->text();
    if (name == ui->selectprofilecomboBox->currentText())
        return;
    if (!renameProfile(data, active, name))
        return;
    refillProfileChoice();
    settingsModel.settingsChanged = true; // auto-apply sends the new name
}

void MW::on_reorderProfilesPushButton_clicked()
{
    auto *dialog = new profileReorderDialog(session, this);
    reorderDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    statusTimer->stop();
    if (dialog->exec() == QDialog::Accepted)
        updateAllConfigValues(true);
    statusTimer->start();
}

// Handing the drive's USB link to the drive's own PC tool and taking it
// back, and setting the wheel centre for this session.

#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "kelvaconfigconfirmationdialog.h"
#include "mw.h"
#include "resetcenterdialog.h"
#include "ui_mw.h"

void MW::on_wendelPushbutton_clicked()
{
    if (!kelvaConfigMode) {
        auto *confirm = new kelvaconfigconfirmationdialog(this);
        kelvaConfigDialog = confirm;
        const bool accepted = confirm->exec() == QDialog::Accepted;
        delete kelvaConfigDialog.data();
        if (!accepted)
            return;
        // Nothing may be edited while the drive belongs to the other tool;
        // the status loop gives the advanced group back once the device is in the mode.
        setMainAreasEnabled(false);
        ui->wendelPushbutton->setText(QStringLiteral("Disable Kelva USB configuration"));
        sendCommand(link, Command::ReleaseDriveBus);
        kelvaConfigMode = true;
        return;
    }
    ui->advancedActionsGroupBox->setEnabled(false);
    ui->wendelPushbutton->setText(QStringLiteral("Enable Kelva USB configuration"));
    ui->hardwaresetupgroupBox->setEnabled(true);
    setBumpstopBoxesEnabled(data.hardwareSettings.bumpstopEnabled == 1);
    ui->OverviewTab->setEnabled(true);
    ui->ProfilesTab->setEnabled(true);
    sendCommand(link, Command::RegainDriveBus);
    kelvaConfigMode = false;
    // The other tool may have changed what the drive holds.
    link.reloadAllRequested = true;
}

void MW::on_resetWheelCenterpushButton_clicked()
{
    auto *dialog = new resetcenterdialog(link, this);
    resetCenterDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// The firmware update's place in the main window: the button, the choice of
// an image when none ships with the tool, the compulsory update's guard, and
// the offer to restore what an update lost.

#include "appdiagnostics.h"
#include "devicebackup.h"
#include "devicelink.h"
#include "fwupdatewizard.h"
#include "mw.h"
#include "toolpaths.h"
#include "windowmodal.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

void MW::runFirmwareUpdate()
{
    if (firmwareImagePath.isEmpty() && !chooseFirmwareImage())
        return;
    auto *wizard =
        new fwupdatewizard(fwupdatewizard::Variant::Normal, firmwareImagePath, session, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    statusTimer->stop();
    wheelTimer->stop();
    blinkTimer->stop();
    autoApplyTimer->stop();
    showWizardAtWork(QStringLiteral("Firmware update in progress"));
    const int result = runModalToWindow(wizard);
    qCDebug(lcApp) << "firmware update wizard:" << result;
    qCDebug(lcApp) << (result == QDialog::Accepted ? "dialogother" : "dialogyes");
    if (result != QDialog::Accepted) {
        statusTimer->start(1000);
        wheelTimer->start(40);
        autoApplyTimer->start(2000);
        followSaveReminder();
    }
    close();
}

bool MW::chooseFirmwareImage()
{
    QFileDialog dialog(this, QStringLiteral("Choose the firmware image to upload"), documentsDir(),
                       QStringLiteral("Firmware images (*.bootloadable);;All files (*)"));
    dialog.setObjectName(QStringLiteral("firmwareImageDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    firmwareImagePath = dialog.selectedFiles().constFirst();
    return true;
}

bool MW::tooOldUpdatePossible()
{
    if (!firmwareImagePath.isEmpty())
        return true;
    // Nothing to update with: the tool stays usable and the update button
    // asks for an image. The one-time checks run once, so this is said once.
    qCInfo(lcApp).nospace() << "The Quorvane's firmware is older than " << includedFirmware.major
                            << "." << includedFirmware.minor << "." << includedFirmware.build
                            << ", but no firmware image ships with the tool; not forcing an update";
    return false;
}

// A device that came back from an update with fewer profiles than the
// backup taken before it: offered once, for the newest backup of the last hour.
void MW::offerRestoreAfterUpdate()
{
    const QString folder = restoreCandidate(backupsRoot(), QDateTime::currentDateTime(),
                                            link.deviceStatus.profileCount);
    if (folder.isEmpty())
        return;
    markRestoreOffered(folder);
    DeviceBackup backup;
    QString why;
    if (!readBackupSet(folder, backup, why)) {
        qCWarning(lcApp).noquote() << "backup not offered for restore:" << why;
        return;
    }
    const QString taken = backupTakenAt(QDir(folder).dirName()).toString(QStringLiteral("HH:mm"));
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Restore profiles"),
        QStringLiteral("The Quorvane now holds %1 profile(s). Before the firmware update at %2 it "
                       "held %3, and they were saved in a backup.\n\nRestore the profiles and "
                       "the analog settings from the backup? They are in use at once; \"Save "
                       "settings to Quorvane\" keeps them. The hardware settings stay as they "
                       "are; the backup keeps a copy in %4.")
            .arg(link.deviceStatus.profileCount)
            .arg(taken)
            .arg(backup.profiles.size())
            .arg(QDir::toNativeSeparators(folder)),
        QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("restoreBackupMessageBox"));
    if (question.exec() != QMessageBox::Yes)
        return;
    if (!restoreProfilesAndAnalog(link, data, backup, why))
        QMessageBox::warning(this, QStringLiteral("Restore profiles"),
                             QStringLiteral("The profiles could not be restored: %1.").arg(why));
}

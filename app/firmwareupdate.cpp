// The firmware update's place in the main window: the button, the choice of
// an image when none ships with the tool, and the compulsory update's guard.

#include "appdiagnostics.h"
#include "fwupdatewizard.h"
#include "mw.h"
#include "toolpaths.h"

#include <QFileDialog>
#include <QTimer>

void MW::on_fwupdatepushButton_clicked()
{
    if (firmwareImagePath.isEmpty() && !chooseFirmwareImage())
        return;
    auto *wizard = new fwupdatewizard(fwupdatewizard::Variant::Normal, firmwareImagePath, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    statusTimer->stop();
    wheelTimer->stop();
    blinkTimer->stop();
    autoApplyTimer->stop();
    const int result = wizard->exec();
    qCDebug(lcApp) << "firmware update wizard:" << result;
    qCDebug(lcApp) << (result == QDialog::Accepted ? "dialogother" : "dialogyes");
    if (result != QDialog::Accepted) {
        statusTimer->start(1000);
        wheelTimer->start(40);
        blinkTimer->start(250);
        autoApplyTimer->start(2000);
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

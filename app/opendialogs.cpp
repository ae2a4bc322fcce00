// The dialogs the window opens beside itself and keeps track of: the analog
// axes, Diagnose and setting the wheel centre for this session. The status loop closes the analog
// axes' dialog when the device goes away.

#include "analogconfigdialog.h"
#include "commands.h"
#include "devicesnapshot.h"
#include "diagnosisdialog.h"
#include "mw.h"
#include "resetcenterdialog.h"

void MW::openAnalogDialog()
{
    // One dialog at a time: a second would take the first one's edits as
    // the settings to return to.
    if (analogDialog) {
        analogDialog->raise();
        analogDialog->activateWindow();
        return;
    }
    if (!sendCommand(link, Command::SetRawAnalogMode))
        return;
    auto *dialog = new AnalogConfigDialog(session, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    analogDialog = dialog;
    dialog->show();
}

void MW::openDiagnosis()
{
    if (diagnosisDialog) {
        diagnosisDialog->raise();
        diagnosisDialog->activateWindow();
        return;
    }
    auto *dialog = new DiagnosisDialog(
        link,
        [this] {
            // A look of its own rather than the last pass's, up to a second old.
            if (link.connected && !link.flashBusy())
                statusUpdate();
            return snapshotFromDeviceLink(link, data, includedFirmware);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    diagnosisDialog = dialog;
    dialog->show();
}

void MW::openResetCenterDialog()
{
    auto *dialog = new resetcenterdialog(link, this);
    resetCenterDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// The main window's way into the analog axis dialog.

#include "analogconfigdialog.h"
#include "commands.h"
#include "mw.h"

void MW::on_configureanalogspushbutton_clicked()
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

// Setting the wheel centre for this session.

#include "devicelink.h"
#include "mw.h"
#include "resetcenterdialog.h"
#include "ui_mw.h"

void MW::on_resetWheelCenterpushButton_clicked()
{
    auto *dialog = new resetcenterdialog(link, this);
    resetCenterDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

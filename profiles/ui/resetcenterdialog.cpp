/*
 * Builds the reset-centre dialog on a given device link. "Just now" sends two commands over that
 * link and closes, and cancel only closes.
 */
#include "resetcenterdialog.h"

#include "commands.h"
#include "ui_resetcenterdialog.h"

resetcenterdialog::resetcenterdialog(DeviceLink &deviceLink, QWidget *parent)
    : QDialog(parent), ui(new Ui::resetcenterdialog), link(deviceLink)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

resetcenterdialog::~resetcenterdialog()
{
    delete ui;
}

void resetcenterdialog::on_justnowpushButton_clicked()
{
    // The centre is set at the wheel's present position before temporary centering is unset, both
    // on the link the dialog was given.
    sendCommand(link, Command::SetWheelCenterHere);
    sendCommand(link, Command::UnsetTemporaryCentering);
    close();
}

void resetcenterdialog::on_cancelpushButton_3_clicked()
{
    close();
}

/*
 * Builds the reset-centre dialog from its designer form. Its "just now" button sends two commands
 * and closes, and its cancel button only closes.
 */
#include "resetcenterdialog.h"

#include "commands.h"
#include "ui_resetcenterdialog.h"

resetcenterdialog::resetcenterdialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::resetcenterdialog)
{
    ui->setupUi(this);
    // Turns off the title bar's context-help button, which Qt otherwise puts on dialogs on
    // Windows.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

resetcenterdialog::~resetcenterdialog()
{
    delete ui;
}

void resetcenterdialog::on_justnowpushButton_clicked()
{
    // The centre is set at the present position first, and temporary centering is unset after it,
    // in this order.
    sendCommand(Command::SetWheelCenterHere);
    sendCommand(Command::UnsetTemporaryCentering);
    close();
}

void resetcenterdialog::on_cancelpushButton_3_clicked()
{
    close();
}

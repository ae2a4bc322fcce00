/*
 * Builds the warning dialog from its form and frees the form when the dialog is destroyed; the
 * dialog itself has no logic.
 */
#include "steeringangle_changewarning_dialog.h"

#include "ui_steeringangle_changewarning_dialog.h"

steeringangle_changewarning_dialog::steeringangle_changewarning_dialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::steeringangle_changewarning_dialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

steeringangle_changewarning_dialog::~steeringangle_changewarning_dialog()
{
    delete ui;
}

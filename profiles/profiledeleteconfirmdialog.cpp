/*
 * Builds the delete-confirmation dialog from its Designer form, hides the title bar's help button,
 * and frees the form.
 */
#include "profiledeleteconfirmdialog.h"

#include "ui_profiledeleteconfirmdialog.h"

profiledeleteconfirmdialog::profiledeleteconfirmdialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::profiledeleteconfirmdialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

profiledeleteconfirmdialog::~profiledeleteconfirmdialog()
{
    delete ui;
}

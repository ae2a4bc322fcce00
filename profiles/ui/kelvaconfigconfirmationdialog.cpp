/*
 * Builds the confirmation dialog from its designer form, hides the context-help button, and frees
 * the form when the dialog goes.
 */
#include "kelvaconfigconfirmationdialog.h"

#include "ui_kelvaconfigconfirmationdialog.h"

kelvaconfigconfirmationdialog::kelvaconfigconfirmationdialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::kelvaconfigconfirmationdialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

kelvaconfigconfirmationdialog::~kelvaconfigconfirmationdialog()
{
    delete ui;
}

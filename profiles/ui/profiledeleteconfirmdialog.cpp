/*
 * Builds the delete question from its form. setProfile, called before exec, names the profile
 * under it, for example "Profile 3: Rally".
 */
#include "profiledeleteconfirmdialog.h"

#include "ui_profiledeleteconfirmdialog.h"

profiledeleteconfirmdialog::profiledeleteconfirmdialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::profiledeleteconfirmdialog)
{
    ui->setupUi(this);
    // This removes the title bar's context-help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void profiledeleteconfirmdialog::setProfile(int number, const QString &name)
{
    // The question alone does not say which one goes.
    ui->profileLabel->setText(QStringLiteral("Profile %1: %2").arg(number).arg(name));
}

profiledeleteconfirmdialog::~profiledeleteconfirmdialog()
{
    delete ui;
}

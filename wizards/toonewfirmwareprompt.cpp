/*
 * Builds the dialog's generated form and hides the title-bar help button; the destructor frees the
 * form.
 */
#include "toonewfirmwareprompt.h"

#include "ui_toonewfirmwareprompt.h"

toonewfirmwareprompt::toonewfirmwareprompt(QWidget *parent)
    : QDialog(parent), ui(new Ui::toonewfirmwareprompt)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

toonewfirmwareprompt::~toonewfirmwareprompt()
{
    // The form was allocated with new in the constructor, and only this destructor deletes it.
    delete ui;
}

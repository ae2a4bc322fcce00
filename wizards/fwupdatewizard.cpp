#include "fwupdatewizard.h"

#include "fwupdatewizard_pages.h"
#include "ui_fwupdatewizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>

fwupdatewizard::fwupdatewizard(Variant variant, const QString &imagePath, QWidget *parent)
    : QWizard(parent), ui(new Ui::fwupdatewizard), wizardVariant(variant),
      firmwareImagePath(imagePath)
{
    ui->setupUi(this);
    setPage(IntroPageId, new fwupdatewizard_intropage);
    setPage(WaitPageId, new fwupdatewizard_waitforupdatemode);
    setPage(ConfirmPageId, new fwupdatewizard_updateconfirm);
    setPage(SuccessPageId, new fwupdatewizard_successpage);
    setStartId(IntroPageId);
    // Only the main window waits for it; the demo's wheel base stays in reach.
    if (parent)
        setWindowModality(Qt::WindowModal);
    setFixedSize(size());
    setButtonLayout({QWizard::Stretch, QWizard::NextButton, QWizard::CancelButton});
}

fwupdatewizard::~fwupdatewizard()
{
    delete ui;
}

void fwupdatewizard::setBusy(bool busy)
{
    const bool wasBusy = isBusy();
    busyDepth += busy ? 1 : -1;
    button(QWizard::CancelButton)->setEnabled(!isBusy());
    // The window keeps painting through the waits; the pointer shows it is busy.
    if (isBusy() && !wasBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!isBusy() && wasBusy)
        QApplication::restoreOverrideCursor();
}

void fwupdatewizard::reject()
{
    if (isBusy())
        return;
    QWizard::reject();
}

void fwupdatewizard::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        event->ignore();
        return;
    }
    QWizard::closeEvent(event);
}

#include "fwupdatewizard.h"

#include "devicesession.h"
#include "fwupdatewizard_pages.h"
#include "ui_fwupdatewizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>

fwupdatewizard::fwupdatewizard(Variant variant, const QString &imagePath, DeviceSession &session,
                               QWidget *parent)
    : QWizard(parent), ui(new Ui::fwupdatewizard), wizardVariant(variant),
      firmwareImagePath(imagePath)
{
    ui->setupUi(this);
    setPage(IntroPageId, new fwupdatewizard_intropage(session.link, session.data));
    setPage(WaitPageId, new fwupdatewizard_waitforupdatemode(session.link));
    setPage(ConfirmPageId, new fwupdatewizard_updateconfirm(session.link));
    setPage(SuccessPageId, new fwupdatewizard_successpage(session.link));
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
    if (busy) {
        if (busyDepth++ == 0) {
            holdButtons();
            // The window keeps painting through the waits; the pointer shows it is busy.
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return;
    }
    if (busyDepth != 1) {
        busyDepth = qMax(0, busyDepth - 1);
        return;
    }
    // Clicks and keys made during a wait that lets no user input through
    // were held back: they meet the disabled buttons now, not the next page's.
    holdButtons();
    QCoreApplication::processEvents();
    busyDepth = 0;
    button(QWizard::CancelButton)->setEnabled(true);
    button(QWizard::NextButton)->setEnabled(currentPage() && currentPage()->isComplete());
    QApplication::restoreOverrideCursor();
}

void fwupdatewizard::holdButtons()
{
    button(QWizard::NextButton)->setEnabled(false);
    button(QWizard::CancelButton)->setEnabled(false);
}

void fwupdatewizard::setTooOldVersions(const FirmwareVersion &installed,
                                       const FirmwareVersion &shipped)
{
    installedVersion = installed;
    shippedVersion = shipped;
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

/*
 * Builds the motor wizard around one MotorWizardState that every page shares, and controls how it
 * closes. reject defers a close while a page holds a BusyScope; otherwise it tells the device the
 * wizard is gone and then closes. BusyScope raises the busy flag for its lifetime and, on
 * destruction, replays a deferred close through the event loop.
 */
#include "motorconfigwizard.h"

#include "devicesession.h"
#include "motorconfigwizardpages.h"
#include "motorsetup.h"
#include "ui_motorconfigwizard.h"

#include <QTimer>

motorconfigwizard::motorconfigwizard(DeviceSession &session, QWidget *parent)
    : QWizard(parent), ui(new Ui::motorconfigwizard), link(session.link)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setPage(IntroPage, new motorconfigwizard_intropage);
    DeviceData &deviceData = session.data;
    setPage(MotorSelectPage, new motorconfigwizard_motorselect(link, deviceData, state));
    setPage(IndexingSelectPage, new motorconfigwizard_indexingselect(state));
    setPage(ResetNotePage, new motorconfigwizard_resetnote);
    setPage(SetCenterPreInitPage, new motorconfigwizard_setcenter_preinit(link, deviceData, state));
    setPage(InitResultPage, new motorconfigwizard_initresultquestion(link, deviceData, state));
    setPage(WaitIndexPointPage, new motorconfigwizard_waitindexpoint(link));
    setPage(SetCenterAfterInitPage,
            new motorconfigwizard_setcenter_afterinit(link, deviceData, state));
    setPage(ConclusionPage, new motorconfigwizard_conclusion(state));
    setStartId(IntroPage);
}

motorconfigwizard::~motorconfigwizard()
{
    delete ui;
}

void motorconfigwizard::reject()
{
    if (busy) {
        closeRequested = true;
        return;
    }
    state.abortUndelivered = !abortMotorWizard(link);
    // QWizard cleans up every visited page on the way out, as if going back.
    state.closing = true;
    // closing is set before QWizard::reject so that page cleanup during the close, such as
    // initresultquestion's, sends nothing further to the device.
    QWizard::reject();
}

motorconfigwizard::BusyScope::BusyScope(QWizard *owner)
    : wizard(qobject_cast<motorconfigwizard *>(owner))
{
    // qobject_cast gives null when the owner is some other wizard, and the scope then does
    // nothing.
    if (this->wizard)
        this->wizard->busy = true;
}

motorconfigwizard::BusyScope::~BusyScope()
{
    if (!wizard)
        return;
    wizard->busy = false;
    // Once the page has moved on, not under it.
    if (wizard->closeRequested) {
        wizard->closeRequested = false;
        QTimer::singleShot(0, wizard, &motorconfigwizard::reject);
    }
}

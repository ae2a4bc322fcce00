// The two ways into the motor wizard: the Hardware tab's button, and the
// status loop when the device waits for its set-up.

#include "motorconfigwizard.h"
#include "mw.h"
#include "quietwidgets.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "ui_mw.h"
#include "windowmodal.h"

void MW::runMotorWizard()
{
    auto *wizard = new motorconfigwizard(session, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    session.motorWizard = wizard;
    // This set-up speaks for itself; a Cancel of an earlier one not yet told is moot.
    session.motorWizardAbortPending = false;
    connect(wizard, &QDialog::finished, this, [this, wizard] {
        if (wizard->state.abortUndelivered)
            session.motorWizardAbortPending = true;
    });
    showWizardAtWork(QStringLiteral("Motor set-up in progress"));
    runModalToWindow(wizard);
}

void MW::openMotorSetup()
{
    runMotorWizard();
    statusUpdate();
    updateAllConfigValues(true);
}

void MW::showWizardAtWork(const QString &text)
{
    statusPanel->showModeLine({text, LabelColour::Orange});
}

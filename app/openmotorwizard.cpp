// The two ways into the motor wizard: the Hardware tab's button, and the
// status loop when the device waits for its set-up.

#include "motorconfigwizard.h"
#include "mw.h"

void MW::runMotorWizard()
{
    auto *wizard = new motorconfigwizard(this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    motorWizard = wizard;
    wizard->exec();
}

void MW::on_motorconfigpushbutton_clicked()
{
    runMotorWizard();
    statusUpdate();
    updateAllConfigValues(true);
}

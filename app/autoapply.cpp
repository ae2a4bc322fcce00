// Edits reach the device every two seconds unless they would make the motor
// push at once; save to flash, reload from flash, and the reminder that the
// device holds unsaved settings.

#include "appdiagnostics.h"
#include "applysafety.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "profiletransfer.h"
#include "quietwidgets.h"
#include "savereminder.h"
#include "ui_mw.h"
#include "wheeldisplay.h"

#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kSaveButtonHoldMs = 2000;
constexpr int kActionMessageMs = 5000; // how long the status bar tells what a button did
} // namespace

void MW::autoApplySettings()
{
    if (!settingsChanged) {
        quiet::setText(ui->unsafesettingsnote, QString());
        if (!flashDelayTimer->isActive())
            quiet::setEnabled(ui->SaveToFlashButton, true);
        qCDebug(lcApp) << "autoupdate not required";
        return;
    }
    qCDebug(lcApp) << "autoupdate required";
    sendPendingEdits();
}

// The one way edits reach the device, for auto-apply and for Save alike: an
// edit is sent whole or stays pending, never dropped with the flag.
MW::PendingEdits MW::sendPendingEdits()
{
    // Nothing may be sent before every profile is known: the list is sent whole.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    if (!active || link.deviceStatus.profileCount > data.profileList.size())
        return PendingEdits::Held;

    const double angle = wheelAngleDegrees(active->steeringrange, link.wheelInput.wheelPosition);
    unsafeToApply = wouldCauseImmediateTorque(angle, active->steeringrange, active->bumbstoprange,
                                              data.hardwareSettings.bumpstopRampRange);
    qCDebug(lcApp) << "range" << active->steeringrange << "currentangle" << angle
                   << (unsafeToApply ? "unsafe!" : "safe");
    if (unsafeToApply) {
        quiet::setWordWrap(ui->unsafesettingsnote, true);
        quiet::setStyleSheet(ui->unsafesettingsnote, QStringLiteral("QLabel { color: red;}"));
        quiet::setText(
            ui->unsafesettingsnote,
            QStringLiteral("Unsafe to apply or save settings - would cause immediate torque!"));
        quiet::setEnabled(ui->SaveToFlashButton, false);
        return PendingEdits::Unsafe;
    }
    quiet::setText(ui->unsafesettingsnote, QString());
    if (!flashDelayTimer->isActive())
        quiet::setEnabled(ui->SaveToFlashButton, true);

    if (link.deviceStatus.operatingMode != kOperationalMode)
        return PendingEdits::Held;
    if (session.motorWizard) {
        qCDebug(lcApp) << "changed settings but disallowed";
        return PendingEdits::Held;
    }
    settingsChanged = false;
    setHardwareData(link, data.hardwareSettings);
    for (size_t index = 0; index < data.profileList.size(); ++index)
        setProfileData(link, uint16_t(index), *data.profileList[index]);
    qCDebug(lcApp) << "sent the edited hardware settings and" << data.profileList.size()
                   << "profiles";
    return PendingEdits::Sent;
}

void MW::settingschangedblink()
{
    if (!link.connected || kelvaConfigMode) {
        quiet::setEnabled(ui->SaveToFlashButton, false);
        if (!link.connected) // nothing is known about the device's flash now
            quiet::setText(ui->savesettingslabel, QString());
        return;
    }
    if (link.deviceStatus.settingsUnsaved != 1) {
        quiet::setText(ui->savesettingslabel, settingsSavedText());
        return;
    }
    if (!blinkPhase) {
        blinkPhase = true;
        ui->savesettingslabel->clear();
    } else {
        blinkPhase = false;
        ui->savesettingslabel->setText(settingsUnsavedText());
    }
}

void MW::on_SaveToFlashButton_clicked()
{
    // An edit of the last two seconds goes out first: saving without it would
    // report it saved while the device keeps the old value.
    if (settingsChanged && sendPendingEdits() == PendingEdits::Unsafe)
        return;
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    setHardwareData(link, data.hardwareSettings);
    if (!setAnalogData(link, data.analogSettings))
        return;
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    flashDelayTimer->start(kSaveButtonHoldMs);
    // An edit the device could not take yet (not operational) stays pending.
    saveSettingsAndMarkSaved(link);
}

void MW::on_ReloadFlashButton_clicked()
{
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    reloadSettingsFromFlash(link);
    link.reloadAllRequested = true;
    ui->ReloadFlashButton->setEnabled(true);
    ui->SaveToFlashButton->setEnabled(true);
    settingsChanged = false;
    qCDebug(lcApp) << "reloadflash";
}

void MW::on_resetFFBpushbutton_clicked()
{
    // It acts at once and nothing else on screen changes: say what was done.
    if (sendCommand(link, Command::ResetFfbState))
        statusBar()->showMessage(QStringLiteral("Force feedback reset: the effects the game "
                                                "had created are gone."),
                                 kActionMessageMs);
    else
        statusBar()->showMessage(QStringLiteral("Force feedback not reset: the Quorvane is not "
                                                "connected."),
                                 kActionMessageMs);
}

void MW::loadSaveIndicatorTimeout()
{
    indicatorTimer->stop();
    ui->importexportstatuslabel->clear();
    ui->importexportstatuslabel->setStyleSheet(QStringLiteral("QLabel { color: green;}"));
}

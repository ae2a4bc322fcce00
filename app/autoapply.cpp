// Edits reach the device every two seconds unless they would make the motor
// push at once; save to flash, reload from flash, and the reminder that the
// device holds unsaved settings.

#include "appdiagnostics.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "mw.h"
#include "quietwidgets.h"
#include "savereminder.h"
#include "ui_mw.h"

#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kSaveButtonHoldMs = 2000;
constexpr int kActionMessageMs = 5000; // how long the status bar tells what a button did
} // namespace

void MW::autoApplySettings()
{
    if (!settingsModel.settingsChanged) {
        quiet::setText(ui->unsafesettingsnote, QString());
        if (!flashDelayTimer->isActive())
            quiet::setEnabled(ui->SaveToFlashButton, true);
        qCDebug(lcApp) << "autoupdate not required";
        return;
    }
    qCDebug(lcApp) << "autoupdate required";
    settingsModel.sendPendingEdits();
}

void MW::showApplySafety(bool unsafe)
{
    if (unsafe) {
        quiet::setWordWrap(ui->unsafesettingsnote, true);
        quiet::setStyleSheet(ui->unsafesettingsnote, QStringLiteral("QLabel { color: red;}"));
        quiet::setText(
            ui->unsafesettingsnote,
            QStringLiteral("Unsafe to apply or save settings - would cause immediate torque!"));
        quiet::setEnabled(ui->SaveToFlashButton, false);
        return;
    }
    quiet::setText(ui->unsafesettingsnote, QString());
    if (!flashDelayTimer->isActive())
        quiet::setEnabled(ui->SaveToFlashButton, true);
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
    if (settingsModel.settingsChanged &&
        settingsModel.sendPendingEdits() == SettingsModel::PendingEdits::Unsafe)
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
    settingsModel.settingsChanged = false;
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

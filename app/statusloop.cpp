// The main window's once-a-second pass: ask the device how it is, notice a
// disconnection and reconnect, reload everything when asked to, and repaint
// the status.

#include "accesstexts.h"
#include "actionscolumn.h"
#include "appdiagnostics.h"
#include "fwupdatewizard.h"
#include "hardwarepanel.h"
#include "mw.h"
#include "profilebar.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "toolversion.h"
#include "toonewfirmwareprompt.h"
#include "ui_mw.h"
#include "wheelview.h"
#include "windowmodal.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
constexpr int kReconnectPauseMs = 500;

FirmwareVersion deviceFirmware(const DeviceStatus &status)
{
    return {status.fwMajor, status.fwMinor, status.fwBuild};
}
} // namespace

void MW::statusUpdate()
{
    // The reconnect pause keeps painting; a pass must not start inside another.
    if (insideStatusUpdate)
        return;
    QScopedValueRollback<bool> inside(insideStatusUpdate, true);
    // Whatever the pass found, the reminder under Save says it.
    const auto reminder = qScopeGuard([this] { followSaveReminder(); });

    statusTimer->start(1000);
    if (link.flashBusy()) {
        qCDebug(lcApp) << "updatespaused";
        wheelTimer->stop();
        return;
    }
    if (!link.connected) {
        disconnectedPass();
        return;
    }
    session.requestStatus();
    // The checks wait for a status that came back: a device still booting
    // after an update may not answer the first request.
    if (!firstStatusSeen && link.connected) {
        runOneTimeChecks();
        return;
    }
    if (!link.connected) {
        disconnectedPass();
        return;
    }
    showConnectedStatus();
    showEstopAndFaults();
    showButtonsAndEffects();
    handleOperatingMode();
}

void MW::runOneTimeChecks()
{
    // Runs on the first status that came back.
    firstStatusSeen = true;
    if (isOlder(deviceFirmware(link.deviceStatus), includedFirmware) && tooOldUpdatePossible()) {
        showWizardAtWork(QStringLiteral("Firmware update in progress"));
        auto *wizard =
            new fwupdatewizard(fwupdatewizard::Variant::TooOld, firmwareImagePath, session, this);
        wizard->setTooOldVersions(deviceFirmware(link.deviceStatus), includedFirmware);
        showStopPrompt(wizard);
        return;
    }
    if (isTooNewForTool(deviceFirmware(link.deviceStatus),
                        {ToolVersion.major, ToolVersion.minor, ToolVersion.build})) {
        showStopPrompt(new toonewfirmwareprompt(this));
        return;
    }
    if (link.deviceStatus.operatingMode == kNeedsMotorSetupMode && !session.motorWizard) {
        // The status loop goes on under the wizard, as under one opened from
        // its button: it reconnects after a replug and shows the wheel base.
        const QScopedValueRollback<bool> passesGoOn(insideStatusUpdate, false);
        runMotorWizard();
    }
    // The wizard may have lost the device.
    if (link.connected)
        offerRestoreAfterUpdate();
}

// Runs a prompt that ends the session: nothing else talks to the device
// meanwhile, and the window closes after it.
void MW::showStopPrompt(QDialog *prompt)
{
    statusTimer->stop();
    wheelTimer->stop();
    blinkTimer->stop();
    autoApplyTimer->stop();
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    runModalToWindow(prompt);
    close();
}

// What a pass greys out or colours further down is not first enabled or made
// green here: every pass would repaint it twice.
void MW::showConnectedStatus()
{
    setDeviceFactsKnown(true);
    statusPanel->showVersions();
    if (driveUsbConfigShown())
        actionsColumn->setActionsEnabled(true);
    else
        setMainAreasEnabled(true);
    hardwarePanel->setBumpstopBoxesEnabled(data.hardwareSettings.bumpstopEnabled == 1);
}

void MW::showEstopAndFaults()
{
    if (!driveUsbConfigShown())
        statusPanel->showEstopLine(estopFaultLine(link.deviceStatus));
}

bool MW::driveUsbConfigShown() const
{
    return actionsColumn->kelvaConfigMode() &&
           link.deviceStatus.operatingMode == kDriveUsbConfigMode;
}

void MW::showButtonsAndEffects()
{
    if (driveUsbConfigShown()) {
        actionsColumn->showForDriveUsbConfig();
        quiet::setEnabled(ui->OverviewTab, false);
        quiet::setEnabled(ui->ProfilesTab, false);
        wheelView->setResetCenterEnabled(false);
        quiet::setEnabled(hardwarePanel, false);
        wheelView->showAngleUnknown(QStringLiteral("QLabel { color: orange; }"));
        statusPanel->showEstopLine({QStringLiteral("E-Stop status unknown."), LabelColour::Orange});
    } else {
        actionsColumn->showForDevice(settingsModel.unsafeToApply);
        wheelView->setResetCenterEnabled(true);
        // A disconnection greyed the angle out; it is live again.
        wheelView->setAngleEnabled(true);
        wheelView->setAngleColour(QStringLiteral("QLabel { color: black;}"));
    }
    statusPanel->showEffectsAndBus();
}

void MW::handleOperatingMode()
{
    const int32_t mode = link.deviceStatus.operatingMode;
    if (mode != kOperationalMode) {
        if (analogDialog)
            analogDialog->close();
        actionsColumn->setAnalogsEnabled(false);
    }
    showActiveProfileName();

    switch (mode) {
    case kOperationalMode:
        actionsColumn->setAnalogsEnabled(true);
        setMainAreasEnabled(true);
        hardwarePanel->setBumpstopBoxesEnabled(data.hardwareSettings.bumpstopEnabled == 1);
        if (!wheelTimer->isActive() && !inTray)
            wheelTimer->start(40);
        actionsColumn->showKelvaConfigMode(false);
        break;
    case kFindingIndexMode:
    case kNeedsMotorSetupMode:
    case kInitialisingParametersMode:
        quiet::setEnabled(hardwarePanel, true);
        hardwarePanel->setBumpstopBoxesEnabled(data.hardwareSettings.bumpstopEnabled == 1);
        break;
    default:
        break;
    }

    // Green unless the mode has a colour of its own.
    const ModeText modeText =
        session.motorWizard
            ? ModeText{true, {QStringLiteral("Motor set-up in progress"), LabelColour::Orange}}
            : operatingModeText(mode, link.deviceStatus.driveFwUpdateProgress);
    statusPanel->showMode(modeText);

    if (mode == kDriveFirmwareUpdateMode) {
        quiet::setEnabled(hardwarePanel, false);
        quiet::setEnabled(ui->OverviewTab, false);
        quiet::setEnabled(ui->ProfilesTab, false);
        actionsColumn->setActionsEnabled(false);
    } else if (mode == kDriveUsbConfigMode) {
        actionsColumn->showKelvaConfigMode(true);
    }

    switch (session.reloadIfAsked()) {
    case DeviceSession::Reload::Failed:
        return; // the next pass reconnects and reads everything again
    case DeviceSession::Reload::Done:
        // Named at once, not a pass later.
        showActiveProfileName();
        updateAllConfigValues(true);
        break;
    case DeviceSession::Reload::NotAsked:
        // A profile switched without the window (a game's profile, the
        // command-line tool) fills the controls anew.
        updateAllConfigValues(link.deviceStatus.activeProfile != profileEditor->shownProfile());
        break;
    }
}

void MW::showActiveProfileName()
{
    if (data.profileList.empty())
        return;
    // No name for an active index past the list, rather than a read past it.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    statusPanel->showActiveProfileName(active ? profileName(*active) : QString());
}

// What the wheel base last said is greyed while it is away, and what says
// it is fine ("up to date", "default profile") is not shown at all.
void MW::setDeviceFactsKnown(bool known)
{
    statusPanel->setFactsKnown(known);
    if (!known) {
        actionsColumn->clearSaveReminder();
        profileBar->forgetDefault();
    }
}

void MW::closeDeviceDialogs()
{
    for (QPointer<QDialog> *dialog :
         {&analogDialog, &resetCenterDialog, &profileBar->reorderDialog}) {
        if (*dialog) {
            (*dialog)->close();
            delete dialog->data();
        }
    }
}

void MW::disconnectedPass()
{
    wheelTimer->stop();
    qCDebug(lcApp) << "Disconnection!";
    actionsColumn->enableFirmwareUpdate();
    // Keep painting while the device settles, without taking clicks.
    link.clock().sleepProcessingEvents(kReconnectPauseMs, Clock::WithoutUserInput);
    closeDeviceDialogs();
    if (session.reconnect()) {
        setMainAreasEnabled(true);
        statusPanel->hideAccessButton();
        showActiveProfileName();
        return;
    }
    // One that opens but does not answer is shown as disconnected too, not as it last was.
    showDisconnected();
}

void MW::showDisconnected()
{
    setMainAreasEnabled(false);
    setDeviceFactsKnown(false);
    statusPanel->showDisconnected(link.lastOpenFailure());
    wheelView->showAngleUnknown(labelStyleSheet(LabelColour::Red));
    wheelView->setAngleEnabled(false);
    wheelView->setResetCenterEnabled(false);
    actionsColumn->enableFirmwareUpdate();
}

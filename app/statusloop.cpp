// The main window's once-a-second pass: ask the device how it is, notice a
// disconnection and reconnect, reload everything when asked to, and repaint
// the status.

#include "accesstexts.h"
#include "appdiagnostics.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicedata.h"
#include "devicelink.h"
#include "motorsetup.h"
#include "fwupdatewizard.h"
#include "mw.h"
#include "profilefields.h"
#include "profiletransfer.h"
#include "status.h"
#include "statustexts.h"
#include "toolversion.h"
#include "toonewfirmwareprompt.h"
#include "ui_mw.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace {
constexpr int kReconnectPauseMs = 500;

void setLabel(QLabel *label, const StatusText &line)
{
    label->setText(line.text);
    label->setStyleSheet(labelStyleSheet(line.colour));
}

FirmwareVersion deviceFirmware()
{
    return {deviceStatus.fwMajor, deviceStatus.fwMinor, deviceStatus.fwBuild};
}
} // namespace

void MW::statusUpdate()
{
    // The reconnect pause keeps painting; a pass must not start inside another.
    if (insideStatusUpdate)
        return;
    QScopedValueRollback<bool> inside(insideStatusUpdate, true);

    statusTimer->start(1000);
    if (flashBusy) {
        qCDebug(lcApp) << "updatespaused";
        wheelTimer->stop();
        return;
    }
    if (!connected) {
        disconnectedPass();
        return;
    }
    connected = askQuorvaneStatusNew();
    if (!firstStatusSeen) {
        runOneTimeChecks();
        return;
    }
    if (!connected) {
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
    firstStatusSeen = true;
    if (connected && isOlder(deviceFirmware(), includedFirmware) && tooOldUpdatePossible()) {
        showStopPrompt(
            new fwupdatewizard(fwupdatewizard::Variant::TooOld, firmwareImagePath, this));
        return;
    }
    if (connected && isTooNewForTool(deviceFirmware(),
                                     {ToolVersion.major, ToolVersion.minor, ToolVersion.build})) {
        showStopPrompt(new toonewfirmwareprompt);
        return;
    }
    if (connected && deviceStatus.operatingMode == kNeedsMotorSetupMode && !motorWizard)
        runMotorWizard();
    if (connected)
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
    prompt->exec();
    close();
}

void MW::showConnectedStatus()
{
    setMainAreasEnabled(true);
    setBumpstopBoxesEnabled(hardwareSettings.bumpstopEnabled == 1);
    ui->operationalLabel->setStyleSheet(labelStyleSheet(LabelColour::Green));
    ui->fwversionLabel->setText(
        firmwareVersionText(deviceStatus.fwMajor, deviceStatus.fwMinor, deviceStatus.fwBuild));
    ui->kelvafwversionLabel->setText(driveFirmwareText(deviceStatus.driveFwVersion));
    ui->qvhwversionlabel->setText(hardwareRevisionText(deviceStatus.hardwareRevision));
}

void MW::showEstopAndFaults()
{
    setLabel(ui->estopLabel, estopFaultLine(deviceStatus));
}

void MW::showButtonsAndEffects()
{
    if (kelvaConfigMode && deviceStatus.operatingMode == kDriveUsbConfigMode) {
        ui->advancedActionsGroupBox->setEnabled(true);
        ui->wendelPushbutton->setEnabled(true);
        ui->OverviewTab->setEnabled(false);
        ui->ProfilesTab->setEnabled(false);
        ui->SaveToFlashButton->setEnabled(false);
        ui->ReloadFlashButton->setEnabled(false);
        ui->resetWheelCenterpushButton->setEnabled(false);
        ui->RestartEverythingFromScratchButton->setEnabled(false);
        ui->hardwaresetupgroupBox->setEnabled(false);
        ui->WheelDegreesLabel->setText(QStringLiteral("???.?? °"));
        ui->WheelDegreesLabel->setStyleSheet(QStringLiteral("QLabel { color: orange; }"));
        setLabel(ui->estopLabel, {QStringLiteral("E-Stop status unknown."), LabelColour::Orange});
    } else {
        ui->advancedActionsGroupBox->setEnabled(true);
        if (unsafeToApply)
            ui->SaveToFlashButton->setEnabled(false);
        else if (!ownFlashDelayTimer->isActive())
            ui->SaveToFlashButton->setEnabled(true);
        ui->ReloadFlashButton->setEnabled(true);
        ui->resetWheelCenterpushButton->setEnabled(true);
        ui->RestartEverythingFromScratchButton->setEnabled(true);
        // A disconnection greyed the angle out; it is live again.
        setWheelPositionEnabled(true);
        ui->WheelDegreesLabel->setStyleSheet(QStringLiteral("QLabel { color: black;}"));
    }
    ui->ffbeffectslabel->setWordWrap(true);
    ui->ffbeffectslabel->setText(
        effectsListHtml(deviceStatus.effectsInMemory, deviceStatus.effectsRecentlyChanged));
}

void MW::handleOperatingMode()
{
    const int32_t mode = deviceStatus.operatingMode;
    if (mode != kOperationalMode) {
        if (analogDialog)
            analogDialog->close();
        ui->configureanalogspushbutton->setEnabled(false);
    }
    if (!profileList.empty()) {
        // No name for an active index past the list, rather than a read past it.
        const ProfileRecord *active = activeProfileRecord();
        ui->activeprofilestatusfieldlabel->setText(active ? profileName(*active) : QString());
    }

    switch (mode) {
    case kOperationalMode:
        ui->configureanalogspushbutton->setEnabled(true);
        setMainAreasEnabled(true);
        setBumpstopBoxesEnabled(hardwareSettings.bumpstopEnabled == 1);
        if (!wheelTimer->isActive())
            wheelTimer->start(40);
        ui->wendelPushbutton->setText(QStringLiteral("Enable Kelva USB configuration"));
        kelvaConfigMode = false;
        break;
    case 4:
    case 9:
    case 10:
        ui->hardwaresetupgroupBox->setEnabled(true);
        setBumpstopBoxesEnabled(hardwareSettings.bumpstopEnabled == 1);
        break;
    default:
        break;
    }

    const ModeText modeText = operatingModeText(mode, deviceStatus.driveFwUpdateProgress);
    if (modeText.hasText) {
        ui->operationalLabel->setText(modeText.line.text);
        if (modeText.line.colour != LabelColour::Unchanged)
            ui->operationalLabel->setStyleSheet(labelStyleSheet(modeText.line.colour));
    }

    if (mode == 8) {
        ui->hardwaresetupgroupBox->setEnabled(false);
        ui->OverviewTab->setEnabled(false);
        ui->ProfilesTab->setEnabled(false);
        ui->advancedActionsGroupBox->setEnabled(false);
    } else if (mode == kDriveUsbConfigMode) {
        ui->wendelPushbutton->setText(QStringLiteral("Disable Kelva USB configuration"));
        kelvaConfigMode = true;
    }

    ui->wlbusfaultslabel->setText(
        QStringLiteral("Debug: WLBus error counter (should stay at 1): %1")
            .arg(deviceStatus.busErrorCounter));

    if (reloadAllRequested && connected) {
        if (!reloadEverything())
            return;
        updateAllConfigValues(true);
        reloadAllRequested = false;
    } else {
        // A profile switched without the window (a game's profile, the
        // command-line tool) fills the controls anew.
        updateAllConfigValues(deviceStatus.activeProfile != shownActiveProfile);
    }
}

// Profiles, hardware and analog settings afresh. A failed profile read drops
// the whole list and the connection; the next pass reconnects and retries.
bool MW::reloadEverything()
{
    qCInfo(lcApp) << "more profile updates required";
    if (!readAllProfiles()) {
        connected = false;
        profileList.clear();
        return false;
    }
    if (!getHardwareData())
        qCInfo(lcApp) << "couldn't get hardware data";
    else if (!getAnalogData())
        qCInfo(lcApp) << "analog data read error.";
    return true;
}

void MW::closeDeviceDialogs()
{
    for (QPointer<QDialog> *dialog : {&analogDialog, &resetCenterDialog, &reorderDialog}) {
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
    ui->fwupdatepushButton->setEnabled(true);
    // Keep painting while the device settles, without taking clicks.
    deviceClock().sleepProcessingEvents(kReconnectPauseMs, Clock::WithoutUserInput);
    closeDeviceDialogs();
    profileList.clear();
    reloadAllRequested = true;

    if (openDevice()) {
        // A device that opens but does not answer (hung firmware, a hub
        // browning out) is shown as disconnected too, not as it last was.
        if (askQuorvaneStatusNew() && readAllProfiles()) {
            setCalibratedAnalogMode();
            setMainAreasEnabled(true);
            return;
        }
        profileList.clear();
        connected = false;
    }
    showDisconnected();
}

void MW::showDisconnected()
{
    setMainAreasEnabled(false);
    setLabel(ui->operationalLabel, disconnectedLine(lastOpenFailure()));
    setLabel(ui->estopLabel, {QStringLiteral("Unknown"), LabelColour::Orange});
    setLabel(ui->WheelDegreesLabel, {QStringLiteral("???.?? °"), LabelColour::Red});
    setWheelPositionEnabled(false);
    ui->resetWheelCenterpushButton->setEnabled(false);
    ui->fwupdatepushButton->setEnabled(true);
    ui->activeprofilestatusfieldlabel->setText(QStringLiteral("Unknown"));
}

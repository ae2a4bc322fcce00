/*
 * Drives the column of device actions beside the tabs. Each button handler either calls the device
 * link directly or emits a signal for the window to act on. Save and Reload share flashDelayTimer:
 * while it runs, showForDevice and showApplySafety leave Save off, and when it fires it re-enables
 * both buttons and clears the link's flash-busy flag. driveUsbConfig records whether the drive's
 * USB link has been handed to the drive's own tool; the Kelva button and showKelvaConfigMode set
 * it, and showSaveReminder keeps Save off while it holds. blinkPhase alternates the unsaved
 * reminder from one call to the next.
 */
#include "actionscolumn.h"

#include "appdiagnostics.h"
#include "blocktransfer.h"
#include "commands.h"
#include "devicesession.h"
#include "eventlog.h"
#include "eventlogwindow.h"
#include "kelvaconfigconfirmationdialog.h"
#include "protocol.h"
#include "quietwidgets.h"
#include "savereminder.h"
#include "settingsmodel.h"
#include "settingtexts.h"
#include "textreserve.h"
#include "toolversion.h"
#include "ui_actionscolumn.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// After a save from this column, Save and Reload stay off for this long.
constexpr int kSaveButtonHoldMs = 2000;
constexpr int kActionMessageMs = 5000; // how long the status bar tells what a button did
} // namespace

ActionsColumn::ActionsColumn(DeviceSession &session, SettingsModel &model, QWidget *parent)
    : QWidget(parent), link(session.link), data(session.data), settingsModel(model),
      ui(new Ui::ActionsColumn)
{
    ui->setupUi(this);
    flashDelayTimer = new QTimer(this);
    flashDelayTimer->setObjectName(QStringLiteral("flashDelayTimer"));
    connect(flashDelayTimer, &QTimer::timeout, this, &ActionsColumn::flashDelayElapsed);

    ui->advancedActionsGroupBox->setStyleSheet(QStringLiteral("QGroupBox {border:none;}"));
    // The reminder blinks; the buttons under it stay where they are.
    new TextReserve(ui->savesettingslabel, {settingsSavedText(), settingsUnsavedText()});
    ui->wendelPushbutton->setText(QStringLiteral("Enable Kelva USB configuration"));
    ui->fwupdatepushButton->setEnabled(true);
    ui->conftoolversionLabel->setText(QStringLiteral("%1.%2.%3")
                                          .arg(ToolVersion.major)
                                          .arg(ToolVersion.minor)
                                          .arg(ToolVersion.build));
    // The choices have one source, shared with the command-line tool.
    ui->selectverbositycomboBox->addItems(verbosityItems());
}

ActionsColumn::~ActionsColumn()
{
    delete ui;
}

void ActionsColumn::showKelvaConfigMode(bool on)
{
    // Only updates the label and the flag. Unlike the button handler, it sends no command.
    quiet::setText(ui->wendelPushbutton, on ? QStringLiteral("Disable Kelva USB configuration")
                                            : QStringLiteral("Enable Kelva USB configuration"));
    driveUsbConfig = on;
}

void ActionsColumn::setActionsEnabled(bool enabled)
{
    quiet::setEnabled(ui->advancedActionsGroupBox, enabled);
}

void ActionsColumn::showForDriveUsbConfig()
{
    quiet::setEnabled(ui->advancedActionsGroupBox, true);
    quiet::setEnabled(ui->wendelPushbutton, true);
    quiet::setEnabled(ui->SaveToFlashButton, false);
    quiet::setEnabled(ui->ReloadFlashButton, false);
    // Save, Reload and Restart go off, while the Kelva button is turned on so the mode can be left
    // again.
    quiet::setEnabled(ui->RestartEverythingFromScratchButton, false);
}

void ActionsColumn::showForDevice(bool unsafeToApply)
{
    quiet::setEnabled(ui->advancedActionsGroupBox, true);
    // Save comes on only when the edits are safe and no flash hold is running. Otherwise the
    // timer's timeout re-enables it.
    if (unsafeToApply)
        quiet::setEnabled(ui->SaveToFlashButton, false);
    else if (!flashDelayTimer->isActive())
        quiet::setEnabled(ui->SaveToFlashButton, true);
    quiet::setEnabled(ui->ReloadFlashButton, true);
    quiet::setEnabled(ui->RestartEverythingFromScratchButton, true);
}

void ActionsColumn::showApplySafety(bool unsafe)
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

void ActionsColumn::showSaveReminder(bool connected, bool unsaved)
{
    // Save is off with no device or while the drive's tool owns the link. The label keeps its text
    // in USB mode and is cleared only on a disconnect.
    if (!connected || driveUsbConfig) {
        quiet::setEnabled(ui->SaveToFlashButton, false);
        if (!connected) // nothing is known about the device's flash now
            quiet::setText(ui->savesettingslabel, QString());
        return;
    }
    if (!unsaved) {
        quiet::setText(ui->savesettingslabel, settingsSavedText());
        return;
    }
    // Each call flips the phase, so at a steady call rate the unsaved text appears on every second
    // call. A saved state leaves blinkPhase as it is.
    if (!blinkPhase) {
        blinkPhase = true;
        ui->savesettingslabel->clear();
    } else {
        blinkPhase = false;
        ui->savesettingslabel->setText(settingsUnsavedText());
    }
}

void ActionsColumn::clearSaveReminder()
{
    quiet::setText(ui->savesettingslabel, QString());
}

void ActionsColumn::showVerbosity(int level)
{
    // The blocker stops the device's level from being taken as a user choice. The combo index is
    // the level, as in the Set handler.
    const QSignalBlocker blocker(ui->selectverbositycomboBox);
    ui->selectverbositycomboBox->setCurrentIndex(level);
}

void ActionsColumn::setAnalogsEnabled(bool enabled)
{
    quiet::setEnabled(ui->configureanalogspushbutton, enabled);
}

void ActionsColumn::enableFirmwareUpdate()
{
    quiet::setEnabled(ui->fwupdatepushButton, true);
}

void ActionsColumn::holdForFlash(bool busy)
{
    // Only a busy report starts the hold; a false report does nothing, and the timeout ends the
    // hold.
    if (busy)
        flashDelayTimer->start(kFlashDelayMs);
}

void ActionsColumn::flashDelayElapsed()
{
    flashDelayTimer->stop();
    ui->SaveToFlashButton->setEnabled(true);
    ui->ReloadFlashButton->setEnabled(true);
    // The link's flash-busy flag is cleared only here, when the hold ends.
    link.setFlashBusy(false);
}

void ActionsColumn::on_SaveToFlashButton_clicked()
{
    // An edit of the last two seconds goes out first: saving without it would
    // report it saved while the device keeps the old value.
    if (settingsModel.settingsChanged &&
        settingsModel.sendPendingEdits() == SettingsModel::PendingEdits::Unsafe)
        return;
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    // Hardware settings go out before analog ones. If setAnalogData reports failure, the handler
    // returns before the timer starts or anything is saved.
    setHardwareData(link, data.hardwareSettings);
    if (!setAnalogData(link, data.analogSettings))
        return;
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    // The timer re-enables both buttons after kSaveButtonHoldMs, which is 2 s.
    flashDelayTimer->start(kSaveButtonHoldMs);
    // An edit the device could not take yet (not operational) stays pending.
    saveSettingsAndMarkSaved(link);
}

void ActionsColumn::on_ReloadFlashButton_clicked()
{
    ui->ReloadFlashButton->setEnabled(false);
    ui->SaveToFlashButton->setEnabled(false);
    // reloadAllRequested asks for everything to be read again. settingsChanged is cleared because
    // the flash values replace the edits.
    reloadSettingsFromFlash(link);
    link.reloadAllRequested = true;
    ui->ReloadFlashButton->setEnabled(true);
    ui->SaveToFlashButton->setEnabled(true);
    settingsModel.settingsChanged = false;
    qCDebug(lcApp) << "reloadflash";
}

void ActionsColumn::on_resetFFBpushbutton_clicked()
{
    // It acts at once and nothing else on screen changes: say what was done.
    if (sendCommand(link, Command::ResetFfbState))
        emit statusMessage(QStringLiteral("Force feedback reset: the effects the game "
                                          "had created are gone."),
                           kActionMessageMs);
    else
        emit statusMessage(QStringLiteral("Force feedback not reset: the Quorvane is not "
                                          "connected."),
                           kActionMessageMs);
}

void ActionsColumn::on_configureanalogspushbutton_clicked()
{
    emit analogDialogAsked();
}

void ActionsColumn::on_wendelPushbutton_clicked()
{
    if (!driveUsbConfig) {
        // The dialog is deleted right after exec, whether or not it was accepted, rather than
        // being left to its parent.
        QPointer<QDialog> confirm = new kelvaconfigconfirmationdialog(window());
        const bool accepted = confirm->exec() == QDialog::Accepted;
        delete confirm.data();
        if (!accepted)
            return;
        // The status loop gives this column back once the device is in the mode.
        emit driveUsbConfigEntered();
        ui->wendelPushbutton->setText(QStringLiteral("Disable Kelva USB configuration"));
        // The text and flag change as soon as ReleaseDriveBus goes out, before any status pass
        // confirms the mode.
        sendCommand(link, Command::ReleaseDriveBus);
        driveUsbConfig = true;
        return;
    }
    // Leaving the mode disables the whole group until setActionsEnabled or showForDevice turns it
    // back on.
    ui->advancedActionsGroupBox->setEnabled(false);
    ui->wendelPushbutton->setText(QStringLiteral("Enable Kelva USB configuration"));
    emit driveUsbConfigLeft();
    sendCommand(link, Command::RegainDriveBus);
    driveUsbConfig = false;
    // The other tool may have changed what the drive holds.
    link.reloadAllRequested = true;
}

void ActionsColumn::on_RestartEverythingFromScratchButton_clicked()
{
    // Start over as after a replug: drop the link, read everything again.
    emit statusMessage(
        QStringLiteral("Restarting: reconnecting to the Quorvane and reading every profile and "
                       "setting again..."),
        0);
    // link.connected is read right after statusPassAsked, so the second message reflects what the
    // pass reached if the signal is handled directly.
    link.dropConnection();
    link.reloadAllRequested = true;
    emit statusPassAsked();
    emit statusMessage(
        link.connected ? QStringLiteral("Restarted: reconnected to the Quorvane; its profiles and "
                                        "settings are read afresh.")
                       : QStringLiteral("Restart: the Quorvane did not come back; the tool keeps "
                                        "trying every second."),
        5000);
}

void ActionsColumn::on_downloadeventlogpushButton_clicked()
{
    EventRing ring;
    // The download blocks the event loop, so the wait cursor is set by hand and restored before
    // any dialog opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool downloaded = downloadEventLog(link, ring);
    QApplication::restoreOverrideCursor();
    if (!downloaded) {
        QMessageBox::warning(
            window(), QStringLiteral("Event Log"),
            QStringLiteral("The event log could not be downloaded: the Quorvane "
                           "stopped answering or sent a page that makes no sense."));
        return;
    }
    EventLogWindow logWindow(decodeEventLog(ring), window());
    logWindow.exec();
    // ResumeEventLogging is sent only on the successful path, after the log window is closed.
    sendCommand(link, Command::ResumeEventLogging);
}

void ActionsColumn::on_setverbositypushButton_clicked()
{
    // The combo index is sent as the verbosity level, so the item order must match the levels.
    setEventLogVerbosity(link, uint16_t(ui->selectverbositycomboBox->currentIndex()));
}

void ActionsColumn::on_diagnosepushButton_clicked()
{
    emit diagnosisAsked();
}

void ActionsColumn::on_fwupdatepushButton_clicked()
{
    emit firmwareUpdateAsked();
}

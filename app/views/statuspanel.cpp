/*
 * Shows the wheel base's connection state, emergency stop, versions, effects in memory, bus error
 * count and active profile name in one group box. Values come from the session link's device
 * status and the texts and colours from shared builders; the panel keeps no state of its own
 * besides its widgets. Callers choose what to show and when, through methods that each set one
 * part. holdRoomIn reserves height for the longest texts of three states, so the panel's height
 * does not jump between them.
 */
#include "statuspanel.h"

#include "accesstexts.h"
#include "devicesession.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "textreserve.h"
#include "ui_statuspanel.h"
#include "wrapheight.h"

namespace {
// A status line's text and colour always change together here.
void setLabel(QLabel *label, const StatusText &line)
{
    quiet::setText(label, line.text);
    quiet::setStyleSheet(label, labelStyleSheet(line.colour));
}
} // namespace

StatusPanel::StatusPanel(DeviceSession &deviceSession, QWidget *parent)
    : QGroupBox(parent), session(deviceSession), ui(new Ui::StatusPanel)
{
    ui->setupUi(this);
    // Start-up opened the device already: say at once why it did not open.
    const OpenFailure failure = session.link.lastOpenFailure();
    ui->operationalLabel->setText(disconnectedLine(failure).text);
    ui->operationalLabel->setStyleSheet(labelStyleSheet(LabelColour::Red));
    ui->operationalLabel->setWordWrap(true);
    ui->allowaccesspushButton->setVisible(failure == OpenFailure::NoAccess);
    ui->estopLabel->setText(QStringLiteral("Unknown"));
    // The values beside the status texts keep their width, so a value that
    // arrives does not narrow the texts and make them need more lines.
    new TextReserve(ui->fwversionLabel, {firmwareVersionText(255, 255, 255)});
    new TextReserve(ui->kelvafwversionLabel,
                    {driveFirmwareText(-32768), driveFirmwareText(0), driveFirmwareText(32767)});
    new TextReserve(ui->qvhwversionlabel,
                    {hardwareRevisionText(0), hardwareRevisionText(1), hardwareRevisionText(2)});
}

StatusPanel::~StatusPanel()
{
    delete ui;
}

void StatusPanel::holdRoomIn(QWidget *content)
{
    // The two disconnected lines, and the longest a connected wheel base
    // makes. The texts' widths are shares of the row (the form), not what
    // they say, so the room stays right as they change.
    const QString everyEffect = effectsListHtml(~0u, ~0u);
    const QString unknown = QStringLiteral("Unknown");
    // Three states: no access, with its button; not answering; and connected, with the longest
    // mode and motor fault lines. Each call makes another keeper.
    new WrapHeightKeeper(
        this, content,
        {{{{ui->operationalLabel, disconnectedLine(OpenFailure::NoAccess).text},
           {ui->estopLabel, unknown},
           {ui->ffbeffectslabel, everyEffect}},
          {ui->allowaccesspushButton}},
         {{{ui->operationalLabel, disconnectedLine(OpenFailure::NotAnswering).text},
           {ui->estopLabel, unknown},
           {ui->ffbeffectslabel, everyEffect}},
          {}},
         {{{ui->operationalLabel, longestModeLine()},
           {ui->estopLabel, longestMotorFaultsLine()},
           {ui->ffbeffectslabel, everyEffect}},
          {}}});
}

void StatusPanel::hideAccessButton()
{
    ui->allowaccesspushButton->hide();
}

void StatusPanel::showVersions()
{
    // Versions come only from a connected wheel base, so the access button goes.
    ui->allowaccesspushButton->hide();
    const DeviceStatus &status = session.link.deviceStatus;
    quiet::setText(ui->fwversionLabel,
                   firmwareVersionText(status.fwMajor, status.fwMinor, status.fwBuild));
    quiet::setText(ui->kelvafwversionLabel, driveFirmwareText(status.driveFwVersion));
    quiet::setText(ui->qvhwversionlabel, hardwareRevisionText(status.hardwareRevision));
}

void StatusPanel::showDisconnected(OpenFailure why)
{
    setLabel(ui->operationalLabel, disconnectedLine(why));
    ui->allowaccesspushButton->setVisible(why == OpenFailure::NoAccess);
    // Until the device answers, the emergency stop state is not known and shows in orange.
    setLabel(ui->estopLabel, {QStringLiteral("Unknown"), LabelColour::Orange});
    quiet::setText(ui->activeprofilestatusfieldlabel, QStringLiteral("Unknown"));
}

void StatusPanel::showModeLine(const StatusText &line)
{
    setLabel(ui->operationalLabel, line);
}

void StatusPanel::showMode(const ModeText &mode)
{
    // Without text, only the colour is reset; a line whose colour is Unchanged is shown green.
    if (mode.hasText)
        quiet::setText(ui->operationalLabel, mode.line.text);
    const bool ownColour = mode.hasText && mode.line.colour != LabelColour::Unchanged;
    quiet::setStyleSheet(ui->operationalLabel,
                         labelStyleSheet(ownColour ? mode.line.colour : LabelColour::Green));
}

void StatusPanel::showEstopLine(const StatusText &line)
{
    setLabel(ui->estopLabel, line);
}

void StatusPanel::showEffectsAndBus()
{
    const DeviceStatus &status = session.link.deviceStatus;
    quiet::setWordWrap(ui->ffbeffectslabel, true);
    quiet::setText(ui->ffbeffectslabel,
                   effectsListHtml(status.effectsInMemory, status.effectsRecentlyChanged));
    quiet::setText(ui->wlbusfaultslabel,
                   QStringLiteral("Debug: WLBus error counter (should stay at 1): %1")
                       .arg(status.busErrorCounter));
}

void StatusPanel::showActiveProfileName(const QString &name)
{
    quiet::setText(ui->activeprofilestatusfieldlabel, name);
}

// The five fact labels keep their last values and are only greyed while unknown.
void StatusPanel::setFactsKnown(bool known)
{
    for (QLabel *fact : {ui->fwversionLabel, ui->kelvafwversionLabel, ui->qvhwversionlabel,
                         ui->ffbeffectslabel, ui->wlbusfaultslabel})
        quiet::setEnabled(fact, known);
}

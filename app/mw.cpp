#include "mw.h"

#include "accesstexts.h"
#include "actionscolumn.h"
#include "appdiagnostics.h"
#include "devicesession.h"
#include "firmwareimage.h"
#include "gameprofilesgroupbox.h"
#include "hardwarepanel.h"
#include "profileeditor.h"
#include "profilemanagement.h"
#include "quietwidgets.h"
#include "statustexts.h"
#include "textreserve.h"
#include "toolpaths.h"
#include "ui_mw.h"
#include "wheeldisplay.h"
#include "wrapheight.h"

#include <QApplication>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

Q_LOGGING_CATEGORY(lcApp, "quorvane.app")

namespace {
QTimer *startedTimer(QObject *owner, const char *name, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QLatin1String(name));
    if (intervalMs > 0)
        timer->start(intervalMs);
    return timer;
}
} // namespace

MW::MW(DeviceSession &deviceSession, QWidget *parent)
    : QMainWindow(parent), settingsModel(deviceSession), session(deviceSession),
      link(deviceSession.link), data(deviceSession.data), ui(new Ui::MW)
{
    ui->setupUi(this);
    placeViews();
    new quiet::TabLayoutRequests(ui->tabWidget);

    statusTimer = startedTimer(this, "statusTimer", 1000);
    connect(statusTimer, &QTimer::timeout, this, &MW::statusUpdate);
    wheelTimer = startedTimer(this, "wheelTimer", 40);
    connect(wheelTimer, &QTimer::timeout, this, &MW::wheelUpdate);
    // Started by followSaveReminder while there is something to blink about.
    blinkTimer = startedTimer(this, "blinkTimer", 0);
    connect(blinkTimer, &QTimer::timeout, this, &MW::settingschangedblink);
    autoApplyTimer = startedTimer(this, "autoApplyTimer", 2000);
    connect(autoApplyTimer, &QTimer::timeout, this, &MW::autoApplySettings);

    indicatorTimer = startedTimer(this, "indicatorTimer", 0);
    connect(indicatorTimer, &QTimer::timeout, this, &MW::loadSaveIndicatorTimeout);
    wireViews();

    setMainAreasEnabled(false);

    // Start-up opened the device already: say at once why it did not open.
    ui->operationalLabel->setText(disconnectedLine(link.lastOpenFailure()).text);
    ui->operationalLabel->setStyleSheet(labelStyleSheet(LabelColour::Red));
    ui->operationalLabel->setWordWrap(true);
    ui->allowaccesspushButton->setVisible(link.lastOpenFailure() == OpenFailure::NoAccess);
    ui->estopLabel->setText(QStringLiteral("Unknown"));
    // The status texts wrap within the window, which holds room for the
    // longest of them from the start: the two disconnected lines, and the
    // longest a connected wheel base makes. Their widths are shares of the
    // row (mw.ui), not what they say, so the room stays right as they change.
    const QString everyEffect = effectsListHtml(~0u, ~0u);
    const QString unknown = QStringLiteral("Unknown");
    new WrapHeightKeeper(
        ui->statusgroupBox, ui->centralwidget,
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
    // The values beside the status texts keep their width, so a value that
    // arrives does not narrow the texts and make them need more lines.
    new TextReserve(ui->fwversionLabel, {firmwareVersionText(255, 255, 255)});
    new TextReserve(ui->kelvafwversionLabel,
                    {driveFirmwareText(-32768), driveFirmwareText(0), driveFirmwareText(32767)});
    new TextReserve(ui->qvhwversionlabel,
                    {hardwareRevisionText(0), hardwareRevisionText(1), hardwareRevisionText(2)});
    // And the angle, as far as the widest steering range the profile editor
    // takes: a turning wheel would lay the overview out anew at every width.
    const int widestRange =
        profileEditor->findChild<QSpinBox *>(QStringLiteral("SteeringAngleSpinBox"))->maximum();
    new TextReserve(ui->WheelDegreesLabel,
                    {wheelAngleText(-widestRange / 2.0f), QStringLiteral("???.?? °")});

    // The wheel picture stands upright until the device reports where the
    // wheel is; a window that starts in another mode has no wheel frames.
    watchWheelDisplay();

    profileNameToolTip = ui->profilenamelineEdit->toolTip();
    ui->profilenamelineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QLatin1String(kProfileNamePattern)), ui->profilenamelineEdit));

    includedFirmwarePath = findShippedFile(QStringLiteral("VERSION"));
    qCDebug(lcApp) << "included firmware version file:" << includedFirmwarePath;
    includedFirmware = readIncludedFirmwareVersion(includedFirmwarePath);
    firmwareImagePath = shippedFirmwareImage();

    // A game's profile is chosen as a person chooses it in the profile box,
    // and not while the status loop is held (a dialog or a sequence has the
    // device), nor under any open dialog: one may be about to act on the
    // profile that is active now ("Confirm profile deletion").
    gameProfiles->setSelectProfile(
        link, data, [this](int index) { on_selectprofilecomboBox_currentIndexChanged(index); },
        [this] {
            return !statusTimer->isActive() || QApplication::activeModalWidget() ||
                   session.motorWizard;
        });
}

MW::~MW()
{
    delete ui;
    statusTimer->stop();
}

// Each view where the window's form leaves its place, made in the order a
// person reads them, which is the order Tab goes through them.
void MW::placeViews()
{
    profileEditor = new ProfileEditor(session, settingsModel, ui->ProfilesTab);
    ui->profilesLayout->addWidget(profileEditor);
    gameProfiles = new gameprofilesgroupbox(ui->ProfilesTab);
    gameProfiles->setObjectName(QStringLiteral("gameprofilesgroupBox"));
    ui->profilesLayout->addWidget(gameProfiles);
    hardwarePanel = new HardwarePanel(data, settingsModel, ui->HardwareTab);
    ui->hardwaretabLayout->insertWidget(0, hardwarePanel);
    actionsColumn = new ActionsColumn(session, settingsModel, ui->centralwidget);
    ui->middleLayout->addWidget(actionsColumn);
}

void MW::wireViews()
{
    connect(&session, &DeviceSession::wheelInput, this, &MW::wheelUIUpdate);
    connect(&session, &DeviceSession::connectionChanged, this, &MW::followSaveReminder);
    connect(hardwarePanel, &HardwarePanel::motorSetupAsked, this, &MW::openMotorSetup);

    connect(&settingsModel, &SettingsModel::safetyChecked, actionsColumn,
            &ActionsColumn::showApplySafety);
    // A save or reload from anywhere holds the status loop off while the
    // device is busy with its flash.
    connect(&link, &DeviceLink::flashBusyChanged, actionsColumn, &ActionsColumn::holdForFlash);
    connect(actionsColumn, &ActionsColumn::statusMessage, statusBar(), &QStatusBar::showMessage);
    connect(actionsColumn, &ActionsColumn::statusPassAsked, this, &MW::statusUpdate);
    connect(actionsColumn, &ActionsColumn::analogDialogAsked, this, &MW::openAnalogDialog);
    connect(actionsColumn, &ActionsColumn::diagnosisAsked, this, &MW::openDiagnosis);
    connect(actionsColumn, &ActionsColumn::firmwareUpdateAsked, this, &MW::runFirmwareUpdate);
    connect(actionsColumn, &ActionsColumn::driveUsbConfigEntered, this, [this] {
        setMainAreasEnabled(false);
        followSaveReminder();
    });
    connect(actionsColumn, &ActionsColumn::driveUsbConfigLeft, this, [this] {
        hardwarePanel->setEnabled(true);
        hardwarePanel->setBumpstopBoxesEnabled(data.hardwareSettings.bumpstopEnabled == 1);
        ui->OverviewTab->setEnabled(true);
        ui->ProfilesTab->setEnabled(true);
        followSaveReminder();
    });
}

void MW::setMainAreasEnabled(bool enabled)
{
    actionsColumn->setActionsEnabled(enabled);
    quiet::setEnabled(ui->OverviewTab, enabled);
    quiet::setEnabled(ui->ProfilesTab, enabled);
    quiet::setEnabled(hardwarePanel, enabled);
}

void MW::setWheelPositionEnabled(bool enabled)
{
    quiet::setEnabled(ui->wheelpositioncaptionlabel, enabled);
    quiet::setEnabled(ui->WheelDegreesLabel, enabled);
}

void MW::autoApplySettings()
{
    if (!settingsModel.settingsChanged) {
        actionsColumn->showApplySafety(false);
        qCDebug(lcApp) << "autoupdate not required";
        return;
    }
    qCDebug(lcApp) << "autoupdate required";
    settingsModel.sendPendingEdits();
    if (!link.connected)
        followSaveReminder();
}

void MW::settingschangedblink()
{
    actionsColumn->showSaveReminder(link.connected, link.deviceStatus.settingsUnsaved == 1);
}

// What the reminder says changes with a status reply, a lost connection or
// the drive's USB configuration mode; only the blink needs a timer.
void MW::followSaveReminder()
{
    // Stopped while a prompt or the firmware update has the device.
    if (!statusTimer->isActive())
        return;
    const bool blinking = link.connected && !actionsColumn->kelvaConfigMode() &&
                          link.deviceStatus.settingsUnsaved == 1;
    if (blinking) {
        // The first tick comes 250 ms on, as it always did.
        if (!blinkTimer->isActive())
            blinkTimer->start(250);
        return;
    }
    blinkTimer->stop();
    settingschangedblink();
}

void MW::flash_delay_elapsed()
{
    actionsColumn->flashDelayElapsed();
}

void MW::loadSaveIndicatorTimeout()
{
    indicatorTimer->stop();
    ui->importexportstatuslabel->clear();
    ui->importexportstatuslabel->setStyleSheet(QStringLiteral("QLabel { color: green;}"));
}

#include "mw.h"

#include "accesstexts.h"
#include "actionscolumn.h"
#include "appdiagnostics.h"
#include "devicesession.h"
#include "firmwareimage.h"
#include "gameprofilesgroupbox.h"
#include "hardwarepanel.h"
#include "liveview.h"
#include "profilebar.h"
#include "profileeditor.h"
#include "profilemanagement.h"
#include "quietwidgets.h"
#include "statuspanel.h"
#include "statustexts.h"
#include "textreserve.h"
#include "toolpaths.h"
#include "ui_mw.h"
#include "wheeldisplay.h"
#include "wheelview.h"
#include "wrapheight.h"

#include <QApplication>
#include <QCloseEvent>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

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
    // Made before the form, so that Tab reaches it first, as it is the first
    // thing on screen.
    statusPanel = new StatusPanel(session, this);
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

    wireViews();

    setMainAreasEnabled(false);

    statusPanel->holdRoomIn(ui->centralwidget);
    // The angle as wide as the widest steering range the profile editor takes.
    wheelView->reserveAngleWidth(
        profileEditor->findChild<QSpinBox *>(QStringLiteral("SteeringAngleSpinBox"))->maximum());

    includedFirmwarePath = findShippedFile(QStringLiteral("VERSION"));
    qCDebug(lcApp) << "included firmware version file:" << includedFirmwarePath;
    includedFirmware = readIncludedFirmwareVersion(includedFirmwarePath);
    firmwareImagePath = shippedFirmwareImage();

    // A game's profile is chosen as a person chooses it in the profile box,
    // and not while the status loop is held (a dialog or a sequence has the
    // device), nor under any open dialog: one may be about to act on the
    // profile that is active now ("Confirm profile deletion").
    gameProfiles->setSelectProfile(
        link, data, [this](int index) { chooseProfile(index); },
        [this] { return profileChoiceHeldOff(); });
}

bool MW::profileChoiceHeldOff() const
{
    return !statusTimer->isActive() || QApplication::activeModalWidget() || session.motorWizard;
}

// Only a person's close goes to the tray: the window's own close() (after a
// firmware update, the too-new prompt) still ends the tool.
void MW::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous() && closesToTray && closesToTray()) {
        event->ignore();
        hideToTray();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MW::hideToTray()
{
    // What quitting would end ends here too: the analog axes' dialog
    // returns the device to calibrated mode, and an edit made just before
    // is sent rather than left for the next show.
    closeDeviceDialogs();
    autoApplySettings();
    inTray = true;
    wheelTimer->stop();
    blinkTimer->stop();
    autoApplyTimer->stop();
    hide();
}

void MW::showFromTray()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MW::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (inTray) {
        inTray = false;
        blinkTimer->start(250);
        autoApplyTimer->start(2000);
        if (link.connected)
            wheelTimer->start(40);
    }
    emit shownChanged(true);
}

void MW::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    emit shownChanged(false);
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
    ui->mainLayout->insertWidget(0, statusPanel);
    wheelView = new WheelView(session, ui->OverviewTab);
    ui->overviewPageLayout->addWidget(wheelView);
    profileBar = new ProfileBar(session, settingsModel, ui->ProfilesTab);
    ui->profilesLayout->addWidget(profileBar);
    profileEditor = new ProfileEditor(session, settingsModel, ui->ProfilesTab);
    ui->profilesLayout->addWidget(profileEditor);
    gameProfiles = new gameprofilesgroupbox(ui->ProfilesTab);
    gameProfiles->setObjectName(QStringLiteral("gameprofilesgroupBox"));
    ui->profilesLayout->addWidget(gameProfiles);
    hardwarePanel = new HardwarePanel(data, settingsModel, ui->HardwareTab);
    ui->hardwaretabLayout->insertWidget(0, hardwarePanel);
    actionsColumn = new ActionsColumn(session, settingsModel, ui->centralwidget);
    ui->middleLayout->addWidget(actionsColumn);

    // The Live view is built the first time its tab is opened: most starts
    // never show it, and the device link's ring keeps the last minute of
    // reports for it meanwhile.
    liveTab = new QWidget;
    liveTab->setObjectName(QStringLiteral("LiveTab"));
    auto *liveLayout = new QVBoxLayout(liveTab);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    ui->tabWidget->addTab(liveTab, tr("Live"));
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this] {
        if (ui->tabWidget->currentWidget() == liveTab)
            showLiveView();
    });
}

LiveView *MW::showLiveView()
{
    if (!liveView) {
        liveView = new LiveView(session, liveTab);
        liveView->setObjectName(QStringLiteral("liveView"));
        liveTab->layout()->addWidget(liveView);
        liveView->show(); // the layout would only show it on the next turn of the event loop
    }
    ui->tabWidget->setCurrentWidget(liveTab);
    return liveView;
}

void MW::wireViews()
{
    connect(statusPanel, &StatusPanel::accessAllowed, this, &MW::statusUpdate);
    connect(profileBar, &ProfileBar::profilesChanged, this, &MW::refreshAfterProfileChange);
    connect(profileBar, &ProfileBar::profileChosen, this, [this] {
        statusUpdate();
        updateAllConfigValues(true);
    });
    connect(profileBar, &ProfileBar::profilesReordered, this,
            [this] { updateAllConfigValues(true); });
    connect(profileBar, &ProfileBar::statusPassesHeld, statusTimer, &QTimer::stop);
    connect(profileBar, &ProfileBar::statusPassesResumed, this, [this](int afterMs) {
        if (afterMs > 0)
            statusTimer->start(afterMs);
        else
            statusTimer->start();
    });
    connect(&session, &DeviceSession::wheelInput, this, &MW::wheelUIUpdate);
    // The angle's text only while the wheel base is there to say it, else
    // the status pass's "???.?? °" stays.
    connect(wheelView, &WheelView::backInView, this,
            [this] { wheelView->showInput(link.connected && !actionsColumn->kelvaConfigMode()); });
    connect(wheelView, &WheelView::resetCenterAsked, this, &MW::openResetCenterDialog);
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
    profileBar->clearFileOutcome();
}

void MW::exportProfilesTo(const QString &path)
{
    profileBar->exportProfilesTo(path);
}

void MW::importProfilesFrom(const QString &path)
{
    profileBar->importProfilesFrom(path);
}

void MW::chooseProfile(int index)
{
    profileBar->chooseProfile(index);
}

void MW::refreshAfterProfileChange()
{
    profileBar->showProfiles();
    statusUpdate();
    updateAllConfigValues(true);
}

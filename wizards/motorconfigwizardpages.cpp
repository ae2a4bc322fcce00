/*
 * Implements the motor wizard's pages, which share the wizard's MotorWizardState and talk to the
 * device through one link. The motor and indexing pages record the user's choices in the state
 * from nextId. The pre-init page puts the device in temporary centering mode and, on Next, sends
 * either the chosen drive configuration file or the hardware block it read. The init and index
 * pages poll device status on their own timers and enable Next through completeChanged. The
 * after-init page runs the final set-up under a BusyScope, and the conclusion page marks the state
 * finished so later cleanup leaves the device alone.
 */
#include "motorconfigwizardpages.h"

#include "blocktransfer.h"
#include "devicedata.h"
#include "devicelink.h"
#include "driveconfig.h"
#include "motorconfigwizard.h"
#include "motorsetup.h"
#include "status.h"
#include "toolpaths.h"
#include "ui_motorconfigwizard_conclusion.h"
#include "ui_motorconfigwizard_indexingselect.h"
#include "ui_motorconfigwizard_initresultquestion.h"
#include "ui_motorconfigwizard_intropage.h"
#include "ui_motorconfigwizard_motorselect.h"
#include "ui_motorconfigwizard_resetnote.h"
#include "ui_motorconfigwizard_setcenter_afterinit.h"
#include "ui_motorconfigwizard_setcenter_preinit.h"
#include "ui_motorconfigwizard_waitindexpoint.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {
// Stylesheets for the status labels; the Result ones also enlarge the font for the outcome lines
// on the init and index pages.
const char *const kBlue = "QLabel { color: blue;}";
const char *const kRed = "QLabel { color: red;}";
const char *const kResultBlue = "QLabel {color: blue; font: 14pt;}";
const char *const kResultGreen = "QLabel {color: green; font: 14pt;}";
const char *const kResultRed = "QLabel {color: red; font: 14pt;}";

void setStyledText(QLabel *label, const QString &text, const char *styleSheet)
{
    label->setStyleSheet(QLatin1String(styleSheet));
    label->setText(text);
}

// Converts each path to platform separators and HTML-escapes it, since the result goes into rich
// text joined by <br>; on Windows the list C:/a and D:/b becomes C:\a<br>D:\b.
QString nativeList(const QStringList &dirs)
{
    QStringList shown;
    for (const QString &dir : dirs)
        shown << QDir::toNativeSeparators(dir).toHtmlEscaped();
    return shown.join(QStringLiteral("<br>"));
}

// Where the list comes from, so a user knows where to put a file from the maker.
QString drcFoldersText(bool anyFound)
{
    // Only shipped folders that exist as directories are named.
    QStringList shipped;
    for (const QString &dir : shippedDataDirs()) {
        if (QFileInfo(dir).isDir())
            shipped << dir;
    }
    QString text = QStringLiteral("The dropdown is generated from the .drc configuration files "
                                  "in the program installation folder.");
    if (!anyFound)
        text += QStringLiteral(" No .drc files were found.");
    if (!shipped.isEmpty())
        text += QStringLiteral("<br>Program folder: %1").arg(nativeList(shipped));
    // The demo folder is mentioned only when it is among the folders searched.
    if (driveConfigDirs().contains(demoDriveConfigDir()))
        text += QStringLiteral("<br>Made up for the virtual wheel base: %1")
                    .arg(nativeList({demoDriveConfigDir()}));
    // The user folder is always named, even when empty; initializePage creates it before this
    // runs.
    text += QStringLiteral("<br>Put drive configuration files you received in:<br>%1")
                .arg(nativeList({userDriveConfigDir()}));
    return text;
}
} // namespace

// --- 0 -----------------------------------------------------------------------

motorconfigwizard_intropage::motorconfigwizard_intropage(QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_intropage)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground); // the grey fills the page, not just the labels
}

motorconfigwizard_intropage::~motorconfigwizard_intropage()
{
    delete ui;
}

int motorconfigwizard_intropage::nextId() const
{
    return motorconfigwizard::MotorSelectPage;
}

// --- 1 -----------------------------------------------------------------------

motorconfigwizard_motorselect::motorconfigwizard_motorselect(DeviceLink &deviceLink,
                                                             DeviceData &deviceData,
                                                             MotorWizardState &wizardState,
                                                             QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_motorselect), link(deviceLink),
      data(deviceData), state(wizardState)
{
    ui->setupUi(this);
    // The torque constant entered is bounded above by kMaxTorqueConstant.
    ui->torqueconstantdoubleSpinBox->setMaximum(kMaxTorqueConstant);
}

motorconfigwizard_motorselect::~motorconfigwizard_motorselect()
{
    delete ui;
}

void motorconfigwizard_motorselect::initializePage()
{
    // There to open and drop a file in, as the page tells the user.
    QDir().mkpath(userDriveConfigDir());
    // Looked up on every visit: the user may have just put a file in place.
    const QVector<DriveConfigFile> files = listDriveConfigFiles(driveConfigDirs());
    // Cleared before refilling so a repeat visit does not list the same files twice.
    ui->drcfilecomboBox->clear();
    // Item text is the shown name and item data the full path; nextId reads both back into the
    // state.
    for (const DriveConfigFile &file : files)
        ui->drcfilecomboBox->addItem(file.name, file.path);
    const bool anyFound = !files.isEmpty();
    ui->drcfileradioButton->setEnabled(anyFound);
    ui->drcfilecomboBox->setEnabled(anyFound);
    // With no files the file option is disabled, so the existing-configuration option is checked
    // to keep a valid choice selected.
    if (!anyFound)
        ui->existingconfigradioButton->setChecked(true);
    ui->drcfoldersLabel->setText(drcFoldersText(anyFound));

    // Read again on each visit; a false result leaves hardwareBlockTaken unset so the pre-init
    // page tries again.
    state.hardwareBlockTaken = takeHardwareBlockForSetUp(link, data);
    // The device holds the torque constant in thousandths: a stored 1250 shows as 1.25.
    ui->torqueconstantdoubleSpinBox->setValue(data.hardwareSettings.torqueConstant / 1000.0);
}

bool motorconfigwizard_motorselect::validatePage()
{
    // Negative values are stored as 0, which the state reads as not known.
    state.torqueConstant = std::max(0.0, ui->torqueconstantdoubleSpinBox->value());
    return true;
}

int motorconfigwizard_motorselect::nextId() const
{
    // state is a reference, so this const method can write to it; the values follow the controls
    // whenever QWizard asks for the next page. With the existing configuration chosen, an earlier
    // file name and path stay in the state but useDrcFile is false.
    state.useDrcFile = ui->drcfileradioButton->isChecked();
    if (state.useDrcFile) {
        state.drcFileName = ui->drcfilecomboBox->currentText();
        state.drcFilePath = ui->drcfilecomboBox->currentData().toString();
    }
    return motorconfigwizard::IndexingSelectPage;
}

void motorconfigwizard_motorselect::on_drcfilecomboBox_activated(int)
{
    // Choosing a file in the list also selects the file option.
    ui->drcfileradioButton->setChecked(true);
}

// --- 2 -----------------------------------------------------------------------

motorconfigwizard_indexingselect::motorconfigwizard_indexingselect(MotorWizardState &wizardState,
                                                                   QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_indexingselect), state(wizardState)
{
    ui->setupUi(this);
}

motorconfigwizard_indexingselect::~motorconfigwizard_indexingselect()
{
    delete ui;
}

int motorconfigwizard_indexingselect::nextId() const
{
    // Any choice other than automatic counts as manual indexing.
    state.manualIndexing = !ui->automaticindexingradioButton->isChecked();
    return motorconfigwizard::ResetNotePage;
}

// --- 3 -----------------------------------------------------------------------

motorconfigwizard_resetnote::motorconfigwizard_resetnote(QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_resetnote)
{
    ui->setupUi(this);
}

motorconfigwizard_resetnote::~motorconfigwizard_resetnote()
{
    delete ui;
}

int motorconfigwizard_resetnote::nextId() const
{
    return motorconfigwizard::SetCenterPreInitPage;
}

// --- 4 -----------------------------------------------------------------------

motorconfigwizard_setcenter_preinit::motorconfigwizard_setcenter_preinit(
    DeviceLink &deviceLink, DeviceData &deviceData, MotorWizardState &wizardState, QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_setcenter_preinit), link(deviceLink),
      data(deviceData), state(wizardState)
{
    ui->setupUi(this);
}

motorconfigwizard_setcenter_preinit::~motorconfigwizard_setcenter_preinit()
{
    delete ui;
}

void motorconfigwizard_setcenter_preinit::initializePage()
{
    // Clears a message left from an earlier failed Next.
    ui->uploadstatusLabel->clear();
    // The steps below reset the device's hardware block: the one it gets back
    // is read before them, if the motor page could not (the wheel base was away).
    if (!state.hardwareBlockTaken)
        state.hardwareBlockTaken = takeHardwareBlockForSetUp(link, data);
    // Runs on every entry, also when coming back from the init page: centering mode first, then
    // the initial-configuration flag is cleared.
    setTemporaryCenteringMode(link);
    unsetInitialConfigDone(link);
}

bool motorconfigwizard_setcenter_preinit::validatePage()
{
    // Keeps the wizard from closing while the device calls below run; a close asked for meanwhile
    // happens after this returns.
    const motorconfigwizard::BusyScope busy(wizard());
    if (state.useDrcFile)
        return sendDriveConfigFile();
    // Never a block the tool could not read: the device would get zeros.
    if (!state.hardwareBlockTaken &&
        !(state.hardwareBlockTaken = takeHardwareBlockForSetUp(link, data))) {
        showProblem(QStringLiteral("The hardware settings could not be read: the connection to "
                                   "Quorvane was lost."));
        return false;
    }
    // Sends the hardware block read earlier into data.hardwareSettings.
    if (!setHardwareData(link, data.hardwareSettings)) {
        showProblem(QStringLiteral("The hardware settings could not be sent: the connection to "
                                   "Quorvane was lost."));
        return false;
    }
    return true;
}

bool motorconfigwizard_setcenter_preinit::sendDriveConfigFile()
{
    QByteArray config;
    QString problem;
    // A file that cannot be read fills problem with its own message, shown as is, and nothing is
    // sent.
    if (!readDriveConfigFile(state.drcFilePath, config, problem)) {
        showProblem(problem);
        return false;
    }
    // The callback reports each stage on the status label: the Applying stage gets its own line,
    // any other shows the bytes so far, e.g. 512/2048 bytes.
    const bool sent = uploadDriveConfig(link, config, [this](const DriveConfigProgress &progress) {
        if (progress.stage == DriveConfigProgress::Applying)
            setStyledText(ui->uploadstatusLabel, QStringLiteral("Applying Kelva DRC Data"), kBlue);
        else
            setStyledText(ui->uploadstatusLabel,
                          QStringLiteral("sending DRC file data to Kelva.... %1/%2 bytes")
                              .arg(progress.bytesSent)
                              .arg(progress.bytesTotal),
                          kBlue);
    });
    // A failed upload keeps the page so the user can press Next again.
    if (!sent) {
        showProblem(QStringLiteral("The drive configuration could not be sent: the connection to "
                                   "Quorvane was lost."));
        return false;
    }
    return true;
}

void motorconfigwizard_setcenter_preinit::showProblem(const QString &text)
{
    setStyledText(ui->uploadstatusLabel, text, kRed);
}

int motorconfigwizard_setcenter_preinit::nextId() const
{
    return motorconfigwizard::InitResultPage;
}

// --- 5 -----------------------------------------------------------------------

motorconfigwizard_initresultquestion::motorconfigwizard_initresultquestion(
    DeviceLink &deviceLink, DeviceData &deviceData, MotorWizardState &wizardState, QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_initresultquestion), link(deviceLink),
      data(deviceData), state(wizardState), pollTimer(new QTimer(this))
{
    ui->setupUi(this);
    pollTimer->setObjectName(QStringLiteral("initPollTimer"));
    connect(pollTimer, &QTimer::timeout, this, &motorconfigwizard_initresultquestion::pollStatus);
}

motorconfigwizard_initresultquestion::~motorconfigwizard_initresultquestion()
{
    delete ui;
}

void motorconfigwizard_initresultquestion::initializePage()
{
    // Next is disabled on every entry, including a return from a later page, until a poll finds
    // the motor initialised.
    complete = false;
    emit completeChanged();
    // The start time comes from the link's clock, the same one pollStatus measures against.
    startedAtMs = link.clock().nowMs();
    // The first look is after kPollMs, not at once, and then every kPollMs.
    pollTimer->start(kPollMs);
    setStyledText(
        ui->initresultLabel,
        QStringLiteral("Motor is initializing. This should take around a minute at most."),
        kResultBlue);
}

void motorconfigwizard_initresultquestion::pollStatus()
{
    // A status that did not come says nothing about the motor.
    const bool answered = askQuorvaneStatusNew(link);
    // Both must hold: a status that came back and a motorInitialized value of exactly 1.
    if (answered && link.deviceStatus.motorInitialized == 1) {
        setStyledText(
            ui->initresultLabel,
            QStringLiteral("Motor initialization complete! Press <b>Next</b> to continue."),
            kResultGreen);
        // Reloads data with the hardware settings the device has after initialising.
        getHardwareData(link, data);
        complete = true;
        pollTimer->stop();
        emit completeChanged();
        return;
    }
    // Started at 10000 and polled at 45000, the difference 35000 reaches kTimeoutMs and the label
    // turns red; the timer keeps running, so a later successful poll still completes the page.
    if (link.clock().nowMs() - startedAtMs >= kTimeoutMs)
        setStyledText(
            ui->initresultLabel,
            QStringLiteral("Error: Motor did not initialize in 30 seconds. Probable cause for "
                           "this: Wrong settings for the motor."),
            kResultRed);
    else
        setStyledText(
            ui->initresultLabel,
            QStringLiteral("Motor is initializing. This should take around a minute at most."),
            kResultBlue);
}

void motorconfigwizard_initresultquestion::cleanupPage()
{
    pollTimer->stop();
    // Going back from here clears the initial-configuration flag again; this is skipped once the
    // conclusion was reached or the wizard is closing.
    if (!state.finished && !state.closing)
        unsetInitialConfigDone(link);
}

bool motorconfigwizard_initresultquestion::isComplete() const
{
    return complete;
}

int motorconfigwizard_initresultquestion::nextId() const
{
    // Manual indexing first waits for the index point; automatic goes straight to setting the
    // centre.
    return state.manualIndexing ? motorconfigwizard::WaitIndexPointPage
                                : motorconfigwizard::SetCenterAfterInitPage;
}

// --- 6 -----------------------------------------------------------------------

motorconfigwizard_waitindexpoint::motorconfigwizard_waitindexpoint(DeviceLink &deviceLink,
                                                                   QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_waitindexpoint), link(deviceLink),
      pollTimer(new QTimer(this))
{
    ui->setupUi(this);
    pollTimer->setObjectName(QStringLiteral("indexPollTimer"));
    connect(pollTimer, &QTimer::timeout, this, &motorconfigwizard_waitindexpoint::pollStatus);
}

motorconfigwizard_waitindexpoint::~motorconfigwizard_waitindexpoint()
{
    delete ui;
}

void motorconfigwizard_waitindexpoint::initializePage()
{
    // Reset on each entry so a point found on an earlier visit does not enable Next.
    found = false;
    emit completeChanged();
    setStyledText(ui->indexresultLabel, QStringLiteral("Index point NOT FOUND! Turn Wheel."),
                  kResultBlue);
    pollTimer->start(kPollMs);
}

void motorconfigwizard_waitindexpoint::pollStatus()
{
    const bool answered = askQuorvaneStatusNew(link);
    // Same rule as the init page: only an answered status with indexPointFound equal to 1 counts.
    if (answered && link.deviceStatus.indexPointFound == 1) {
        setStyledText(ui->indexresultLabel,
                      QStringLiteral("Index point FOUND! Press <b>Next</b> to continue."),
                      kResultGreen);
        found = true;
        pollTimer->stop();
        emit completeChanged();
        return;
    }
    setStyledText(ui->indexresultLabel, QStringLiteral("Index point NOT FOUND! Turn Wheel."),
                  kResultBlue);
}

void motorconfigwizard_waitindexpoint::cleanupPage()
{
    // Stops polling when the user goes back or the wizard closes; initializePage starts it again.
    pollTimer->stop();
}

bool motorconfigwizard_waitindexpoint::isComplete() const
{
    return found;
}

int motorconfigwizard_waitindexpoint::nextId() const
{
    return motorconfigwizard::SetCenterAfterInitPage;
}

// --- 7 -----------------------------------------------------------------------

motorconfigwizard_setcenter_afterinit::motorconfigwizard_setcenter_afterinit(
    DeviceLink &deviceLink, DeviceData &deviceData, MotorWizardState &wizardState, QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_setcenter_afterinit), link(deviceLink),
      data(deviceData), state(wizardState)
{
    ui->setupUi(this);
}

motorconfigwizard_setcenter_afterinit::~motorconfigwizard_setcenter_afterinit()
{
    delete ui;
}

void motorconfigwizard_setcenter_afterinit::initializePage()
{
    ui->processingLabel->clear();
    // The device holds the drive after initialisation until told to go on.
    if (link.deviceStatus.operatingMode == kPausedForWizardMode)
        abortMotorWizard(link);
}

bool motorconfigwizard_setcenter_afterinit::validatePage()
{
    const motorconfigwizard::BusyScope busy(wizard());
    setStyledText(ui->processingLabel, QStringLiteral("Processing..."), kBlue);
    // repaint draws the label at once rather than waiting for the event loop, so Processing shows
    // before the set-up sequence starts.
    ui->processingLabel->repaint();
    if (!finishMotorSetup(link, data, state.torqueConstant, state.manualIndexing)) {
        // Every step but a refused hardware block drops the connection.
        setStyledText(ui->processingLabel,
                      link.connected
                          ? QStringLiteral("The wheel base's hardware settings could not be read.")
                          : QStringLiteral("The settings could not be saved: the connection to "
                                           "Quorvane was lost."),
                      kRed);
        // The page stays, so Next can be pressed again.
        return false;
    }
    return true;
}

int motorconfigwizard_setcenter_afterinit::nextId() const
{
    return motorconfigwizard::ConclusionPage;
}

// --- 9 -----------------------------------------------------------------------

motorconfigwizard_conclusion::motorconfigwizard_conclusion(MotorWizardState &wizardState,
                                                           QWidget *parent)
    : QWizardPage(parent), ui(new Ui::motorconfigwizard_conclusion), state(wizardState)
{
    ui->setupUi(this);
}

motorconfigwizard_conclusion::~motorconfigwizard_conclusion()
{
    delete ui;
}

void motorconfigwizard_conclusion::initializePage()
{
    // finished tells initresultquestion's cleanupPage not to clear the flag when QWizard cleans up
    // pages after this.
    state.finished = true;
    // Only Finish is left: no Back or Cancel button.
    wizard()->setButtonLayout({QWizard::Stretch, QWizard::FinishButton});
}

int motorconfigwizard_conclusion::nextId() const
{
    // -1 marks this as the last page, so QWizard offers Finish.
    return -1;
}

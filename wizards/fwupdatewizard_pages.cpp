/*
 * Four wizard pages run the update in order. The intro page checks the image and takes a settings
 * backup while the device is still in operating mode, and hands the checked image to the wizard.
 * The wait page sends the device into its boot loader and polls for it on a timer. The confirm
 * page uploads and verifies the image. The success page starts the new firmware. Each step that
 * talks to the device holds a WizardBusy, so the wizard disables its buttons and refuses to close
 * until the step returns.
 */
#include "fwupdatewizard_pages.h"

#include "devicebackup.h"
#include "devicedata.h"
#include "devicelink.h"
#include "firmwareimage.h"
#include "firmwareupload.h"
#include "firmwareversion.h"
#include "fwupdatewizard.h"
#include "ui_fwupdatewizard_intropage.h"
#include "ui_fwupdatewizard_successpage.h"
#include "ui_fwupdatewizard_updateconfirm.h"
#include "ui_fwupdatewizard_waitforupdatemode.h"
#include "updatelogging.h"
#include "updatemode.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {
fwupdatewizard *updateWizardOf(QWizard *wizard)
{
    // This yields null for a wizard of any other class. The pages rely on being placed in an
    // fwupdatewizard.
    return qobject_cast<fwupdatewizard *>(wizard);
}

void setSearchText(QLabel *label, const QString &text, const QString &style)
{
    label->setText(text);
    label->setStyleSheet(style);
    // Word wrap is needed for the long error text, which would otherwise widen the fixed-size
    // wizard.
    label->setWordWrap(true);
}
} // namespace

// --- intro -------------------------------------------------------------------

fwupdatewizard_intropage::fwupdatewizard_intropage(DeviceLink &deviceLink, DeviceData &deviceData,
                                                   QWidget *parent)
    : QWizardPage(parent), ui(new Ui::fwupdatewizard_intropage), link(deviceLink), data(deviceData)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground); // the grey fills the page, not just the labels
}

fwupdatewizard_intropage::~fwupdatewizard_intropage()
{
    delete ui;
}

fwupdatewizard *fwupdatewizard_intropage::updateWizard() const
{
    return updateWizardOf(wizard());
}

void fwupdatewizard_intropage::initializePage()
{
    // In the TooOld variant the version labels and the compulsory notice show and the image note
    // hides. Otherwise it is the other way round.
    const bool tooOld = updateWizard()->variant() == fwupdatewizard::Variant::TooOld;
    ui->tooOldLabel->setVisible(tooOld);
    ui->firmwareVersionsLabel->setVisible(tooOld);
    ui->firmwareVersionsLabel->setText(
        tooOldVersionsText(updateWizard()->installedFirmware(), updateWizard()->shippedFirmware()));
    ui->mustUpdateLabel->setVisible(tooOld);
    ui->imageNoteLabel->setVisible(!tooOld);
    ui->imageNoteLabel->setText(
        QStringLiteral("This is an offline update: the firmware is uploaded from the file "
                       "<i>%1</i>.")
            .arg(updateWizard()->imagePath().toHtmlEscaped()));
    // Named now, so the page can say where it goes; taken on Next.
    if (link.connected && folder.isEmpty())
        folder = backupsRoot() + QLatin1Char('/') +
                 backupFolderName(QDateTime::currentDateTime(), link.deviceStatus.fwMajor,
                                  link.deviceStatus.fwMinor, link.deviceStatus.fwBuild);
    // The folder stays empty only if no operating-mode connection existed on any visit so far.
    // Once named, it keeps its first timestamp, and after a backup the label keeps the "were
    // saved" wording.
    if (folder.isEmpty())
        ui->backupLabel->setText(
            QStringLiteral("No Quorvane is connected in operating mode, so no backup of its "
                           "settings can be taken. A Quorvane already in Firmware Upgrade Mode "
                           "is updated as it is."));
    else if (!backupTaken)
        ui->backupLabel->setText(
            QStringLiteral("Before the Quorvane enters firmware upgrade mode, its profiles, "
                           "analog settings and hardware settings are saved in <i>%1</i>.")
                .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()));
    // A refusal from an earlier visit does not carry over to this one.
    ui->problemLabel->clear();
    ui->problemLabel->hide();
    showBackupProgress(false);
}

void fwupdatewizard_intropage::showBackupProgress(bool show)
{
    ui->backupProgressLabel->setVisible(show);
    ui->backupProgressBar->setVisible(show);
}

void fwupdatewizard_intropage::refuse(const QString &text)
{
    ui->problemLabel->setText(text);
    ui->problemLabel->show();
}

bool fwupdatewizard_intropage::takeBackup()
{
    // A read that failed before dropped the connection: every try starts afresh.
    if (!link.connected)
        link.connected = link.openDevice();
    // The bar starts with the profile count the link already knows. The callback corrects the
    // range as the read reports its own count.
    ui->backupProgressLabel->clear();
    ui->backupProgressBar->setRange(0, link.deviceStatus.profileCount);
    ui->backupProgressBar->setValue(0);
    showBackupProgress(true);
    DeviceBackup backup;
    QString why;
    const bool read =
        readDeviceBackup(link, data, backup, why, [this](const BackupProgress &progress) {
            ui->backupProgressLabel->setText(backupProgressText(progress));
            ui->backupProgressBar->setRange(0, progress.profileCount);
            // The bar shows profiles finished, so while profile is 3 it stands at 2.
            ui->backupProgressBar->setValue(progress.profile - 1);
            // Each read takes a few tens of milliseconds: the page paints between
            // them, and what the user clicks waits until the backup is done.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    showBackupProgress(false);
    if (!read) {
        refuse(QStringLiteral("The update was not started: %1.").arg(why.toHtmlEscaped()));
        return false;
    }
    // The set is written only after a complete read. A failed read never leaves a partial backup
    // behind.
    if (!writeBackupSet(backup, folder, why)) {
        refuse(QStringLiteral("The update was not started: the backup could not be saved (%1).")
                   .arg(why.toHtmlEscaped()));
        return false;
    }
    qCInfo(lcUpdate).noquote() << "settings backed up in" << folder;
    // This flag makes a second Next, for example after a later refusal or coming back to the page,
    // skip the backup rather than take another.
    backupTaken = true;
    ui->backupLabel->setText(
        QStringLiteral("The profiles, analog settings and hardware settings were saved in "
                       "<i>%1</i>.")
            .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()));
    return true;
}

bool fwupdatewizard_intropage::validatePage()
{
    // Everything that can refuse the update does so before the device is
    // told to leave operating mode.
    WizardBusy busy(updateWizard());
    // The image is loaded and checked before any backup. A bad image therefore refuses the update
    // with the device untouched.
    QByteArray image;
    QString problem;
    if (!loadFirmwareImage(updateWizard()->imagePath(), image, problem)) {
        qCWarning(lcUpdate).noquote() << "firmware image refused:" << problem;
        refuse(uploadOutcomeText(UploadOutcome::ImageUnusable));
        return false;
    }
    ui->problemLabel->hide();
    // With no folder there is nothing to back up, and the update goes on without a backup.
    if (!folder.isEmpty() && !backupTaken && !takeBackup())
        return false;
    // The wizard keeps the exact bytes checked here, and the upload page flashes those bytes
    // rather than reading the file again.
    updateWizard()->setImage(image);
    return true;
}

// --- waiting for the boot loader ---------------------------------------------

fwupdatewizard_waitforupdatemode::fwupdatewizard_waitforupdatemode(DeviceLink &deviceLink,
                                                                   QWidget *parent)
    : QWizardPage(parent), pollTimer(new QTimer(this)), initTimer(new QTimer(this)),
      ui(new Ui::fwupdatewizard_waitforupdatemode), link(deviceLink)
{
    ui->setupUi(this);
    pollTimer->setObjectName(QStringLiteral("pollTimer"));
    initTimer->setObjectName(QStringLiteral("initTimer"));
    // The search limit fires once per search, and startSearch rearms it.
    initTimer->setSingleShot(true);
    connect(pollTimer, &QTimer::timeout, this, &fwupdatewizard_waitforupdatemode::statusUpdate);
    connect(initTimer, &QTimer::timeout, this, &fwupdatewizard_waitforupdatemode::initTimeout);
}

fwupdatewizard_waitforupdatemode::~fwupdatewizard_waitforupdatemode()
{
    delete ui;
}

void fwupdatewizard_waitforupdatemode::initializePage()
{
    // Each entry into the page starts from "not found", and completeChanged lets the wizard update
    // Next at once.
    found = false;
    timedOut = false;
    emit completeChanged();
    setSearchText(ui->searchLabel,
                  QStringLiteral("Searching for Quorvane in Firmware Upgrade Mode. This should "
                                 "take up to 30 seconds."),
                  QStringLiteral("QLabel {color: blue; font: 14pt;}"));
    // The wizard shows the page only once this returns, and the device takes
    // seconds to restart in its boot loader: the page waits for it on screen.
    QMetaObject::invokeMethod(this, &fwupdatewizard_waitforupdatemode::startSearch,
                              Qt::QueuedConnection);
}

void fwupdatewizard_waitforupdatemode::startSearch()
{
    // The queued call can arrive after the user has gone Back or closed the wizard. Nothing is
    // sent to the device then.
    if (wizard()->currentPage() != this || !wizard()->isVisible())
        return; // left before the search began
    {
        // The busy scope covers only the command and its settle wait, so Cancel is enabled again
        // while the timers poll.
        WizardBusy busy(updateWizardOf(wizard()));
        enterUpdateMode(link);
    }
    found = false;
    // The operating-mode connection is gone once the device restarts in its boot loader.
    link.connected = false;
    pollTimer->start(kBootloaderPollMs);
    wizard()->button(QWizard::NextButton)->setEnabled(false);
    emit completeChanged();
    timedOut = false;
    // Polling goes on after the limit. The limit only sets timedOut, so the error text appears at
    // the first failed poll after 30 s and a later poll can still find the device.
    initTimer->start(kBootloaderSearchLimitMs);
}

void fwupdatewizard_waitforupdatemode::cleanupPage()
{
    // Leaving the page, by Back for example, stops both timers, so no poll touches the link
    // afterwards.
    pollTimer->stop();
    initTimer->stop();
}

void fwupdatewizard_waitforupdatemode::statusUpdate()
{
    // Every tick tries to open the boot loader afresh.
    found = link.openDeviceUpdateMode();
    if (found) {
        pollTimer->stop();
        initTimer->stop();
        setSearchText(ui->searchLabel,
                      QStringLiteral("Found Quorvane in Firmware Upgrade Mode. Press <b>Next</b> "
                                     "to continue."),
                      QStringLiteral("QLabel {color: #006600; font: 14pt;}"));
    } else if (timedOut) {
        setSearchText(
            ui->searchLabel,
            QStringLiteral(
                "Error: Quorvane did not boot in Firmware Upgrade Mode in 30 seconds. Cause "
                "might be Windows driver install that takes long time. Please see if there is a "
                "Quorvane in Firmware Upgrade mode -device visible in Device manager. If there "
                "is, you can retry. In case there is no device visible, unplugging and "
                "replugging Quorvane might help to force Windows to enumerate the device. Power "
                "cycling the Quorvane and trying update again can also be succesful as Windows "
                "will already know the device on the 2nd try."),
            QStringLiteral("QLabel {color: red; font: 12pt;}"));
    } else {
        setSearchText(ui->searchLabel,
                      QStringLiteral("Searching for Quorvane in Firmware Upgrade Mode."),
                      QStringLiteral("QLabel {color: blue; font: 14pt;}"));
    }
    // This makes the wizard ask isComplete again after each poll, found or not.
    emit completeChanged();
}

void fwupdatewizard_waitforupdatemode::initTimeout()
{
    // No text changes here. The next poll shows the error if it still finds nothing.
    timedOut = true;
}

// --- the upload ----------------------------------------------------------------

fwupdatewizard_updateconfirm::fwupdatewizard_updateconfirm(DeviceLink &deviceLink, QWidget *parent)
    : QWizardPage(parent), ui(new Ui::fwupdatewizard_updateconfirm), link(deviceLink)
{
    ui->setupUi(this);
    // What is hidden as the upload starts or fails leaves its place empty,
    // so the lines around it stay where they are.
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->startLabel), static_cast<QWidget *>(ui->uploadProgressBar)}) {
        QSizePolicy policy = widget->sizePolicy();
        // Keeping the size when hidden stops the layout from closing the gap when the start text
        // and the bar are hidden.
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
}

fwupdatewizard_updateconfirm::~fwupdatewizard_updateconfirm()
{
    delete ui;
}

void fwupdatewizard_updateconfirm::initializePage()
{
    // Each entry resets the bar and hides the byte count from an earlier try, then marks the page
    // complete so Next is offered.
    ui->progressLabel->clear();
    ui->progressLabel->hide();
    ui->uploadProgressBar->setValue(0);
    ui->uploadProgressBar->show();
    setComplete(true);
}

void fwupdatewizard_updateconfirm::setComplete(bool isComplete)
{
    // The stored flag is presumably what isComplete reports, and the signal makes the wizard
    // re-read it.
    complete = isComplete;
    emit completeChanged();
}

bool fwupdatewizard_updateconfirm::validatePage()
{
    fwupdatewizard *updateWizard = updateWizardOf(wizard());
    WizardBusy busy(updateWizard);
    qCDebug(lcUpdate) << "update confirmed: uploading the image";
    // The page stops being complete and Next is disabled, and the pending events are processed so
    // the window shows this before the blocking upload starts.
    setComplete(false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    wizard()->button(QWizard::NextButton)->setEnabled(false);
    emit completeChanged();
    QCoreApplication::processEvents();

    setTitle(QStringLiteral("Updating firmware"));
    ui->startLabel->hide();
    const UploadOutcome outcome =
        uploadFirmware(link, updateWizard->image(), [this](const UploadProgress &progress) {
            ui->statusLabel->setText(progress.status);
            ui->uploadProgressBar->setValue(uploadPermille(progress));
            const bool uploading = progress.stage == UploadProgress::Uploading;
            // The byte count shows only while chunks are being sent.
            ui->progressLabel->setVisible(uploading);
            if (uploading)
                ui->progressLabel->setText(bytesSentText(progress.bytesSent, progress.totalBytes));
        });
    // Returning true lets the wizard move to the success page, which starts the new firmware.
    if (outcome == UploadOutcome::Done) {
        setComplete(true);
        return true;
    }
    ui->progressLabel->hide();
    ui->uploadProgressBar->hide(); // a nearly full bar would belie the failure
    ui->statusLabel->setText(uploadOutcomeText(outcome));
    ui->statusLabel->setStyleSheet(QStringLiteral("QLabel { color: red; font: 14pt; }"));
    // When the device may hold half an image, Next is removed from the layout and only Cancel is
    // offered.
    if (leavesOnlyCancel(outcome))
        wizard()->setButtonLayout({QWizard::Stretch, QWizard::CancelButton});
    // The page stays. complete is still false, so when the busy scope ends setBusy leaves Next
    // disabled.
    return false;
}

// --- success -------------------------------------------------------------------

fwupdatewizard_successpage::fwupdatewizard_successpage(DeviceLink &deviceLink, QWidget *parent)
    : QWizardPage(parent), ui(new Ui::fwupdatewizard_successpage), link(deviceLink)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
}

fwupdatewizard_successpage::~fwupdatewizard_successpage()
{
    delete ui;
}

void fwupdatewizard_successpage::initializePage()
{
    // Finish is the only button left, because there is no way back once the new firmware is
    // started.
    wizard()->setButtonLayout({QWizard::Stretch, QWizard::FinishButton});
    // The new firmware is started as soon as the page is entered, before the user presses Finish.
    startNewFirmware(link);
}

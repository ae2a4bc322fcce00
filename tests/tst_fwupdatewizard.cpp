/*
 * Drives the firmware update wizard through its pages against a simulated wheel base, with the
 * device's clock and the wizard's own timers both under the test's control. WizardFixture builds
 * the device and the wizard, writes or withholds the image file, and holds the wizard's timers.
 * clickNext and searchFor then stand in for the user and for time passing on the search page,
 * calling the page's time-out and poll slots directly when they fall due. Tests hook each report
 * the device receives to look at the wizard in the middle of its work, from the backup through the
 * upload, and afterwards check the page and buttons. The later tests use WindowFixture to see when
 * the main window opens the wizard, and the last one checks the demo control window.
 */
#include "commands.h"
#include "devicebackup.h"
#include "firmwareupload.h"
#include "fwupdatewizard.h"
#include "fwupdatewizard_pages.h"
#include "simcontrolwindow.h"
#include "status.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using Fault = VirtualWheelBase::BootloaderFault;
using Variant = fwupdatewizard::Variant;
// Registers the fault type so it can be a column of QTest data tables and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Fault)

namespace {
// Writes bytes to name inside dir and returns the full path; a failed open or a short write ends
// the whole test run through qFatal, so no test goes on without its file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// How the fixture prepares the image file: Good writes the firmware image, Empty a zero-byte file,
// and Missing writes nothing, so the wizard is handed a path with no file behind it.
enum class ImageFile
{
    Good,
    Empty,
    Missing,
};

// Where the device is when the wizard opens: running its firmware, or waiting in its boot loader
// with the link marked disconnected.
enum class DeviceState
{
    Operating,
    InBootloader,
};

// The wizard on a virtual wheel base in operating mode, its timers held so
// the test moves virtual time and fires them.
struct WizardFixture
{
    SimulatedDevice sim;
    QTemporaryDir dir;
    // An image for 0.9.3, one build above the 0.9.2 the virtual device reports, as the backup
    // folder's name checked below shows.
    QByteArray image = VirtualWheelBase::firmwareImage({0, 9, 3});
    QString imagePath;
    TimerHold hold;
    std::unique_ptr<fwupdatewizard> wizard;
    // Virtual milliseconds spent on the search page since it began its search; clickNext sets it
    // to zero on arrival and searchFor moves it forward.
    qint64 searchingForMs = 0;

    explicit WizardFixture(ImageFile file = ImageFile::Good,
                           DeviceState state = DeviceState::Operating)
    {
        // The path is set even for Missing, so the wizard gets a path in every case and must
        // itself find that it cannot read it.
        imagePath = dir.filePath("fw.bootloadable");
        if (file != ImageFile::Missing)
            writeFile(dir, "fw.bootloadable", file == ImageFile::Good ? image : QByteArray());
        // As the main window leaves it: connected, the last status known.
        sim.link.connected = sim.openAndClear() && askQuorvaneStatusNew(sim.link);
        if (state == DeviceState::InBootloader) {
            // An earlier update stopped halfway: the tool found no device since.
            sendCommand(sim.link, Command::StartBootloader);
            // Waiting out the re-enumeration delay lets the virtual device come back in its boot
            // loader before the wizard looks for it; the link is then marked down because nothing
            // has reopened it.
            sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
            sim.link.connected = false;
        }
        // Forgets the reports sent during setup, including the StartBootloader above, so counts
        // such as startBootloaderCommands see only what the wizard sends.
        sim.wheelBase.clearReceivedReports();
        wizard = std::make_unique<fwupdatewizard>(Variant::Normal, imagePath, sim.session);
        // The hold goes onto every QTimer the wizard owns once it is built and before show(), so a
        // page that starts its timers as it appears starts them already held.
        for (QTimer *timer : wizard->findChildren<QTimer *>())
            timer->installEventFilter(&hold);
        wizard->show();
    }

    template <typename Widget> Widget *find(const char *name) const
    {
        return wizard->findChild<Widget *>(QLatin1String(name));
    }
    QString text(const char *label) const { return find<QLabel>(label)->text(); }
    QAbstractButton *button(QWizard::WizardButton which) const { return wizard->button(which); }
    // A button counts as usable only when it is both shown and enabled; a hidden but enabled
    // button does not.
    bool buttonUsable(QWizard::WizardButton which) const
    {
        return button(which)->isVisible() && button(which)->isEnabled();
    }
    fwupdatewizard_intropage *introPage() const
    {
        return static_cast<fwupdatewizard_intropage *>(wizard->page(fwupdatewizard::IntroPageId));
    }
    fwupdatewizard_waitforupdatemode *waitPage() const
    {
        return static_cast<fwupdatewizard_waitforupdatemode *>(
            wizard->page(fwupdatewizard::WaitPageId));
    }

    void clickNext()
    {
        // Taken before the click, because afterwards the current id is already the next page's.
        const bool entersSearch = wizard->currentId() == fwupdatewizard::IntroPageId;
        button(QWizard::NextButton)->click();
        if (entersSearch && wizard->currentId() == fwupdatewizard::WaitPageId) {
            // The search page starts its search once it is on screen.
            QCoreApplication::sendPostedEvents();
            // Reset on each arrival from the intro page, including after going back, so
            // searchFor's due times count from this search's start.
            searchingForMs = 0;
        }
    }

    // Virtual time passes on the search page; its time-out and its polls fire
    // when their own intervals fall due (the time-out first when both do).
    void searchFor(qint64 ms)
    {
        // Polls fall due at each multiple of the poll interval and the time-out once, at its own
        // interval, both counted from searchingForMs zero.
        QTimer *poll = waitPage()->pollTimer;
        QTimer *limit = waitPage()->initTimer;
        const qint64 end = searchingForMs + ms;
        for (;;) {
            // end + 1 stands for nothing due within this call; the loop stops as soon as no timer
            // falls due by end.
            qint64 next = end + 1;
            if (poll->isActive())
                next = qMin(next, (searchingForMs / poll->interval() + 1) * poll->interval());
            // The time-out counts only while its moment is still ahead, so it fires once even
            // though the loop later passes that moment.
            if (limit->isActive() && limit->interval() > searchingForMs)
                next = qMin(next, qint64(limit->interval()));
            if (next > end)
                break;
            // The device's clock moves by the same step, so the simulated device sees the same
            // passage of time as the page.
            sim.clock.advance(next - searchingForMs);
            searchingForMs = next;
            // With a 5000 ms poll and a 30000 ms time-out both fall due at 30000; the time-out
            // runs first, then the poll, in that fixed order.
            if (limit->isActive() && searchingForMs == limit->interval()) {
                // A single-shot timer is stopped before its slot runs, as QTimer does, so the slot
                // sees it inactive.
                if (limit->isSingleShot())
                    limit->stop();
                waitPage()->initTimeout();
            }
            if (poll->isActive() && searchingForMs % poll->interval() == 0) {
                if (poll->isSingleShot())
                    poll->stop();
                waitPage()->statusUpdate();
            }
        }
        // Spends whatever is left after the last due moment, so searchingForMs ends exactly at the
        // requested total.
        sim.clock.advance(end - searchingForMs);
        searchingForMs = end;
    }

    // Intro, Next, found on the first poll, Next: the upload's page.
    void reachConfirmPage()
    {
        clickNext();
        // The first poll, at 5000 ms, finds the boot loader of a device without faults, which
        // enables Next.
        searchFor(5000);
        clickNext();
        QCOMPARE(wizard->currentId(), int(fwupdatewizard::ConfirmPageId));
    }

    // Counts StartBootloader reports received since the constructor cleared the list.
    int startBootloaderCommands() const
    {
        return int(sim.wheelBase.receivedWithCode(Command::StartBootloader).size());
    }
};
} // namespace

// Needed for the ImageFile column in the unusable-image test's data table.
Q_DECLARE_METATYPE(ImageFile)

// The firmware update wizard against the virtual wheel base, in virtual time,
// and how the main window opens it.
class FwUpdateWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void updatesToTheNewVersion();
    void failedReadStopsTheUpdateBeforeItStarts();
    void updatesADeviceLeftInItsBootloader();
    void restoreIsOfferedOnceWhenProfilesWereLost();
    void lateBootloaderTurnsTheErrorGreen();
    void goingBackStopsTheSearch();
    void uploadFailures_data();
    void uploadFailures();
    void unusableImageIsRefusedBeforeAnythingIsSent_data();
    void unusableImageIsRefusedBeforeAnythingIsSent();
    void cannotBeLeftWhileBusy_data();
    void cannotBeLeftWhileBusy();
    void tooOldFirmwareOpensTheCompulsoryVariant_data();
    void tooOldFirmwareOpensTheCompulsoryVariant();
    void withoutAnImageNothingIsForced();
    void updateButtonAsksForAnImageWhenNoneShips();
    void demoSetsVersionAndBootloaderFault();
};

void FwUpdateWizardTest::initTestCase()
{
    // Test mode makes QStandardPaths return Qt's test locations, keeping what these tests write
    // through standard locations out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void FwUpdateWizardTest::init()
{
    // Each test starts without earlier backup folders; the boot loader test's check that the root
    // does not exist depends on it.
    QDir(backupsRoot()).removeRecursively();
}

void FwUpdateWizardTest::updatesToTheNewVersion()
{
    WizardFixture f;
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::IntroPageId));
    // In the normal variant the too-old and must-update texts and the version line stay hidden,
    // and the backup bar is hidden before reading begins.
    QVERIFY(!f.find<QLabel>("tooOldLabel")->isVisible());
    QVERIFY(!f.find<QLabel>("mustUpdateLabel")->isVisible());
    QVERIFY(!f.find<QLabel>("firmwareVersionsLabel")->isVisible());
    QVERIFY(!f.find<QProgressBar>("backupProgressBar")->isVisible());
    QVERIFY(f.text("imageNoteLabel").contains(f.imagePath));
    QVERIFY(!f.button(QWizard::BackButton)->isVisible());
    // The backup folder is named before anything is read, and its name ends in the installed
    // version 0.9.2, not the image's 0.9.3.
    const QString folder = f.introPage()->backupFolder();
    QVERIFY2(folder.startsWith(backupsRoot() + "/") && folder.endsWith("-fw0.9.2"),
             qPrintable(folder));
    QVERIFY(f.text("backupLabel").contains(folder));
    snapshot(f.wizard.get(), "intro-normal");

    // The backup is written before the device is told to leave operating
    // mode, and the page says how far it is while it reads.
    int reportsBeforeCommand99 = -1;
    QStringList backupSteps;
    bool searchPageShownAt99 = false;
    // Runs as each report arrives at the device, so the wizard's widgets are read while the wizard
    // is still inside its work.
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Only requests with zero in byte 4 are logged, which gives one line per profile, as the
        // expected list of four shows, though each profile is requested twice.
        if (report.code() == Command::RequestProfileData && report.bytes[4] == 0) {
            const auto *bar = f.find<QProgressBar>("backupProgressBar");
            // Each line is the label, the bar as value/maximum, and 1 when the bar is visible
            // while Next is disabled.
            backupSteps << QString("%1 %2/%3 %4")
                               .arg(f.text("backupProgressLabel"))
                               .arg(bar->value())
                               .arg(bar->maximum())
                               .arg(bar->isVisible() &&
                                    !f.button(QWizard::NextButton)->isEnabled());
            if (report.bytes[2] == 2)
                snapshot(f.wizard.get(), "intro-backing-up");
        }
        // Set only if backup.ini already exists when StartBootloader arrives, so a backup finished
        // after the command would leave the count at -1 and fail the check below.
        if (report.code() == Command::StartBootloader && QFile::exists(folder + "/backup.ini")) {
            // The index of this report in the received list, which is the number of reports that
            // came before it.
            reportsBeforeCommand99 = int(f.sim.wheelBase.receivedReports().size()) - 1;
            // On screen while the device restarts, not a frozen blank window.
            searchPageShownAt99 = f.wizard->updatesEnabled() && f.waitPage()->isVisible() &&
                                  f.text("searchLabel").startsWith("Searching for Quorvane");
            snapshot(f.wizard.get(), "wait-entering-update-mode");
        }
    });
    f.clickNext();
    f.sim.wheelBase.setOnReportReceived(nullptr);
    QVERIFY(reportsBeforeCommand99 > 8); // status, 4 profiles twice, hardware, analog
    // The bar counts finished profiles, so it reads 0/4 while profile 1 is read and 3/4 while
    // profile 4 is.
    QCOMPARE(backupSteps, (QStringList{"Saving a backup: profile 1 of 4 0/4 1",
                                       "Saving a backup: profile 2 of 4 1/4 1",
                                       "Saving a backup: profile 3 of 4 2/4 1",
                                       "Saving a backup: profile 4 of 4 3/4 1"}));
    QVERIFY(searchPageShownAt99);
    for (const char *file : {"quorvaneprofiles.ini", "analogsettings.ini", "hardware.ini"})
        QVERIFY2(QFile::exists(folder + "/" + file), file);
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::WaitPageId));
    QCOMPARE(f.startBootloaderCommands(), 1);
    // A look every 5 s, and the late text once, after 30 s.
    QCOMPARE(f.waitPage()->pollTimer->interval(), 5000);
    QVERIFY(!f.waitPage()->pollTimer->isSingleShot());
    QCOMPARE(f.waitPage()->initTimer->interval(), 30000);
    QVERIFY(f.waitPage()->initTimer->isSingleShot());
    QCOMPARE(f.text("searchLabel"), QString("Searching for Quorvane in Firmware Upgrade Mode. This "
                                            "should take up to 30 seconds."));
    // Next stays disabled until a poll finds the device, and the link is down because the device
    // has left operating mode.
    QVERIFY(!f.button(QWizard::NextButton)->isEnabled());
    QVERIFY(!f.sim.link.connected);
    snapshot(f.wizard.get(), "wait-searching");

    // Found on the first poll, long before the 30 s are up.
    f.searchFor(5000);
    QCOMPARE(f.text("searchLabel"),
             QString("Found Quorvane in Firmware Upgrade Mode. Press <b>Next</b> to continue."));
    QCOMPARE(f.find<QLabel>("searchLabel")->styleSheet(),
             QString("QLabel {color: #006600; font: 14pt;}"));
    QVERIFY(f.buttonUsable(QWizard::NextButton));
    // Polling ends once the device is found.
    QVERIFY(!f.waitPage()->pollTimer->isActive());
    snapshot(f.wizard.get(), "wait-found");

    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::ConfirmPageId));
    QCOMPARE(f.text("statusLabel"), QString("Processing..."));
    snapshot(f.wizard.get(), "confirm");

    // The progress as the page shows it: the bar over the erase, halfway
    // through the chunks and at the verify, which alone fills it.
    const auto *bar = f.find<QProgressBar>("uploadProgressBar");
    QCOMPARE(bar->value(), 0);
    // Half the image rounded down to a multiple of 55, a length that receivedImage() must reach
    // exactly for the equality below to match; 1000 bytes would give 500 / 55 = 9, times 55 = 495.
    const int halfway = f.image.size() / 2 / 55 * 55;
    QString progressHalfway;
    QList<int> barAt; // erase sent, chunks halfway, verify sent
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Reports the device gets in operating mode are ignored; only boot loader commands mark
        // the upload's progress.
        if (report.reportId() != kBootloaderReportId)
            return;
        if (report.code() == BootloaderCommand::UnlockAndErase)
            barAt << bar->value();
        if (report.code() == BootloaderCommand::DataChunk &&
            f.sim.wheelBase.receivedImage().size() == halfway) {
            barAt << bar->value();
            progressHalfway = f.text("progressLabel");
            QVERIFY(f.find<QLabel>("progressLabel")->isVisible());
            QCOMPARE(f.text("statusLabel"), QString("Uploading Firmware."));
            QVERIFY(!f.button(QWizard::CancelButton)->isEnabled());
            snapshot(f.wizard.get(), "uploading");
        }
        if (report.code() == BootloaderCommand::Verify) {
            barAt << bar->value();
            snapshot(f.wizard.get(), "verifying");
        }
    });
    f.clickNext();
    f.sim.wheelBase.setOnReportReceived(nullptr);
    QCOMPARE(progressHalfway, QString("%1/%2 bytes sent.").arg(halfway).arg(f.image.size()));
    QCOMPARE(f.sim.wheelBase.receivedImage(), f.image);
    QCOMPARE(barAt.size(), 3);
    // The bar reads 0 when erase is sent, rises strictly through the chunks, and is still below
    // its 1000 maximum when Verify is sent.
    QVERIFY2(barAt[0] == 0 && barAt[0] < barAt[1] && barAt[1] < barAt[2] && barAt[2] < 1000,
             qPrintable(QString("%1 %2 %3").arg(barAt[0]).arg(barAt[1]).arg(barAt[2])));
    QCOMPARE(bar->value(), 1000);

    // Success: the new firmware is started and the device let go.
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::SuccessPageId));
    QVERIFY(f.buttonUsable(QWizard::FinishButton));
    QVERIFY(!f.button(QWizard::CancelButton)->isVisible());
    // The last report the device received starts the new application, so the upload ends with the
    // device leaving its boot loader.
    QCOMPARE(f.sim.wheelBase.receivedReports().back().bytes[1],
             uint8_t(BootloaderCommand::StartApplication));
    // The wizard has closed the device handle, leaving the device free to re-enumerate.
    QVERIFY(!f.sim.link.deviceHandleOpen());
    snapshot(f.wizard.get(), "success");
    f.button(QWizard::FinishButton)->click();
    QCOMPARE(f.wizard->result(), int(QDialog::Accepted));

    // After the re-enumeration delay the device answers in operating mode and reports the uploaded
    // version 0.9.3.
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    QVERIFY(f.sim.link.openDevice() && askQuorvaneStatusNew(f.sim.link));
    QCOMPARE(f.sim.link.deviceStatus.fwMajor, uint8_t(0));
    QCOMPARE(f.sim.link.deviceStatus.fwMinor, uint8_t(9));
    QCOMPARE(f.sim.link.deviceStatus.fwBuild, uint8_t(3));
}

void FwUpdateWizardTest::failedReadStopsTheUpdateBeforeItStarts()
{
    WizardFixture f;
    int reads = 0;
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Unplugs on the fifth profile read request, which the wizard reports as a failure reading
        // profile 2 of 4.
        if (report.code() == Command::RequestProfileData && ++reads == 5)
            f.sim.wheelBase.unplug();
    });
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::IntroPageId));
    QCOMPARE(f.text("problemLabel"),
             QString("The update was not started: reading profile 2 of 4 failed."));
    QCOMPARE(f.startBootloaderCommands(), 0);
    // A failed backup leaves no folder behind and sends no StartBootloader.
    QVERIFY(!QDir(f.introPage()->backupFolder()).exists());
    snapshot(f.wizard.get(), "intro-backup-failed");

    // Still unplugged: refused again, not waved through for want of a device.
    f.sim.wheelBase.setOnReportReceived(nullptr);
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::IntroPageId));
    QCOMPARE(f.startBootloaderCommands(), 0);

    // Plugged in again, the next try backs up and goes on.
    f.sim.wheelBase.replug();
    // The clock passes the re-enumeration delay so the replugged device is present when Next is
    // clicked.
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::WaitPageId));
    QVERIFY(QFile::exists(f.introPage()->backupFolder() + "/backup.ini"));
    QCOMPARE(f.startBootloaderCommands(), 1);
}

// After a failed update the device waits in its boot loader; the update can
// be run again, without a backup, as there are no settings to read.
void FwUpdateWizardTest::updatesADeviceLeftInItsBootloader()
{
    WizardFixture f(ImageFile::Good, DeviceState::InBootloader);
    // With no device in operating mode there is no backup folder name, and the label explains that
    // instead.
    QVERIFY(f.introPage()->backupFolder().isEmpty());
    QVERIFY(f.text("backupLabel").startsWith("No Quorvane is connected in operating mode"));
    f.clickNext();
    // Zero because the fixture cleared its own StartBootloader and the wizard, finding no device
    // in operating mode, sends none.
    QCOMPARE(f.startBootloaderCommands(), 0);
    f.searchFor(5000);
    // One Next goes from the search page to the confirm page; the next runs the upload through to
    // the success page.
    f.clickNext();
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::SuccessPageId));
    QCOMPARE(f.sim.wheelBase.receivedImage(), f.image);
    // No backup was taken, so the folder init() removed was not created again.
    QVERIFY(!QDir(backupsRoot()).exists());
}

void FwUpdateWizardTest::lateBootloaderTurnsTheErrorGreen()
{
    WizardFixture f;
    // AppearsLate keeps the boot loader out of sight past the wizard's 30 s time-out.
    f.sim.wheelBase.setBootloaderFault(Fault::AppearsLate);
    f.clickNext();
    // At 25 s the polls have found nothing, and the label no longer promises 30 seconds.
    f.searchFor(25000);
    QCOMPARE(f.text("searchLabel"), QString("Searching for Quorvane in Firmware Upgrade Mode."));

    // At the 30 s mark the time-out fires before the poll due at the same moment, turning the
    // label into a red error with Next still disabled.
    f.searchFor(5000);
    QVERIFY(f.text("searchLabel")
                .startsWith("Error: Quorvane did not boot in Firmware Upgrade "
                            "Mode in 30 seconds."));
    QCOMPARE(f.find<QLabel>("searchLabel")->styleSheet(),
             QString("QLabel {color: red; font: 12pt;}"));
    QVERIFY(!f.button(QWizard::NextButton)->isEnabled());
    snapshot(f.wizard.get(), "wait-timed-out");

    // The boot loader shows up 40 s after command 99; the search goes on.
    f.searchFor(10000);
    // Polls kept running after the time-out, so the found text replaces the error once they see
    // the boot loader.
    QVERIFY(f.text("searchLabel").startsWith("Found Quorvane"));
    QVERIFY(f.buttonUsable(QWizard::NextButton));
}

void FwUpdateWizardTest::goingBackStopsTheSearch()
{
    WizardFixture f;
    f.clickNext();
    // The poll and the time-out both run as soon as the search page is entered.
    QVERIFY(f.waitPage()->pollTimer->isActive() && f.waitPage()->initTimer->isActive());
    // Going back stops both timers, so neither a poll nor the time-out can fire for a page that is
    // no longer shown.
    f.wizard->back();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::IntroPageId));
    QVERIFY(!f.waitPage()->pollTimer->isActive());
    QVERIFY(!f.waitPage()->initTimer->isActive());

    // No longer in operating mode: the command is not sent a second time.
    f.clickNext();
    QCOMPARE(f.startBootloaderCommands(), 1);
    // clickNext reset the search clock on re-entering, so the first poll is again 5000 ms away.
    f.searchFor(5000);
    QVERIFY(f.waitPage()->found);
}

void FwUpdateWizardTest::uploadFailures_data()
{
    // Each row gives the boot loader fault, the status text the confirm page must show, and the
    // snapshot's name.
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("picture");
    QTest::newRow("wrong checksum") << Fault::WrongChecksum
                                    << "Quorvane returned wrong checksum from received data, "
                                       "causing the firmware update to fail."
                                    << "failed-wrong-checksum";
    QTest::newRow("no checksum") << Fault::NoChecksum << "Firmware update failed."
                                 << "failed-no-checksum";
    QTest::newRow("chunk write fails")
        << Fault::ChunkWriteFails << "Unable to send Quorvane flash file to the board."
        << "failed-chunk-write";
    QTest::newRow("unplugged mid-upload")
        << Fault::UnplugDuringUpload << "Unable to send Quorvane flash file to the board."
        << "failed-unplugged";
}

void FwUpdateWizardTest::uploadFailures()
{
    QFETCH(Fault, fault);
    QFETCH(QString, text);
    QFETCH(QString, picture);
    WizardFixture f;
    f.reachConfirmPage();
    // The fault is set only after the search has found the device, so it affects the upload alone.
    f.sim.wheelBase.setBootloaderFault(fault);
    f.clickNext();

    // A failed upload keeps the wizard on the confirm page instead of moving on to success.
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::ConfirmPageId));
    QCOMPARE(f.text("statusLabel"), text);
    QVERIFY(!f.find<QLabel>("progressLabel")->isVisible());
    const auto *bar = f.find<QProgressBar>("uploadProgressBar");
    QVERIFY(!bar->isVisible());
    // The bar stops short of its maximum when the upload fails.
    QVERIFY2(bar->value() < bar->maximum(), qPrintable(QString::number(bar->value())));
    // Nothing to go on with: only Cancel works, and it closes the wizard.
    QVERIFY(!f.buttonUsable(QWizard::NextButton));
    QVERIFY(!f.buttonUsable(QWizard::BackButton));
    QVERIFY(!f.buttonUsable(QWizard::FinishButton));
    QVERIFY(f.buttonUsable(QWizard::CancelButton));
    snapshot(f.wizard.get(), picture);
    f.button(QWizard::CancelButton)->click();
    QVERIFY(!f.wizard->isVisible());
    QCOMPARE(f.wizard->result(), int(QDialog::Rejected));
}

void FwUpdateWizardTest::unusableImageIsRefusedBeforeAnythingIsSent_data()
{
    // Only images that cannot be used at all; each must be refused on the intro page.
    QTest::addColumn<ImageFile>("file");
    QTest::newRow("missing") << ImageFile::Missing;
    QTest::newRow("empty") << ImageFile::Empty;
}

void FwUpdateWizardTest::unusableImageIsRefusedBeforeAnythingIsSent()
{
    QFETCH(ImageFile, file);
    WizardFixture f(file);
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::IntroPageId));
    QCOMPARE(f.text("problemLabel"), QString("Unable to open Quorvane flash file."));
    QVERIFY(f.find<QLabel>("problemLabel")->isVisible());
    // No report reached the device and the link stays connected, so the image is checked before
    // the backup begins.
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    QVERIFY(f.sim.link.connected);
    // The data tag completes the snapshot name, giving intro-refused-missing and
    // intro-refused-empty.
    snapshot(f.wizard.get(), QStringLiteral("intro-refused-") + QTest::currentDataTag());
}

void FwUpdateWizardTest::cannotBeLeftWhileBusy_data()
{
    // The report id separates operating-mode commands from boot loader commands, which is how the
    // test tells the upload row from the others.
    QTest::addColumn<int>("reportId");
    QTest::addColumn<int>("code"); // the report during which the user tries to leave or go on
    QTest::newRow("backup") << int(kOperatingReportId) << int(Command::RequestProfileData);
    QTest::newRow("entering update mode")
        << int(kOperatingReportId) << int(Command::StartBootloader);
    QTest::newRow("upload") << int(kBootloaderReportId) << int(BootloaderCommand::DataChunk);
}

void FwUpdateWizardTest::cannotBeLeftWhileBusy()
{
    QFETCH(int, reportId);
    QFETCH(int, code);
    // The upload row starts from the confirm page; the other rows start on the intro page.
    const bool upload = reportId == kBootloaderReportId;
    WizardFixture f;
    if (upload)
        f.reachConfirmPage();
    int attempts = 0;
    bool buttonsHeld = false;
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Only the first report matching the row's id and code triggers the attempts; the counter
        // keeps the clicks below from triggering them again when they cause more matching reports.
        if (report.reportId() != reportId || report.code() != code || attempts > 0)
            return;
        ++attempts;
        // Read before trying to leave: Next and Cancel must both be disabled while this work runs.
        buttonsHeld = !f.button(QWizard::NextButton)->isEnabled() &&
                      !f.button(QWizard::CancelButton)->isEnabled();
        // Each way out or forward is tried in turn (close, reject, Escape, Cancel, Next, Return),
        // and none may close the wizard or skip a step.
        f.wizard->close();
        f.wizard->reject();
        QTest::keyClick(f.wizard.get(), Qt::Key_Escape);
        f.button(QWizard::CancelButton)->click();
        f.button(QWizard::NextButton)->click();
        QTest::keyClick(f.wizard.get(), Qt::Key_Return);
    });
    f.clickNext();
    f.sim.wheelBase.setOnReportReceived(nullptr);
    // Exactly one attempt shows the hook ran once and was not re-entered.
    QCOMPARE(attempts, 1);
    QVERIFY(buttonsHeld);
    QVERIFY(f.wizard->isVisible());
    // For the upload row the wizard must still finish normally, with the whole image sent.
    if (upload) {
        QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::SuccessPageId));
        QCOMPARE(f.sim.wheelBase.receivedImage(), f.image);
        return;
    }
    // One backup, one command 99, and the search page waiting for its first look.
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::WaitPageId));
    // Eight profile reads, two for each of four profiles, and a single StartBootloader show that
    // the attempts neither repeated nor broke off the work.
    QCOMPARE(int(f.sim.wheelBase.receivedWithCode(Command::RequestProfileData).size()), 8);
    QCOMPARE(f.startBootloaderCommands(), 1);
    QVERIFY(!f.button(QWizard::NextButton)->isEnabled());
    QVERIFY(f.buttonUsable(QWizard::CancelButton));
    // The first poll still finds the device, and the wizard carries on to the confirm page.
    f.searchFor(5000);
    f.clickNext();
    QCOMPARE(f.wizard->currentId(), int(fwupdatewizard::ConfirmPageId));
}

void FwUpdateWizardTest::tooOldFirmwareOpensTheCompulsoryVariant_data()
{
    // Whether the window's first status request gets an answer; when it does not, the wizard must
    // wait for the first good status after reconnecting.
    QTest::addColumn<bool>("firstRequestAnswered");
    QTest::newRow("first status answered") << true;
    // Still booting after an update: the checks wait for the first good status.
    QTest::newRow("first status unanswered") << false;
}

void FwUpdateWizardTest::tooOldFirmwareOpensTheCompulsoryVariant()
{
    QFETCH(bool, firstRequestAnswered);
    QTemporaryDir dir;
    WindowFixture f;
    f.window->show();
    // The tool ships 0.9.3 while the device runs 0.9.2, so the window must open the TooOld
    // variant.
    f.window->includedFirmware = {0, 9, 3}; // the device runs 0.9.2
    f.window->firmwareImagePath =
        writeFile(dir, "fw.bootloadable", VirtualWheelBase::firmwareImage({0, 9, 3}));
    if (!firstRequestAnswered) {
        // With the device silent for one pass the window loses the link, then reconnects on the
        // next pass once answering resumes, with the window still shown.
        f.sim.wheelBase.setAnswering(false);
        f.passes(1);
        QVERIFY(!f.link.connected);
        f.sim.wheelBase.setAnswering(true);
        f.passes(1); // reconnects
        QVERIFY(f.link.connected);
        QVERIFY(f.window->isVisible());
    }

    bool shown = false;
    // Runs when the wizard appears during the pass below; all four of the window's timers must be
    // stopped while it is open.
    whenShown<fwupdatewizard>([&](fwupdatewizard *wizard) {
        shown = true;
        QCOMPARE(wizard->variant(), Variant::TooOld);
        QVERIFY(wizard->findChild<QLabel *>("tooOldLabel")->isVisible());
        QVERIFY(wizard->findChild<QLabel *>("mustUpdateLabel")->isVisible());
        QVERIFY(!wizard->findChild<QLabel *>("imageNoteLabel")->isVisible());
        QVERIFY(wizard->findChild<QLabel *>("firmwareVersionsLabel")->isVisible());
        QCOMPARE(wizard->findChild<QLabel *>("firmwareVersionsLabel")->text(),
                 QString("Installed firmware: 0.9.2. Firmware shipped with this tool: 0.9.3."));
        QVERIFY(!f.timer("statusTimer")->isActive());
        QVERIFY(!f.timer("wheelTimer")->isActive());
        QVERIFY(!f.timer("blinkTimer")->isActive());
        QVERIFY(!f.timer("autoApplyTimer")->isActive());
        // Behind it the window says what is going on, not "Disconnected".
        QCOMPARE(f.labelText("operationalLabel"), QString("Firmware update in progress"));
        snapshot(wizard, "intro-too-old");
        // Rejecting the compulsory wizard leaves the window hidden, as checked after the pass.
        wizard->reject();
    });
    f.passes(1);
    QVERIFY(shown);
    QVERIFY(!f.window->isVisible());
}

void FwUpdateWizardTest::withoutAnImageNothingIsForced()
{
    // Collects log lines so the test can count how often the missing image is reported.
    LogCapture log;
    WindowFixture f;
    f.window->show();
    f.window->includedFirmware = {0, 9, 3};
    f.window->firmwareImagePath.clear();
    // Should a wizard open, its event loop runs this and closes it again.
    int opened = 0;
    // Every 5 ms, while the passes run their event loop, looks through the top-level widgets and
    // rejects and counts any visible wizard.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&opened] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *wizard = qobject_cast<fwupdatewizard *>(widget);
                wizard && wizard->isVisible()) {
                ++opened;
                wizard->reject();
            }
        }
    });
    watcher.start(5);
    // Three passes give the window repeated chances to open a wizard or log the note again.
    f.passes(3);
    QCOMPARE(opened, 0);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.find<QLabel>("operationalLabel")->text(), QString("Operational"));
    int mentions = 0;
    for (const QString &line : log.lines())
        mentions += line.contains("no firmware image ships with the tool") ? 1 : 0;
    // Logged exactly once over the three passes, not once per pass.
    QCOMPARE(mentions, 1);
}

void FwUpdateWizardTest::updateButtonAsksForAnImageWhenNoneShips()
{
    QTemporaryDir dir;
    const QString chosen =
        writeFile(dir, "chosen.bootloadable", VirtualWheelBase::firmwareImage({0, 9, 3}));
    WindowFixture f;
    f.window->show();
    f.startUp();
    f.window->firmwareImagePath.clear();
    auto *button = f.find<QPushButton>("fwupdatepushButton");

    // Cancelled: nothing happens, the window stays.
    whenShown<QFileDialog>([](QFileDialog *dialog) {
        QCOMPARE(dialog->objectName(), QString("firmwareImageDialog"));
        dialog->reject();
    });
    button->click();
    QVERIFY(f.window->isVisible());
    QVERIFY(f.timer("statusTimer")->isActive());

    // Chosen: the wizard uploads that file, and the window's timers rest
    // while it runs.
    // (The reminder's blink runs only while settings are unsaved.)
    const char *const timers[] = {"statusTimer", "wheelTimer", "blinkTimer", "autoApplyTimer"};
    // Checked before the click, so that an empty list afterwards means the wizard's opening
    // stopped these timers.
    for (const char *name : {"statusTimer", "wheelTimer", "autoApplyTimer"})
        QVERIFY2(f.timer(name)->isActive(), name);
    QString wizardImage;
    QStringList runningWhileOpen;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
    });
    // Records the image path the wizard received and each window timer still running while it is
    // open.
    whenShown<fwupdatewizard>([&](fwupdatewizard *wizard) {
        wizardImage = wizard->imagePath();
        for (const char *name : timers) {
            if (f.timer(name)->isActive())
                runningWhileOpen << name;
        }
        wizard->reject();
    });
    button->click();
    QCOMPARE(wizardImage, chosen);
    QCOMPARE(runningWhileOpen, QStringList());
    // Rejecting the wizard here also leaves the window hidden.
    QVERIFY(!f.window->isVisible());
}

// The device came back from an update with the safe profile alone: the
// next start offers the backup taken before it, once.
void FwUpdateWizardTest::restoreIsOfferedOnceWhenProfilesWereLost()
{
    DeviceBackup backup;
    // Held in a unique_ptr so the window can be destroyed and a second one started against a fresh
    // device further down.
    std::unique_ptr<WindowFixture> f = std::make_unique<WindowFixture>();
    VirtualWheelBase &device = f->sim.wheelBase;
    // Changing one profile and one analog axis gives the backup values that differ from the
    // defaults, so the restore can be checked byte for byte.
    device.settings.working.profiles[2].dxspringgain = 37;
    device.settings.working.analog.axes[1] = AnalogAxisEntry{5, 1, 10, 20};
    const SettingsImage before = device.settings.working;
    QString why;
    QVERIFY(askQuorvaneStatusNew(f->link) && readDeviceBackup(f->link, f->data, backup, why));
    // The backup is filed under a time ten minutes ago and version 0.9.2, as an update would have
    // left it.
    QVERIFY(writeBackupSet(
        backup,
        backupsRoot() + '/' + backupFolderName(QDateTime::currentDateTime().addSecs(-600), 0, 9, 2),
        why));
    // Then the device drops to one profile, loses its analog settings and gets a new encoder
    // count; only the first two should come back.
    device.settings.setProfileCount(1);
    device.settings.working.analog = AnalogSettings();
    device.settings.working.hardware.encoderCpr = 4096;

    int offers = 0;
    QTimer answer;
    // Every 5 ms, answers Yes to a visible restore offer and counts it, checking its text inside
    // the callback.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == "restoreBackupMessageBox") {
                ++offers;
                QVERIFY(box->text().startsWith("The Quorvane now holds 1 profile(s)."));
                snapshot(box, "restore-offer");
                box->button(QMessageBox::Yes)->click();
            }
        }
    });
    answer.start(5);
    f->window->show();
    f->startUp();
    QCOMPARE(offers, 1);
    QCOMPARE(device.settings.working.profileCount, before.profileCount);
    // Each profile and the analog settings must match the state before the loss byte for byte,
    // while the encoder count keeps the 4096 set after the loss.
    for (int i = 0; i < before.profileCount; ++i)
        QVERIFY(std::memcmp(&device.settings.working.profiles[size_t(i)],
                            &before.profiles[size_t(i)], sizeof(ProfileRecord)) == 0);
    QVERIFY(std::memcmp(&device.settings.working.analog, &before.analog, sizeof before.analog) ==
            0);
    QCOMPARE(device.settings.working.hardware.encoderCpr, 4096u);
    // The window's own profile list has the restored count, so it read the device again after the
    // restore.
    QCOMPARE(int(f->data.profileList.size()),
             int(before.profileCount)); // the window read them afresh

    // The next start, with profiles lost again, offers nothing.
    f.reset();
    f = std::make_unique<WindowFixture>();
    // Profiles lost again on a fresh device, yet the count stays at 1: the backup is offered once
    // only.
    f->sim.wheelBase.settings.setProfileCount(1);
    f->startUp();
    QCOMPARE(offers, 1);
}

// The demo's control window: a person sets the version the virtual firmware
// runs and a fault for the next update, and sees what an update changed.
void FwUpdateWizardTest::demoSetsVersionAndBootloaderFault()
{
    QTemporaryDir dir;
    SimulatedDevice sim;
    // The device keeps its program in this file, so another VirtualWheelBase pointed at it later
    // reads the same version.
    sim.wheelBase.keepProgramIn(dir.filePath("wheel.program"));
    SimControlWindow window(sim.wheelBase);
    window.show();
    auto *minor = window.findChild<QSpinBox *>("firmwareMinorSpinBox");
    auto *faults = window.findChild<QComboBox *>("bootloaderFaultComboBox");
    QCOMPARE(minor->value(), 9);

    // Changing the minor spin box alone gives 0.8.2; major and build stay as they were.
    minor->setValue(8);
    faults->setCurrentIndex(faults->findText("Reports a wrong checksum"));
    QVERIFY(sim.wheelBase.firmwareVersion() == (FirmwareVersion{0, 8, 2}));
    QCOMPARE(sim.wheelBase.currentBootloaderFault(), Fault::WrongChecksum);
    snapshot(&window, "demo-control-window");

    // Kept for the next start; and an update's new version shows up.
    VirtualWheelBase restarted(sim.clock);
    restarted.keepProgramIn(dir.filePath("wheel.program"));
    QVERIFY(restarted.firmwareVersion() == (FirmwareVersion{0, 8, 2}));
    sim.wheelBase.setFirmwareVersion({0, 9, 3});
    // refresh() reads the device again, so the boxes show the version an update set.
    window.refresh();
    QCOMPARE(minor->value(), 9);
    QCOMPARE(window.findChild<QSpinBox *>("firmwareBuildSpinBox")->value(), 3);
}

QTEST_MAIN(FwUpdateWizardTest)
#include "tst_fwupdatewizard.moc"

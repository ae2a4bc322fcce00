/*
 * Tests the motor configuration wizard against a simulated wheel base whose clock and wizard
 * timers are held by the test. A fixture builds a wizard on the simulated session with an event
 * filter on its timers. Helpers then drive it page by page: they advance the virtual clock and
 * call each page's pollStatus directly, in place of its timer. The checks cover the order of
 * pages, which commands reach the device and how often, and what ends up in flash. They also cover
 * the red labels for refused files or failed saves, and aborting by Cancel or close. Window-level
 * tests check that the main window's status loop opens the wizard, holds auto-apply and carries it
 * through an unplug and replug.
 */
#include "blocktransfer.h"
#include "commands.h"
#include "driveconfig.h"
#include "motorconfigwizard.h"
#include "motorconfigwizardpages.h"
#include "motorsetup.h"
#include "simcontrolwindow.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QtTest>
#include <cstring>

namespace {
using Page = motorconfigwizard::PageId;

// Any missing child ends the whole run with qFatal, so callers can dereference the result without
// checks, and a renamed widget fails loudly rather than as a null-pointer crash.
template <typename T> T *child(QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget named %s", name);
    return widget;
}

// The wizard's polls are driven by the test on the virtual clock.
void holdTimers(motorconfigwizard &wizard, TimerHold &hold)
{
    // Only timers that are children of the wizard when this runs get the filter; a timer created
    // later is not held.
    for (QTimer *timer : wizard.findChildren<QTimer *>())
        timer->installEventFilter(&hold);
}

motorconfigwizard_initresultquestion *initPage(motorconfigwizard &wizard)
{
    // qobject_cast yields null if the page at that id is of another type; callers use the result
    // without checking.
    return qobject_cast<motorconfigwizard_initresultquestion *>(wizard.page(Page::InitResultPage));
}

motorconfigwizard_waitindexpoint *indexPage(motorconfigwizard &wizard)
{
    return qobject_cast<motorconfigwizard_waitindexpoint *>(wizard.page(Page::WaitIndexPointPage));
}

QString labelText(motorconfigwizard &wizard, int page, const char *name)
{
    // Works on any page by id, not just the current one, so labels of pages already left can still
    // be checked.
    return child<QLabel>(wizard.page(page), name)->text();
}

QString labelStyle(motorconfigwizard &wizard, int page, const char *name)
{
    // Returns the label's own style sheet string, which tests compare exactly, spacing included.
    return child<QLabel>(wizard.page(page), name)->styleSheet();
}

// Polls the initialisation page the way its timer would until the motor is up.
void pollUntilInitialised(motorconfigwizard &wizard, SimulatedDevice &sim)
{
    // Each round first moves the virtual clock by the page's own poll interval, so the page sees
    // time pass as its timer would have. The loop stops after ten polls.
    auto *page = initPage(wizard);
    for (int poll = 0; poll < 10 && !page->isComplete(); ++poll) {
        sim.clock.advance(page->kPollMs);
        page->pollStatus();
    }
    // On failure QVERIFY records it and returns from this helper only; the calling test goes on.
    QVERIFY(page->isComplete());
}

// Walks the wizard from the start to its conclusion as a person would, on
// the device's own configuration. Returns the pages seen.
QVector<int> runThrough(motorconfigwizard &wizard, SimulatedDevice &sim, bool manualIndexing,
                        double torqueConstant)
{
    // The starting page is recorded first, so the vector lists every page visited, including the
    // first.
    QVector<int> seen{wizard.currentId()};
    // Each page as the person leaves it, and the conclusion.
    const auto picture = [&] {
        // For example, manual indexing on page 3 gives the snapshot name
        // "motorwizard-manual-page3".
        snapshot(&wizard, QStringLiteral("motorwizard-%1-page%2")
                              .arg(manualIndexing ? "manual" : "automatic")
                              .arg(wizard.currentId()));
    };
    // Records the id after Next even if it did not change, so a page that refuses to advance shows
    // up as a repeated id in the result.
    auto next = [&] {
        picture();
        wizard.next();
        seen << wizard.currentId();
    };
    next();
    // The value is in the wizard's units; the page-order test shows 1.23 ending up as 1230 in
    // flash.
    child<QDoubleSpinBox>(wizard.currentPage(), "torqueconstantdoubleSpinBox")
        ->setValue(torqueConstant);
    next();
    // This choice decides whether the index-waiting page appears later in the walk.
    child<QRadioButton>(wizard.currentPage(), manualIndexing ? "manualindexingradioButton"
                                                             : "automaticindexingradioButton")
        ->setChecked(true);
    // Three more steps reach the initialisation page, whose Next stays disabled until a poll finds
    // the motor up.
    next();
    next();
    next();
    pollUntilInitialised(wizard, sim);
    next();
    // Only manual indexing lands here. The wheel is turned past the simulated index position and
    // then on to another position, and one poll after a clock advance lets the page see the index.
    if (wizard.currentId() == Page::WaitIndexPointPage) {
        sim.wheelBase.turnWheelTo(VirtualWheelBase::kEncoderIndexPosition + 500);
        sim.wheelBase.turnWheelTo(32767);
        sim.clock.advance(indexPage(wizard)->kPollMs);
        indexPage(wizard)->pollStatus();
        next();
    }
    // The step off the last centre page sends and saves the set-up; the final picture is taken of
    // the conclusion.
    next();
    picture();
    return seen;
}

// Members are built in declaration order, so the wizard is created on an already existing session.
// They are destroyed in reverse, so the wizard goes before the hold and the device it uses.
struct WizardFixture
{
    SimulatedDevice sim;
    TimerHold hold;
    motorconfigwizard wizard{sim.session};

    // The filter is installed before show(), so it is already in place when the first page can
    // start a timer.
    WizardFixture()
    {
        sim.openAndClear();
        sim.link.connected = true;
        holdTimers(wizard, hold);
        wizard.show();
    }
    // The target must lie ahead on the path taken. If it is behind or skipped by a branch, Next
    // eventually stalls and qFatal ends the run instead of an endless loop.
    void goTo(int page)
    {
        while (wizard.currentId() != page) {
            const int before = wizard.currentId();
            snapshot(&wizard, QStringLiteral("motorwizard-page%1").arg(before));
            wizard.next();
            if (wizard.currentId() == before)
                qFatal("the wizard stays on page %d", before);
        }
    }
    // Counts only reports received since the simulated wheel base last had its list cleared.
    size_t sent(uint8_t code) const { return sim.wheelBase.receivedWithCode(code).size(); }
};

// mkpath also succeeds when the directory exists. A short write is treated like a failed open. The
// full path is returned for later comparison or removal.
QString writeUserDrcFile(const QString &name, const QByteArray &data)
{
    QDir().mkpath(userDriveConfigDir());
    QString path = userDriveConfigDir() + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Chooses the drive configuration file of that name on the motor selection page.
void chooseDrcFile(motorconfigwizard &wizard, const QString &name)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only for user interaction. The
    // test emits it so the page's handler runs as it would for a person's pick.
    auto *list = child<QComboBox>(wizard.currentPage(), "drcfilecomboBox");
    const int index = list->findText(name);
    // If the file is not listed, the failure returns from this helper before the list is touched.
    QVERIFY(index >= 0);
    list->setCurrentIndex(index);
    emit list->activated(index);
}
} // namespace

// The motor configuration wizard on the virtual wheel base, its timers
// stepped by the test on the virtual clock.
class MotorWizardTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before all slots and cleanup after each test function and data
    // row, so every test starts without user drive configuration files.
    void initTestCase();
    void cleanup();
    void pageOrderAndWhatIsSaved_data();
    void pageOrderAndWhatIsSaved();
    void drcFileFromTheListIsSent();
    void refusedFileKeepsTheUserOnTheCentrePage_data();
    void refusedFileKeepsTheUserOnTheCentrePage();
    void closingDuringTheUploadWaitsForIt();
    void initialisationResult();
    void indexPointPage();
    void cancelOrCloseSendsAbortOnce_data();
    void cancelOrCloseSendsAbortOnce();
    void leavingInitialisationBackwards();
    void failedSaveKeepsTheUserOnTheLastCentrePage_data();
    void failedSaveKeepsTheUserOnTheLastCentrePage();
    void statusLoopOpensTheWizardForAWheelBaseThatNeedsSetUp();
    void hardwareTabButtonOpensTheWizardAndHoldsAutoApply();
    void demoWheelTurnsWhileTheWizardWaitsForTheIndex();
    void replugUnderTheWizardOpenedAtStart();
    void cancelWhileUnpluggedIsToldOnceBack();
    void blockReadAgainWhenTheMotorPageHadNone();
};

void MotorWizardTest::initTestCase()
{
    // Test mode is switched on before the directory is first used, and anything left there is
    // deleted so the first test sees no files.
    QStandardPaths::setTestModeEnabled(true);
    QDir(userDriveConfigDir()).removeRecursively();
}

void MotorWizardTest::cleanup()
{
    QDir(userDriveConfigDir()).removeRecursively();
}

void MotorWizardTest::pageOrderAndWhatIsSaved_data()
{
    QTest::addColumn<bool>("manualIndexing");
    QTest::addColumn<QVector<int>>("pages");
    // Both rows skip id 8. The manual row also visits id 6, the page that waits for the index
    // point.
    QTest::newRow("automatic") << false << QVector<int>{0, 1, 2, 3, 4, 5, 7, 9};
    QTest::newRow("manual") << true << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9};
}

void MotorWizardTest::pageOrderAndWhatIsSaved()
{
    QFETCH(bool, manualIndexing);
    QFETCH(QVector<int>, pages);
    WizardFixture f;
    // The tool has no block yet; the page shows the device's.
    f.sim.wheelBase.settings.working.hardware.torqueConstant = 2340;
    // The directory must not exist before the motor page is entered, and must exist after it.
    QVERIFY(!QFileInfo::exists(userDriveConfigDir()));
    f.wizard.next();
    QVERIFY(QFileInfo(userDriveConfigDir()).isDir()); // for the user to put a file in
    QCOMPARE(child<QDoubleSpinBox>(f.wizard.currentPage(), "torqueconstantdoubleSpinBox")->value(),
             2.34);
    // Returns to the introduction so runThrough starts from the first id that the expected lists
    // begin with.
    f.wizard.back();

    QCOMPARE(runThrough(f.wizard, f.sim, manualIndexing, 1.23), pages);
    QVERIFY(f.wizard.state.finished);
    QCOMPARE(f.wizard.state.manualIndexing, manualIndexing);
    QCOMPARE(f.wizard.state.torqueConstant, 1.23);
    // On the conclusion, Back is hidden and Finish is shown.
    QVERIFY(!f.wizard.button(QWizard::BackButton)->isVisible());
    QVERIFY(f.wizard.button(QWizard::FinishButton)->isVisible());

    // The block sent on the last centre page carries the choices, and they
    // are in flash.
    const OutputReport block =
        f.sim.wheelBase.receivedWithCode(Command::SetHardwareSettings).back().bytes;
    // The payload of a sent report starts at byte 5, so a field is found at 5 plus its offset in
    // HardwareSettings. The indexing mode byte must be 2 for manual and 1 for automatic.
    QCOMPARE(int(block[5 + offsetof(HardwareSettings, indexingMode)]), manualIndexing ? 2 : 1);
    // The chosen 1.23 must be stored as 1230 in flash, the same factor of 1000 as on the way in.
    QCOMPARE(f.sim.wheelBase.settings.flash.hardware.torqueConstant, uint16_t(1230));
    QCOMPARE(int(f.sim.wheelBase.settings.flash.hardware.indexingMode), manualIndexing ? 2 : 1);
    // Exactly one save to flash is expected over the whole walk.
    QVERIFY(f.sent(Command::SaveToFlash) == 1);
    QCOMPARE(f.sim.wheelBase.reportedOperatingMode(), kOperationalMode);
}

void MotorWizardTest::drcFileFromTheListIsSent()
{
    // 56 bytes, the first 'D' and the rest 'd'. The device must receive this content byte for
    // byte.
    QByteArray data(56, 'd');
    data[0] = 'D';
    writeUserDrcFile("wizard-motor.drc", data);
    WizardFixture f;
    f.goTo(Page::MotorSelectPage);
    QVERIFY(labelText(f.wizard, Page::MotorSelectPage, "drcfoldersLabel")
                .contains(QDir::toNativeSeparators(userDriveConfigDir())));
    chooseDrcFile(f.wizard, "wizard-motor.drc");
    // Picking a file from the list also checks the file radio button.
    QVERIFY(child<QRadioButton>(f.wizard.currentPage(), "drcfileradioButton")->isChecked());
    f.goTo(Page::SetCenterPreInitPage);
    QCOMPARE(f.wizard.state.drcFileName, QString("wizard-motor.drc"));
    // Entering the centre page sends one temporary centring command and one
    // UnsetInitialConfigDone.
    QCOMPARE(f.sent(Command::SetTemporaryCenteringMode), size_t(1));
    QCOMPARE(f.sent(Command::UnsetInitialConfigDone), size_t(1));

    // Next from the centre page uploads the file. When a file is used, no hardware settings block
    // is sent.
    f.wizard.next();
    QCOMPARE(f.wizard.currentId(), int(Page::InitResultPage));
    QCOMPARE(labelText(f.wizard, Page::SetCenterPreInitPage, "uploadstatusLabel"),
             QString("Applying Kelva DRC Data"));
    QCOMPARE(f.sim.wheelBase.motor.driveConfiguration, data);
    QCOMPARE(f.sent(Command::SetHardwareSettings), size_t(0));
    pollUntilInitialised(f.wizard, f.sim);
}

void MotorWizardTest::refusedFileKeepsTheUserOnTheCentrePage_data()
{
    // 0 bytes gives an empty file. 65536 is one more than a 16-bit size can hold. -1 writes an
    // empty file and deletes it after it has been listed.
    QTest::addColumn<int>("size"); // -1: removed after it was listed
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << 0 << "is empty";
    QTest::newRow("longer than 16 bits can say") << 65536 << "too large";
    QTest::newRow("gone") << -1 << "Could not read";
}

void MotorWizardTest::refusedFileKeepsTheUserOnTheCentrePage()
{
    QFETCH(int, size);
    QFETCH(QString, problem);
    // qMax makes the -1 row write an empty file, so the file still appears in the list before it
    // is removed.
    const QString path = writeUserDrcFile("refused.drc", QByteArray(qMax(size, 0), 'x'));
    WizardFixture f;
    f.goTo(Page::MotorSelectPage);
    chooseDrcFile(f.wizard, "refused.drc");
    f.goTo(Page::SetCenterPreInitPage);
    // The file is deleted only after it has been chosen and the centre page reached, so the
    // failure comes at upload time.
    if (size < 0)
        QFile::remove(path);
    // Clearing here means the check below sees only what the refused Next sent.
    f.sim.wheelBase.clearReceivedReports();

    f.wizard.next();
    QCOMPARE(f.wizard.currentId(), int(Page::SetCenterPreInitPage));
    const QString said = labelText(f.wizard, Page::SetCenterPreInitPage, "uploadstatusLabel");
    // The label must name both the problem and the file's native path, and is printed on failure.
    QVERIFY2(said.contains(problem) && said.contains(QDir::toNativeSeparators(path)),
             qPrintable(said));
    QCOMPARE(labelStyle(f.wizard, Page::SetCenterPreInitPage, "uploadstatusLabel"),
             QString("QLabel { color: red;}"));
    // A refused file sends nothing at all to the device.
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
}

void MotorWizardTest::closingDuringTheUploadWaitsForIt()
{
    writeUserDrcFile("slow.drc", QByteArray(200, 's'));
    WizardFixture f;
    f.goTo(Page::MotorSelectPage);
    chooseDrcFile(f.wizard, "slow.drc");
    f.goTo(Page::SetCenterPreInitPage);
    // The window system asks the wizard to close while the chunks go out.
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::TransferDriveConfigData && report.bytes[2] == 1)
            QTimer::singleShot(0, &f.wizard, [&] { f.wizard.close(); });
    });
    f.wizard.next();
    // The callback is removed so later reports do not queue further closes.
    f.sim.wheelBase.setOnReportReceived(nullptr);
    // The upload finishes despite the queued close: the page advances, all 200 bytes arrive, and
    // no abort has been sent yet.
    QCOMPARE(f.wizard.currentId(), int(Page::InitResultPage));
    QCOMPARE(f.sent(Command::MotorWizardAbort), size_t(0));
    QCOMPARE(f.sim.wheelBase.motor.driveConfiguration.size(), 200);

    // Then it closes as on Cancel.
    QTRY_VERIFY(!f.wizard.isVisible());
    QCOMPARE(f.sent(Command::MotorWizardAbort), size_t(1));
}

void MotorWizardTest::initialisationResult()
{
    const QString blue = "QLabel {color: blue; font: 14pt;}";
    WizardFixture f;
    // With this set, the simulated status never reports the motor as initialised.
    f.sim.wheelBase.motor.failInitialisation = true;
    f.goTo(Page::InitResultPage);
    auto *page = initPage(f.wizard);
    // Entering the page starts its 5000 ms poll timer and leaves Next disabled.
    QVERIFY(child<QTimer>(page, "initPollTimer")->isActive());
    QCOMPARE(child<QTimer>(page, "initPollTimer")->interval(), 5000);
    QVERIFY(!f.wizard.button(QWizard::NextButton)->isEnabled());

    // Polls every 5 s: blue up to 30 s, red from 35 s on.
    for (int second = 5; second <= 35; second += 5) {
        f.sim.clock.advance(page->kPollMs);
        page->pollStatus();
        const bool late = second >= 35;
        QCOMPARE(labelStyle(f.wizard, Page::InitResultPage, "initresultLabel"),
                 late ? QString("QLabel {color: red; font: 14pt;}") : blue);
    }
    QCOMPARE(labelText(f.wizard, Page::InitResultPage, "initresultLabel"),
             QString("Error: Motor did not initialize in 30 seconds. Probable cause for this: "
                     "Wrong settings for the motor."));
    QVERIFY(!page->isComplete());

    // A late success still completes the page, and the block is read once.
    f.sim.wheelBase.motor.failInitialisation = false;
    // Clearing the reports lets the count below show that the hardware block is requested exactly
    // once on success.
    f.sim.wheelBase.clearReceivedReports();
    f.sim.clock.advance(page->kPollMs);
    page->pollStatus();
    QVERIFY(page->isComplete());
    QVERIFY(f.wizard.button(QWizard::NextButton)->isEnabled());
    QCOMPARE(labelText(f.wizard, Page::InitResultPage, "initresultLabel"),
             QString("Motor initialization complete! Press <b>Next</b> to continue."));
    QCOMPARE(labelStyle(f.wizard, Page::InitResultPage, "initresultLabel"),
             QString("QLabel {color: green; font: 14pt;}"));
    QCOMPARE(f.sent(Command::RequestHardwareSettings), size_t(1));
    // A completed page stops its own poll timer.
    QVERIFY(!child<QTimer>(page, "initPollTimer")->isActive());

    // A status that does not come is no success, whatever the last one said.
    WizardFixture g;
    g.goTo(Page::InitResultPage);
    g.sim.link.deviceStatus.motorInitialized = 1;
    g.sim.wheelBase.setAnswering(false);
    g.sim.clock.advance(page->kPollMs);
    initPage(g.wizard)->pollStatus();
    QVERIFY(!initPage(g.wizard)->isComplete());
}

void MotorWizardTest::indexPointPage()
{
    WizardFixture f;
    f.goTo(Page::IndexingSelectPage);
    // Manual indexing is chosen so that the index-waiting page follows initialisation.
    child<QRadioButton>(f.wizard.currentPage(), "manualindexingradioButton")->setChecked(true);
    f.goTo(Page::InitResultPage);
    pollUntilInitialised(f.wizard, f.sim);
    f.wizard.next();
    QCOMPARE(f.wizard.currentId(), int(Page::WaitIndexPointPage));
    auto *page = indexPage(f.wizard);
    QVERIFY(child<QTimer>(page, "indexPollTimer")->isActive());
    // The index page polls every 1000 ms, faster than the initialisation page.
    QCOMPARE(child<QTimer>(page, "indexPollTimer")->interval(), 1000);

    // After a turn to 0 and one poll, the page reports the index as not found and stays
    // incomplete.
    f.sim.wheelBase.turnWheelTo(0);
    f.sim.clock.advance(page->kPollMs);
    page->pollStatus();
    QVERIFY(!page->isComplete());
    QCOMPARE(labelText(f.wizard, Page::WaitIndexPointPage, "indexresultLabel"),
             QString("Index point NOT FOUND! Turn Wheel."));

    // After a turn to 65535, one poll finds the index. The page completes, enables Next and stops
    // its timer.
    f.sim.wheelBase.turnWheelTo(65535);
    f.sim.clock.advance(page->kPollMs);
    page->pollStatus();
    QVERIFY(page->isComplete());
    QCOMPARE(labelText(f.wizard, Page::WaitIndexPointPage, "indexresultLabel"),
             QString("Index point FOUND! Press <b>Next</b> to continue."));
    QVERIFY(f.wizard.button(QWizard::NextButton)->isEnabled());
    QVERIFY(!child<QTimer>(page, "indexPollTimer")->isActive());

    // The device was held after initialisation; the last centre page lets it
    // go on, back in configuration mode until the set-up is saved.
    QCOMPARE(f.sent(Command::MotorWizardAbort), size_t(0));
    QCOMPARE(f.sim.wheelBase.reportedOperatingMode(), kPausedForWizardMode);
    // Next from the index page enters the last centre page. That sends one abort and puts the
    // device in the needs-set-up mode.
    f.wizard.next();
    QCOMPARE(f.sent(Command::MotorWizardAbort), size_t(1));
    QCOMPARE(f.sim.wheelBase.reportedOperatingMode(), kNeedsMotorSetupMode);
}

void MotorWizardTest::cancelOrCloseSendsAbortOnce_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("useCloseButton");
    QTest::newRow("cancel on the introduction") << int(Page::IntroPage) << false;
    // One row cancels on the first page with the Cancel button; the other closes the window while
    // on the initialisation page.
    QTest::newRow("close while initialising") << int(Page::InitResultPage) << true;
}

void MotorWizardTest::cancelOrCloseSendsAbortOnce()
{
    QFETCH(int, page);
    QFETCH(bool, useCloseButton);
    WizardFixture f;
    f.goTo(page);
    // Only reports caused by cancelling or closing are counted below.
    f.sim.wheelBase.clearReceivedReports();
    if (useCloseButton)
        f.wizard.close();
    else
        f.wizard.button(QWizard::CancelButton)->click();
    QVERIFY(!f.wizard.isVisible());
    QCOMPARE(f.sent(Command::MotorWizardAbort), size_t(1));
    // Closing takes the pages down without the steps of going back a page.
    QCOMPARE(f.sent(Command::UnsetInitialConfigDone), size_t(0));
    // Past the reset note the wheel base stays waiting for a set-up.
    QCOMPARE(f.sim.wheelBase.needsMotorSetup(), page >= Page::SetCenterPreInitPage);
    QCOMPARE(f.sim.wheelBase.reportedOperatingMode(),
             page >= Page::SetCenterPreInitPage ? kNeedsMotorSetupMode : kOperationalMode);
}

void MotorWizardTest::leavingInitialisationBackwards()
{
    WizardFixture f;
    f.goTo(Page::InitResultPage);
    // Back from initialisation sends a second UnsetInitialConfigDone, on top of the one sent on
    // entry, and stops the poll timer.
    f.wizard.back();
    QCOMPARE(f.wizard.currentId(), int(Page::SetCenterPreInitPage));
    QCOMPARE(f.sent(Command::UnsetInitialConfigDone), size_t(2)); // one on entering page 4
    QVERIFY(!child<QTimer>(initPage(f.wizard), "initPollTimer")->isActive());

    // Once the conclusion is reached, going back sends nothing.
    WizardFixture g;
    // A full automatic walk with torque constant 0.0 reaches the conclusion before going back.
    runThrough(g.wizard, g.sim, false, 0.0);
    QCOMPARE(g.wizard.currentId(), int(Page::ConclusionPage));
    g.sim.wheelBase.clearReceivedReports();
    // This loop has no stall guard; it relies on Back reaching the centre page.
    while (g.wizard.currentId() != Page::SetCenterPreInitPage)
        g.wizard.back();
    QCOMPARE(g.sent(Command::UnsetInitialConfigDone), size_t(0));
}

void MotorWizardTest::failedSaveKeepsTheUserOnTheLastCentrePage_data()
{
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QString>("said");
    // With the device not answering, the save reports a lost connection and the link ends up
    // disconnected.
    QTest::newRow("connection lost")
        << false << "The settings could not be saved: the connection to Quorvane was lost.";
    // With the device answering but its working block showing indexing mode 0, the save is refused
    // with the read message.
    QTest::newRow("hardware block refused")
        << true << "The wheel base's hardware settings could not be read.";
}

void MotorWizardTest::failedSaveKeepsTheUserOnTheLastCentrePage()
{
    QFETCH(bool, answering);
    QFETCH(QString, said);
    WizardFixture f;
    f.goTo(Page::InitResultPage);
    pollUntilInitialised(f.wizard, f.sim);
    f.wizard.next();
    QCOMPARE(f.wizard.currentId(), int(Page::SetCenterAfterInitPage));
    f.sim.wheelBase.setAnswering(answering);
    // Changed after initialisation, so only the save step meets it.
    f.sim.wheelBase.settings.working.hardware.indexingMode = 0; // not set up after all
    f.wizard.next();
    QCOMPARE(f.wizard.currentId(), int(Page::SetCenterAfterInitPage));
    QCOMPARE(labelText(f.wizard, Page::SetCenterAfterInitPage, "processingLabel"), said);
    QCOMPARE(labelStyle(f.wizard, Page::SetCenterAfterInitPage, "processingLabel"),
             QString("QLabel { color: red;}"));
    QCOMPARE(f.sim.link.connected, answering);
    // Neither failure saves to flash or marks the wizard finished.
    QCOMPARE(f.sent(Command::SaveToFlash), size_t(0));
    QVERIFY(!f.wizard.state.finished);
}

void MotorWizardTest::statusLoopOpensTheWizardForAWheelBaseThatNeedsSetUp()
{
    WindowFixture f;
    // Settings of this wheel base's own, none of them the factory's.
    for (HardwareSettings *hardware :
         {&f.sim.wheelBase.settings.working.hardware, &f.sim.wheelBase.settings.flash.hardware}) {
        hardware->encoderCpr = 16384;
        hardware->centeringSpringStrength = 37;
        hardware->centeringSpringEnabled = 1;
        hardware->bumpstopEnabled = 1;
        hardware->bumpstopDamping = 21;
        hardware->bumpstopRampRange = 12;
        hardware->bumpstopMaxStrength = 88;
        hardware->audibleBeeps = 1;
        hardware->maxMotorCurrentMa = 7300;
        hardware->torqueConstantDivisor = 1000;
    }
    f.sim.wheelBase.setNeedsMotorSetup(true);
    // A copy of flash before the wizard runs; only the two fields the wizard sets may differ
    // afterwards.
    const HardwareSettings before = f.sim.wheelBase.settings.flash.hardware;
    bool walked = false;
    // The callback walks the whole wizard with manual indexing and a torque constant of 4.5, then
    // clicks Finish. One status pass is what opens the wizard.
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        holdTimers(*wizard, f.hold);
        runThrough(*wizard, f.sim, true, 4.5);
        walked = wizard->currentId() == Page::ConclusionPage;
        wizard->button(QWizard::FinishButton)->click();
    });
    f.passes(1);
    QVERIFY(walked);
    QVERIFY(!f.sim.session.motorWizard);

    const HardwareSettings &flash = f.sim.wheelBase.settings.flash.hardware;
    QCOMPARE(int(flash.indexingMode), 2);
    // 4.5 is stored as 4500.
    QCOMPARE(int(flash.torqueConstant), 4500);
    QVERIFY(!f.sim.wheelBase.needsMotorSetup());
    // Everything else the wheel base had is still there.
    HardwareSettings expected = before;
    expected.indexingMode = flash.indexingMode;
    expected.torqueConstant = flash.torqueConstant;
    const auto hex = [](const HardwareSettings &block) {
        // The structs are compared as hex byte strings, so a mismatch prints exactly which bytes
        // differ.
        return QByteArray(reinterpret_cast<const char *>(&block), sizeof block).toHex(' ');
    };
    QCOMPARE(hex(flash), hex(expected));

    // After the save's pause the window reads everything and shows the new set-up.
    f.sim.clock.advance(kFlashDelayMs);
    f.window->flash_delay_elapsed();
    f.passes(1);
    QCOMPARE(f.find<QLabel>("operationalLabel")->text(), QString("Operational"));
    QCOMPARE(f.find<QLabel>("indexingmodeLabel")->text(), QString("In reference to index point"));
}

void MotorWizardTest::hardwareTabButtonOpensTheWizardAndHoldsAutoApply()
{
    WindowFixture f;
    f.startUp();
    bool shown = false;
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        shown = true;
        // An edit waiting meanwhile is not sent while the wizard is open.
        f.window->settingsModel.settingsChanged = true;
        f.sim.wheelBase.clearReceivedReports();
        f.window->autoApplySettings();
        QVERIFY(f.sim.wheelBase.receivedReports().empty());
        QVERIFY(f.window->settingsModel.settingsChanged);
        wizard->button(QWizard::CancelButton)->click();
    });
    f.find<QAbstractButton>("motorconfigpushbutton")->click();
    QVERIFY(shown);
    QVERIFY(!f.sim.session.motorWizard);

    // Cancelled, then one status pass.
    const auto &reports = f.sim.wheelBase.receivedReports();
    // At least two reports are checked before indexing into the list. The abort from Cancel must
    // come first, followed by the status request of the next pass.
    QVERIFY(reports.size() >= 2);
    QCOMPARE(int(reports[0].code()), int(Command::MotorWizardAbort));
    QCOMPARE(int(reports[1].code()), int(Command::RequestStatus));
}

// The demo's control window plays the hardware: a wizard that waits for the
// wheel to be turned must leave it usable.
void MotorWizardTest::demoWheelTurnsWhileTheWizardWaitsForTheIndex()
{
    WindowFixture f;
    f.startUp();
    f.window->show();
    SimControlWindow control(f.sim.wheelBase);
    control.show();
    // The control window must be exposed before key events sent to its window handle can reach the
    // slider.
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    bool found = false;
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        holdTimers(*wizard, f.hold);
        // The loops here use wizard->next() directly, without goTo's stall guard.
        while (wizard->currentId() != Page::IndexingSelectPage)
            wizard->next();
        child<QRadioButton>(wizard->currentPage(), "manualindexingradioButton")->setChecked(true);
        while (wizard->currentId() != Page::InitResultPage)
            wizard->next();
        pollUntilInitialised(*wizard, f.sim);
        wizard->next();
        QCOMPARE(wizard->currentId(), int(Page::WaitIndexPointPage));

        // A person drags the demo's wheel through the index and back, with
        // the keyboard as the window system delivers it.
        auto *slider = control.findChild<QSlider *>("wheelSlider");
        slider->setFocus();
        // End and Home move a focused QSlider to its maximum and then its minimum. The wheel thus
        // passes the index before the single poll.
        QTest::keyClick(control.windowHandle(), Qt::Key_End);
        QTest::keyClick(control.windowHandle(), Qt::Key_Home);
        f.sim.clock.advance(indexPage(*wizard)->kPollMs);
        indexPage(*wizard)->pollStatus();
        found = indexPage(*wizard)->isComplete();
        wizard->button(QWizard::CancelButton)->click();
    });
    f.find<QAbstractButton>("motorconfigpushbutton")->click();
    QVERIFY(found);
}

namespace {
// A wheel base that waits for its set-up, so the first status pass opens the wizard.
void needsSetUp(WindowFixture &f)
{
    // encoderCpr is set in both working and flash, so later checks can see that a save or a sent
    // block keeps the device's value.
    f.sim.wheelBase.settings.working.hardware.encoderCpr = 16384;
    f.sim.wheelBase.settings.flash.hardware.encoderCpr = 16384;
    f.sim.wheelBase.setNeedsMotorSetup(true);
}

// Pulls the plug; the status loop under the wizard shows it gone.
void unplugUnder(WindowFixture &f)
{
    f.sim.wheelBase.unplug();
    // A single status update must be enough to show the link as gone and the window as
    // disconnected.
    f.window->statusUpdate();
    QVERIFY(!f.link.connected);
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));
}

// Plugs it in again; the status loop under the wizard reconnects.
void replugUnder(WindowFixture &f)
{
    f.sim.wheelBase.replug();
    // The clock is moved past the simulated re-enumeration delay, so the replugged device can be
    // found by the next status update.
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.window->statusUpdate();
    QVERIFY(f.link.connected);
}
} // namespace

// The wizard the status loop opens at start gets its wheel base back after a
// replug, as one opened from its button does.
void MotorWizardTest::replugUnderTheWizardOpenedAtStart()
{
    WindowFixture f;
    needsSetUp(f);
    bool saved = false;
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        holdTimers(*wizard, f.hold);
        // Behind the wizard the window says what is going on.
        QCOMPARE(f.labelText("operationalLabel"), QString("Motor set-up in progress"));
        while (wizard->currentId() != Page::InitResultPage)
            wizard->next();
        unplugUnder(f);
        // With the device unplugged, a poll cannot complete the initialisation page.
        initPage(*wizard)->pollStatus();
        QVERIFY(!initPage(*wizard)->isComplete());
        replugUnder(f);
        // Another status pass after reconnecting must bring back the set-up label, not an
        // operational one.
        f.window->statusUpdate();
        QCOMPARE(f.labelText("operationalLabel"), QString("Motor set-up in progress"));

        pollUntilInitialised(*wizard, f.sim);
        // Automatic indexing is the default, so two steps go from initialisation through the last
        // centre page to the conclusion.
        wizard->next();
        wizard->next();
        saved = wizard->currentId() == Page::ConclusionPage;
        wizard->button(QWizard::FinishButton)->click();
    });
    f.passes(1);
    QVERIFY(saved);
    QVERIFY(!f.sim.wheelBase.needsMotorSetup());
    QCOMPARE(int(f.sim.wheelBase.settings.flash.hardware.indexingMode), 1);
    // The saved indexing mode is 1 for automatic, and the device's own encoderCpr is kept.
    QCOMPARE(f.sim.wheelBase.settings.flash.hardware.encoderCpr, 16384u);
}

void MotorWizardTest::cancelWhileUnpluggedIsToldOnceBack()
{
    WindowFixture f;
    needsSetUp(f);
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        holdTimers(*wizard, f.hold);
        while (wizard->currentId() != Page::InitResultPage)
            wizard->next();
        unplugUnder(f);
        wizard->button(QWizard::CancelButton)->click();
    });
    f.passes(1);
    // No abort can reach an unplugged device, so none is counted during the cancel.
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::MotorWizardAbort).size(), size_t(0));

    f.sim.wheelBase.clearReceivedReports();
    replugUnder(f);
    // The abort is sent once the device is back, and the device returns to waiting for a set-up.
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::MotorWizardAbort).size(), size_t(1));
    QCOMPARE(f.sim.wheelBase.reportedOperatingMode(), kNeedsMotorSetupMode);
    // Told once.
    f.sim.wheelBase.clearReceivedReports();
    // Two further status passes send no further abort.
    f.passes(2);
    QCOMPARE(f.sim.wheelBase.receivedWithCode(Command::MotorWizardAbort).size(), size_t(0));
}

// The motor page showed while the wheel base was away: the centre page reads
// the device's block before it sends one, never an all-zero block.
void MotorWizardTest::blockReadAgainWhenTheMotorPageHadNone()
{
    WindowFixture f;
    needsSetUp(f);
    whenShown<motorconfigwizard>([&](motorconfigwizard *wizard) {
        holdTimers(*wizard, f.hold);
        // The device is unplugged before the motor page is shown, so that page has no hardware
        // block from the device.
        unplugUnder(f);
        while (wizard->currentId() != Page::ResetNotePage)
            wizard->next();
        replugUnder(f);
        wizard->next();
        // Clearing here means only the block sent by the next step is counted.
        f.sim.wheelBase.clearReceivedReports();
        wizard->next();
        QCOMPARE(wizard->currentId(), int(Page::InitResultPage));
        const auto blocks = f.sim.wheelBase.receivedWithCode(Command::SetHardwareSettings);
        QCOMPARE(blocks.size(), size_t(1));
        uint32_t encoderCpr = 0;
        // memcpy reads the 32-bit field from the byte payload at 5 plus its offset without
        // alignment or aliasing issues. It must carry the device's 16384, not zero.
        std::memcpy(&encoderCpr,
                    blocks.front().bytes.data() + 5 + offsetof(HardwareSettings, encoderCpr),
                    sizeof encoderCpr);
        QCOMPARE(encoderCpr, 16384u);
        wizard->button(QWizard::CancelButton)->click();
    });
    f.passes(1);
}

// QTEST_MAIN provides main() and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MotorWizardTest)
#include "tst_motorwizard.moc"

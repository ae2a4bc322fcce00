/*
 * Tests the diagnosis dialog as it is reached from the main window, on a fixture that drives a
 * virtual wheel base. Each test first sets the simulated hardware (E-stop, drive fault bits,
 * operating mode, whether the device answers or is plugged in) and then starts the window. It then
 * opens the dialog with the Diagnose button and checks the finding keys, the shown text and icons,
 * the status labels, the progress bar and the saved JSON report. State changed after the dialog
 * opens only shows up once "Check again" is clicked, sometimes after one or more window passes.
 * initTestCase points the user's folders at a temporary directory, so the file dialog offers a
 * fresh, empty documents folder.
 */
#include "commands.h"
#include "diagnosisdialog.h"
#include "drivefaultkeys.h"
#include "eventlog.h"
#include "simcontrolwindow.h"
#include "toolpaths.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {
// `state` names the picture of the dialog as it opens.
DiagnosisDialog *openDiagnosis(WindowFixture &f, const char *state)
{
    // The dialog is looked up as a child of the main window, so the button must create it with the
    // window as parent; findChild returns the first one found.
    f.find<QPushButton>("diagnosepushButton")->click();
    auto *dialog = f.window->findChild<DiagnosisDialog *>();
    // No snapshot is taken when no dialog exists, and null is returned so the caller's QVERIFY
    // reports it.
    if (dialog)
        snapshot(dialog, QStringLiteral("diagnosis-") + state);
    return dialog;
}

// An unreadable file gives an empty object; so does unparsable JSON, because object() of a null
// document is empty. Lookups on it then yield null values and the test's comparisons fail.
QJsonObject readReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Keys keep the dialog's order, so tests that compare lists also check the order in which findings
// are shown.
QStringList keys(const DiagnosisDialog *dialog)
{
    QStringList list;
    for (const Finding &finding : dialog->shownFindings())
        list << finding.key;
    return list;
}

// The findings as the dialog shows them.
QString shownText(const DiagnosisDialog *dialog)
{
    // The icons stand in the text as object characters.
    return dialog->findChild<QTextBrowser *>("findingsBrowser")
        ->toPlainText()
        .remove(QChar::ObjectReplacementCharacter)
        .trimmed();
}

// Both conditions must hold: an image registered under the "severity:" URL and HTML that
// references it. A registered but unused icon, or a reference without an image, counts as not
// shown.
bool showsIcon(const DiagnosisDialog *dialog, const char *severity)
{
    const QTextDocument *document =
        dialog->findChild<QTextBrowser *>("findingsBrowser")->document();
    const QVariant image = document->resource(QTextDocument::ImageResource,
                                              QUrl(QStringLiteral("severity:") + severity));
    return !image.value<QPixmap>().isNull() &&
           document->toHtml().contains(QStringLiteral("src=\"severity:") + severity);
}

// The label is found by object name, so the names used here must match the dialog's widgets.
QString labelText(const DiagnosisDialog *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(name)->text();
}
} // namespace

// "Diagnose" in the main window, on the virtual wheel base.
class DiagnosisDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so the environment it sets applies to all the tests.
    void initTestCase();
    void explainsTheEstopAndADriveFault();
    void saysSoWhenNothingIsWrong();
    void downloadsTheEventLogWithProgress();
    void eventLogDownloadThatFails();
    void savesTheSupportReport();
    void savesTheReportWithoutAnEventLogItCannotRead();
    void worksWithoutTheWheelBase();
    void silentWheelBaseIsNotCalledUnplugged();
    void explainsEverythingTheDemoCanSet();
    void offersTheReportInTheDocumentsFolder();

private:
    // Lives as long as the test object and is removed with it, together with anything written
    // under it.
    QTemporaryDir home; // the user's folders, for the file dialog
};

void DiagnosisDialogTest::initTestCase()
{
    QVERIFY(home.isValid());
    // Setting HOME moves the user's folders, including the documents folder, into the temporary
    // directory.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());
    QVERIFY(QDir(home.path()).mkpath("Documents"));
    // Confirms that documentsDir() follows the new HOME before any test relies on it.
    QCOMPARE(documentsDir(), home.filePath("Documents"));
}

void DiagnosisDialogTest::explainsTheEstopAndADriveFault()
{
    WindowFixture f;
    // Set before startUp, so the window's first status read already sees the pressed E-stop and
    // the fault bit.
    f.sim.wheelBase.pressEstop(true);
    f.sim.wheelBase.firmware.driveFaults = 0x10;
    f.startUp();

    auto *button = f.find<QPushButton>("diagnosepushButton");
    // Beside "Update firmware", outside the actions a lost connection greys out.
    QVERIFY(!f.find<QGroupBox>("advancedActionsGroupBox")->isAncestorOf(button));
    // Shares a parent with the firmware update button, so it stays usable while the advanced
    // actions are disabled.
    QCOMPARE(button->parentWidget(), f.find<QWidget>("fwupdatepushButton")->parentWidget());
    QCOMPARE(button->text(), QString("Diagnose"));
    DiagnosisDialog *dialog = openDiagnosis(f, "estop-and-fault");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The E-stop finding comes before the single drive fault, and the set bit maps to exactly one
    // key.
    QCOMPARE(keys(dialog), QStringList({"estop-pressed", "fault-encoder"}));
    QCOMPARE(labelText(dialog, "summaryLabel"),
             QString("Found 2 problems. The event log is not included."));
    const QString shown = shownText(dialog);
    QVERIFY2(shown.startsWith("The E-stop is pressed\n"), qPrintable(shown));
    QVERIFY(shown.contains("What to do: Take your hands off the wheel and release the E-stop."));
    // A position greater than 0 means the drive fault text exists and does not open the list, so
    // it follows the E-stop entry.
    QVERIFY(shown.indexOf("The drive cannot read the motor's position") > 0);
    QVERIFY(shown.contains("The drive reports \"Encoder Fault!\""));
    QVERIFY(showsIcon(dialog, "problem"));
    // The note icon appears only when nothing is wrong (see below), not alongside problems.
    QVERIFY(!showsIcon(dialog, "note"));

    // A second press brings the same dialog forward.
    QCOMPARE(openDiagnosis(f, "raised-again"), dialog);
    // Only one dialog exists after two presses, so the second press reuses the first rather than
    // creating another.
    QCOMPARE(f.window->findChildren<DiagnosisDialog *>().size(), 1);

    // Released and cleared: checking again asks the wheel base at once, not
    // waiting for the window's next pass, and says so.
    f.sim.wheelBase.pressEstop(false);
    f.sim.wheelBase.firmware.driveFaults = 0;
    auto *checkAgain = dialog->findChild<QPushButton *>("checkAgainButton");
    // The click queries the device itself; the main window's E-stop label changing too shows the
    // fresh status reaches the window as well.
    checkAgain->click();
    QCOMPARE(keys(dialog), QStringList());
    QVERIFY(shownText(dialog).startsWith("Nothing wrong found\n"));
    QVERIFY(showsIcon(dialog, "note"));
    QCOMPARE(f.find<QLabel>("estopLabel")->text(), QString("E-Stop is released."));

    // Not while the wheel base writes its flash: then the last status it sent.
    f.sim.wheelBase.pressEstop(true);
    // Cleared so that an empty list afterwards proves no request was sent during the busy click.
    f.sim.wheelBase.clearReceivedReports();
    f.link.setFlashBusy(true);
    checkAgain->click();
    f.link.setFlashBusy(false);
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    // The E-stop is pressed again, yet the keys stay empty: the dialog used the last status
    // received, not a new one.
    QCOMPARE(keys(dialog), QStringList());
}

void DiagnosisDialogTest::saysSoWhenNothingIsWrong()
{
    WindowFixture f;
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "nothing-wrong");
    QCOMPARE(keys(dialog), QStringList());
    QCOMPARE(labelText(dialog, "summaryLabel"),
             QString("Nothing wrong found. The event log is not included."));
    QCOMPARE(shownText(dialog),
             QString("Nothing wrong found\nThe wheel base is operational and reports no E-stop, "
                     "no drive faults and nothing wrong with its settings or firmware. Its event "
                     "log has not been read: \"Download the event log too\" adds what it "
                     "recorded earlier."));
}

void DiagnosisDialogTest::downloadsTheEventLogWithProgress()
{
    WindowFixture f;
    // Pressing and releasing before startUp leaves an entry in the firmware's log, which only the
    // event log reveals.
    f.sim.wheelBase.pressEstop(true); // the firmware logs the wait for faults
    f.sim.wheelBase.pressEstop(false);
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "before-event-log");
    // The live status shows nothing wrong; the log finding appears only after the download.
    QCOMPARE(keys(dialog), QStringList());

    auto *bar = dialog->findChild<QProgressBar *>("eventLogProgressBar");
    QList<int> progress;
    // Records every value the bar takes, so both the start value and each step are checked.
    connect(bar, &QProgressBar::valueChanged, [&](int value) { progress << value; });
    f.sim.wheelBase.clearReceivedReports();
    const qint64 started = f.sim.clock.nowMs();
    auto *download = dialog->findChild<QPushButton *>("downloadEventLogButton");
    download->click();

    // From empty, one step per page, to full.
    QList<int> steps;
    // Builds 0 through kEventPageCount inclusive, so kEventPageCount + 1 values; with 4 pages the
    // expected list is 0, 1, 2, 3, 4.
    for (int page = 0; page <= kEventPageCount; ++page)
        steps << page;
    QCOMPARE(progress, steps);
    QCOMPARE(bar->maximum(), kEventPageCount);
    // One page request is sent for each page, and the last report sent resumes event logging once
    // the download ends.
    QCOMPARE(int(f.sim.wheelBase.receivedWithCode(Command::RequestEventLogPage).size()),
             kEventPageCount);
    QCOMPARE(f.sim.wheelBase.receivedReports().back().code(), uint8_t(Command::ResumeEventLogging));
    // The pages keep the protocol's gaps (in virtual time).
    QVERIFY(f.sim.clock.nowMs() - started >= qint64(kEventPageCount - 1) * kEventPageGapMs);

    QCOMPARE(keys(dialog), QStringList({"log-fault-waits"}));
    snapshot(dialog, "diagnosis-event-log-read");
    QVERIFY(labelText(dialog, "summaryLabel").endsWith("The event log is included."));
    QVERIFY(labelText(dialog, "eventLogStatusLabel").startsWith("Event log read: "));
    QCOMPARE(download->text(), QString("Download the event log again"));
    // The bar is hidden again once the download finishes.
    QVERIFY(!bar->isVisibleTo(dialog));

    // Checking again keeps what the log told.
    dialog->findChild<QPushButton *>("checkAgainButton")->click();
    // The log's finding is merged with the fresh status rather than replaced by it.
    QCOMPARE(keys(dialog), QStringList({"log-fault-waits"}));
}

void DiagnosisDialogTest::eventLogDownloadThatFails()
{
    WindowFixture f;
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "event-log-fails");
    auto *download = dialog->findChild<QPushButton *>("downloadEventLogButton");

    // Not while the device saves its settings, nor while it updates its drive.
    f.link.setFlashBusy(true);
    f.sim.wheelBase.clearReceivedReports();
    download->click();
    f.link.setFlashBusy(false);
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    QCOMPARE(labelText(dialog, "eventLogStatusLabel"),
             QString("The event log cannot be read now: the wheel base is busy with its flash "
                     "memory. Try again in a moment."));
    // The drive firmware update mode also blocks the download; the mode is restored at once so the
    // next part runs in operational mode.
    f.link.deviceStatus.operatingMode = kDriveFirmwareUpdateMode;
    download->click();
    f.link.deviceStatus.operatingMode = kOperationalMode;
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    QCOMPARE(labelText(dialog, "eventLogStatusLabel"),
             QString("The event log cannot be read now: the wheel base is updating its drive's "
                     "firmware. Try again in a moment."));

    int pages = 0;
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        // Post-increment compares the old count, so the unplug happens on the 31st page request,
        // partway through the download.
        if (report.code() == Command::RequestEventLogPage && pages++ == 30)
            f.sim.wheelBase.unplug();
    });
    download->click();

    QCOMPARE(labelText(dialog, "eventLogStatusLabel"),
             QString("The event log could not be read: the wheel base stopped answering."));
    QCOMPARE(dialog->findChild<QLabel *>("eventLogStatusLabel")->styleSheet(),
             QString("QLabel { color: red;}"));
    // After the unplug the finding is the lost connection, and the summary says no log is
    // included, so the partial pages are not kept.
    QCOMPARE(keys(dialog), QStringList({"not-connected"}));
    QVERIFY(labelText(dialog, "summaryLabel").endsWith("The event log is not included."));
    snapshot(dialog, "diagnosis-event-log-failed");
}

void DiagnosisDialogTest::savesTheSupportReport()
{
    WindowFixture f;
    f.sim.wheelBase.pressEstop(true);
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "before-report");

    // The event log not read yet: saving reads it first, with the progress bar.
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    auto *bar = dialog->findChild<QProgressBar *>("eventLogProgressBar");
    QList<int> progress;
    connect(bar, &QProgressBar::valueChanged, [&](int value) { progress << value; });
    // Calls the save directly, bypassing the file dialog; the unread log is downloaded first.
    QVERIFY(dialog->saveReportTo(path));
    // The same kEventPageCount + 1 progress values as a manual download.
    QCOMPARE(progress.size(), kEventPageCount + 1);
    QCOMPARE(labelText(dialog, "reportStatusLabel"),
             QString("Saved to %1. Send this file to support.").arg(path));
    snapshot(dialog, "diagnosis-report-saved");
    const QJsonObject report = readReport(path);
    QVERIFY(report["eventLog"].toObject()["lines"].toArray().size() > 0);
    QVERIFY(labelText(dialog, "summaryLabel").endsWith("The event log is included."));
    // A trailing 'Z' marks the creation time as UTC.
    QVERIFY(report["created"].toString().endsWith('Z'));
    QCOMPARE(report["findings"].toArray()[0].toObject()["key"].toString(),
             QString("estop-pressed"));
    QCOMPARE(report["device"].toObject()["serial"].toString(), f.sim.wheelBase.usbStrings.serial);
    // The report carries the fixture's profiles, both as records and as the text of the profile
    // file.
    QCOMPARE(report["profiles"].toObject()["records"].toArray().size(), 4);
    QVERIFY(report["profiles"].toObject()["profileFile"].toString().contains(
        "Profile3\\name=\"Drift\""));

    // A markup-like file name is shown as it is.
    const QString unwritable = dir.filePath("<b>missing</b>/report.json");
    QVERIFY(!dialog->saveReportTo(unwritable));
    QVERIFY(labelText(dialog, "reportStatusLabel").startsWith("Could not write " + unwritable));
    QCOMPARE(dialog->findChild<QLabel *>("reportStatusLabel")->styleSheet(),
             QString("QLabel { color: red;}"));
    // Every status label uses plain text, so no file name or message is ever read as markup.
    for (const char *label : {"summaryLabel", "eventLogStatusLabel", "reportStatusLabel"})
        QCOMPARE(dialog->findChild<QLabel *>(label)->textFormat(), Qt::PlainText);
}

// When the event log cannot be read for the report, the report is saved
// without it and the status line says why.
void DiagnosisDialogTest::savesTheReportWithoutAnEventLogItCannotRead()
{
    WindowFixture f;
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "report-without-log");
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    // %1 is the path and %2 the reason the log is missing.
    const QString saved =
        QString("Saved to %1 without the event log (%2). Send this file to support.");

    // Busy with its flash: not asked at all.
    f.link.setFlashBusy(true);
    f.sim.wheelBase.clearReceivedReports();
    // Saving still succeeds while flash is busy; only the event log is left out.
    QVERIFY(dialog->saveReportTo(path));
    f.link.setFlashBusy(false);
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    QCOMPARE(labelText(dialog, "reportStatusLabel"),
             saved.arg(path, "the wheel base is busy with its flash memory"));
    // With no log, the report's "eventLog" value is null.
    QVERIFY(readReport(path)["eventLog"].isNull());

    // Stops answering half way.
    int pages = 0;
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::RequestEventLogPage && pages++ == 30)
            f.sim.wheelBase.unplug();
    });
    // The unplug on the 31st page request stops the log download, but the report is still written.
    QVERIFY(dialog->saveReportTo(path));
    QCOMPARE(labelText(dialog, "reportStatusLabel"), saved.arg(path, "it could not be read"));
    QCOMPARE(dialog->findChild<QLabel *>("reportStatusLabel")->styleSheet(),
             QString("QLabel { color: orange;}"));
    snapshot(dialog, "diagnosis-report-without-log");
    const QJsonObject report = readReport(path);
    QVERIFY(report["eventLog"].isNull());
    // The unplug during the download also shows up in the saved findings.
    QCOMPARE(report["findings"].toArray()[0].toObject()["key"].toString(),
             QString("not-connected"));
}

// A racer whose wheel base is not found still gets the diagnosis and the report.
void DiagnosisDialogTest::worksWithoutTheWheelBase()
{
    WindowFixture f(false);
    f.startUp();
    auto *button = f.find<QPushButton>("diagnosepushButton");
    // The disconnected display disables the profiles tab, while the Diagnose button stays enabled
    // and visible.
    QVERIFY(!f.find<QWidget>("ProfilesTab")->isEnabled()); // the disconnected display
    QVERIFY(button->isEnabled());
    QVERIFY(button->isVisibleTo(f.window.get()));
    DiagnosisDialog *dialog = openDiagnosis(f, "not-connected");
    QVERIFY(dialog);
    QCOMPARE(keys(dialog), QStringList({"not-connected"}));
    dialog->findChild<QPushButton *>("downloadEventLogButton")->click();
    // The refusal names the missing connection, and nothing is attempted.
    QCOMPARE(labelText(dialog, "eventLogStatusLabel"),
             QString("The event log cannot be read now: the wheel base is not connected. Try "
                     "again in a moment."));

    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    QVERIFY(dialog->saveReportTo(path));
    QCOMPARE(labelText(dialog, "reportStatusLabel"),
             QString("Saved to %1 without the event log (the wheel base is not connected). Send "
                     "this file to support.")
                 .arg(path));
    const QJsonObject report = readReport(path);
    // The default of true makes a missing "connected" key fail the comparison instead of passing
    // it.
    QCOMPARE(report["device"].toObject()["connected"].toBool(true), false);
    QCOMPARE(report["findings"].toArray()[0].toObject()["key"].toString(),
             QString("not-connected"));
}

void DiagnosisDialogTest::silentWheelBaseIsNotCalledUnplugged()
{
    WindowFixture f;
    f.startUp();
    // The device stays plugged in but stops answering; two window passes run before the dialog
    // opens.
    f.sim.wheelBase.setAnswering(false);
    f.passes(2);
    DiagnosisDialog *dialog = openDiagnosis(f, "not-answering");
    QVERIFY(dialog);
    // A silent device gives its own finding, which is not the same as a disconnection.
    QCOMPARE(keys(dialog).value(0), QString("not-answering"));
    QVERIFY(!keys(dialog).contains("not-connected"));
    QVERIFY(dialog->shownFindings()[0].advice.startsWith("Turn the wheel base off and on again."));

    // Unplugged, it is a disconnection again from the next pass on.
    f.sim.wheelBase.unplug();
    // One pass after the unplug is enough for "Check again" to report a disconnection.
    f.passes(1);
    dialog->findChild<QPushButton *>("checkAgainButton")->click();
    QCOMPARE(keys(dialog).value(0), QString("not-connected"));
}

// The demo's control window plays the hardware: whatever a person sets there
// (E-stop, each drive fault, each operating mode) the diagnosis explains.
void DiagnosisDialogTest::explainsEverythingTheDemoCanSet()
{
    WindowFixture f;
    f.startUp();
    // The control window acts on the same virtual wheel base that the main window talks to.
    SimControlWindow control(f.sim.wheelBase);
    DiagnosisDialog *dialog = openDiagnosis(f, "demo");
    auto *checkAgain = dialog->findChild<QPushButton *>("checkAgainButton");
    // Each look runs one window pass and then checks again, so every change made in the control
    // window shows up in the keys.
    auto look = [&] {
        f.passes(1);
        checkAgain->click();
        return keys(dialog);
    };

    auto *estop = control.findChild<QPushButton *>("estopButton");
    estop->click();
    QCOMPARE(look(), QStringList({"estop-pressed"}));
    estop->click();
    QCOMPARE(look(), QStringList());

    // The key table and the control window have the same number of fault bits, so the loop below
    // covers every checkbox.
    QCOMPARE(int(std::size(kDriveFaultKeys)), SimControlWindow::kFaultBitCount);
    for (const DriveFaultKey &fault : kDriveFaultKeys) {
        auto *box = control.findChild<QCheckBox *>(
            QString("faultCheckBox_0x%1").arg(fault.bit, 4, 16, QLatin1Char('0')));
        QVERIFY(box);
        box->click();
        // Each bit alone gives exactly its own key; the second click clears it before the next
        // bit.
        QCOMPARE(look(), QStringList({fault.key}));
        box->click();
    }
    control.findChild<QCheckBox *>("faultCheckBox_0x0040")->click();
    control.findChild<QCheckBox *>("faultCheckBox_0x0080")->click();
    // These two bits set together give one combined finding, not one key for each bit.
    QCOMPARE(look(), QStringList({"fault-overvoltage-threshold"}));
    control.findChild<QCheckBox *>("faultCheckBox_0x0040")->click();
    control.findChild<QCheckBox *>("faultCheckBox_0x0080")->click();

    auto *modes = control.findChild<QComboBox *>("modeComboBox");
    for (int index = 0; index < modes->count(); ++index) {
        modes->setCurrentIndex(index);
        // The item data holds the mode number, and the finding key is built from it, so mode 3
        // would have to give "mode-3".
        const int mode = modes->itemData(index).toInt();
        const QStringList found = look();
        // Only operational mode gives no finding; every other mode must appear among the findings.
        if (mode == kOperationalMode)
            QCOMPARE(found, QStringList());
        else
            QVERIFY2(found.contains(QString("mode-%1").arg(mode)),
                     qPrintable(modes->itemText(index) + ": " + found.join(' ')));
    }
}

void DiagnosisDialogTest::offersTheReportInTheDocumentsFolder()
{
    WindowFixture f;
    f.startUp();
    DiagnosisDialog *dialog = openDiagnosis(f, "offering-report");
    QString offered;
    // Catches the next file dialog, records the file it preselects and cancels it as a user would.
    whenShown<QFileDialog>([&](QFileDialog *fileDialog) {
        offered = fileDialog->selectedFiles().value(0);
        fileDialog->reject();
    });
    dialog->findChild<QPushButton *>("saveReportButton")->click();
    // The offered report goes in the documents folder set up in initTestCase, under a fixed name
    // prefix.
    QCOMPARE(QFileInfo(offered).absolutePath(), documentsDir());
    QVERIFY2(QFileInfo(offered).fileName().startsWith("quorvane-support-report-"),
             qPrintable(offered));
    // Nothing written when the user cancels.
    QCOMPARE(QDir(documentsDir()).entryList(QDir::Files), QStringList());
    // A cancel writes no file and leaves the report status empty.
    QCOMPARE(labelText(dialog, "reportStatusLabel"), QString());
}

// Creates the application object and runs every private slot in order, with initTestCase first.
QTEST_MAIN(DiagnosisDialogTest)
#include "tst_diagnosisdialog.moc"

/*
 * Drives the main window through WindowFixture against a simulated wheel base and checks each
 * profile action by the reports the device received and by the widgets afterwards. profileCommands
 * turns received reports into lines such as write 3 or activate 1, and waitsAfter measures the
 * simulated gap after each report of one code, so tests pin both the order of commands and the
 * pauses between them. Dialogs are answered by handlers registered with whenShown before the click
 * that opens them. Each test builds its own fixture, calls startUp before using the window, and
 * clears the reports start-up sent.
 */
#include "actionscolumn.h"
#include "commands.h"
#include "devicelink.h"
#include "kelvaconfigconfirmationdialog.h"
#include "profiledeleteconfirmdialog.h"
#include "profilefields.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "profilereorderdialog.h"
#include "profiletransfer.h"
#include "resetcenterdialog.h"
#include "toolpaths.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
uint16_t valueOf(const VirtualWheelBase::ReceivedReport &report)
{
    // The 16-bit value in bytes 2 and 3, low byte first: bytes 0xF3 and 0x01 give 499.
    return uint16_t(report.bytes[2] | (report.bytes[3] << 8));
}

// The profile commands the device received, in order, as short lines.
QStringList profileCommands(const WindowFixture &f)
{
    QStringList lines;
    for (const auto &report : f.sim.wheelBase.receivedReports()) {
        const uint16_t value = valueOf(report);
        switch (report.code()) {
        case Command::SetProfileData:
            // A profile goes out as two SetProfileData reports, with byte 4 set to 0 and then 1;
            // logging only the first gives one write line per profile.
            if (report.bytes[4] == 0)
                lines << QStringLiteral("write %1").arg(value);
            break;
        case Command::ActivateProfile:
            lines << QStringLiteral("activate %1").arg(value);
            break;
        case Command::SetProfileCount:
            lines << QStringLiteral("count %1").arg(value);
            break;
        case Command::SetDefaultProfile:
            lines << QStringLiteral("default %1").arg(value);
            break;
        // Other codes, polling among them, add no lines.
        default:
            break;
        }
    }
    return lines;
}

// Milliseconds from each report with `code` (of a profile write, its second
// half) to the next report the device received, or to now after the last.
QVector<qint64> waitsAfter(WindowFixture &f, uint8_t code)
{
    const auto &reports = f.sim.wheelBase.receivedReports();
    QVector<qint64> waits;
    for (size_t i = 0; i < reports.size(); ++i) {
        // For profile writes only the second half counts, so the wait is measured after the whole
        // profile.
        if (reports[i].code() != code ||
            (code == Command::SetProfileData && reports[i].bytes[4] != 1))
            continue;
        const qint64 next = i + 1 < reports.size() ? reports[i + 1].timeMs : f.sim.clock.nowMs();
        waits << next - reports[i].timeMs;
    }
    return waits;
}

QStringList codesSent(const WindowFixture &f)
{
    QStringList codes;
    for (const auto &report : f.sim.wheelBase.receivedReports()) {
        // RequestStatus goes out on every status pass, so leaving it out keeps the list to what
        // the action itself sent.
        if (report.code() != Command::RequestStatus)
            codes << QString::number(report.code());
    }
    return codes;
}

QStringList deviceNames(const WindowFixture &f)
{
    const SettingsImage &working = f.sim.wheelBase.settings.working;
    QStringList names;
    for (int i = 0; i < working.profileCount; ++i)
        names << profileName(working.profiles[size_t(i)]);
    return names;
}

QStringList choiceNames(const WindowFixture &f)
{
    QStringList names;
    // The window's profile choice, compared with the device list to show that the two agree.
    auto *choice = f.find<QComboBox>("selectprofilecomboBox");
    for (int i = 0; i < choice->count(); ++i)
        names << choice->itemText(i);
    return names;
}

template <typename Dialog> void answer(QDialogButtonBox::StandardButton button)
{
    // template is needed because Dialog is a dependent type; call this before the click that opens
    // the dialog.
    whenShown<Dialog>([button](Dialog *dialog) {
        dialog->template findChild<QDialogButtonBox *>()->button(button)->click();
    });
}

void click(const WindowFixture &f, const char *button)
{
    f.find<QPushButton>(button)->click();
}

// The device with `count` profiles: the factory ones, then "New Profile"s.
void setProfileCount(WindowFixture &f, int count)
{
    f.sim.wheelBase.settings.setProfileCount(uint16_t(count));
}
} // namespace

// Managing profiles, the profile file, the drive configuration mode and the
// centre reset in the window, checked against what the virtual wheel base
// received.
class ProfileManagementTest : public QObject
{
    Q_OBJECT

private slots:
    // Test mode gives QStandardPaths separate test locations, so paths such as the documents
    // folder stay out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void deleteMovesTheDefault_data();
    void deleteMovesTheDefault();
    void deleteTakesOnlyTheProfileAskedAbout_data();
    void deleteTakesOnlyTheProfileAskedAbout();
    void copyAndAddAppendAndActivate();
    void listLimitHoldsForAddCopyAndImport();
    void selectingActivatesOnlyAChange();
    void profileSwitchedElsewhereRefreshesTheWindow();
    void rename();
    void reorderMovesTheMarksWithTheProfiles();
    void exportDeleteImport();
    void fileOutcomes();
    void exportWritesOnlyTheProfilesRead();
    void oneImportAddsAtMost499();
    void fileDialogsStartAtTheLastFile();
    void driveConfigurationMode();
    void configurationModeFollowsTheDevice_data();
    void configurationModeFollowsTheDevice();
    void centreReset();
    void deviceKeepsItsListWithinTheCount();
};

void ProfileManagementTest::deleteMovesTheDefault_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<bool>("yes");
    // commands gives the expected order: the default mark when it changes, then the rewritten
    // slots from 1 up to the new last one, activation of 0, and the lower count last.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("names");

    const QStringList all{"Safe profile", "Road car", "GT3"};
    // The default sat on the deleted profile, so it falls back to 0, sent before any rewrite.
    QTest::newRow("active 2, default 2")
        << 3 << 2 << 2 << true << QStringList{"default 0", "write 1", "activate 0", "count 2"}
        << QStringList{"Safe profile", "Road car"};
    // Deleting 1 moves GT3 from 2 to 1, and the default moves with it.
    QTest::newRow("active 1, default 2")
        << 3 << 1 << 2 << true << QStringList{"default 1", "write 1", "activate 0", "count 2"}
        << QStringList{"Safe profile", "GT3"};
    // Deleting 1 of 4 moves GT3 and Drift to 1 and 2, both rewritten, and default 3 becomes 2.
    QTest::newRow("active 1, default 3")
        << 4 << 1 << 3 << true
        << QStringList{"default 2", "write 1", "write 2", "activate 0", "count 3"}
        << QStringList{"Safe profile", "GT3", "Drift"};
    // A default below the deleted profile keeps its number, so no default command goes out.
    QTest::newRow("active after default")
        << 3 << 2 << 1 << true << QStringList{"write 1", "activate 0", "count 2"}
        << QStringList{"Safe profile", "Road car"};
    // Answering No sends nothing and leaves the list unchanged.
    QTest::newRow("answered No") << 3 << 2 << 1 << false << QStringList() << all;
    // With profile 0 active the button is disabled and no dialog shows.
    QTest::newRow("safe profile active") << 3 << 0 << 1 << true << QStringList() << all;
    // Only profile 0 exists, so nothing can be deleted.
    QTest::newRow("a single profile")
        << 1 << 0 << 0 << true << QStringList() << QStringList{"Safe profile"};
}

void ProfileManagementTest::deleteMovesTheDefault()
{
    QFETCH(int, count);
    QFETCH(int, active);
    QFETCH(int, defaultIndex);
    QFETCH(bool, yes);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, names);
    WindowFixture f;
    setProfileCount(f, count);
    // Both marks are set on the device before start-up, so the window reads them as it starts.
    f.sim.wheelBase.settings.activate(uint16_t(active));
    f.sim.wheelBase.settings.setDefault(uint16_t(defaultIndex));
    f.startUp();
    // Drops start-up traffic so that only the delete's reports are checked.
    f.sim.wheelBase.clearReceivedReports();

    // The safe profile cannot go: the button says so instead of asking.
    auto *button = f.find<QPushButton>("deleteprofilepushbutton");
    const bool safe = active == 0;
    QCOMPARE(button->isEnabled(), !safe);
    QCOMPARE(button->toolTip(), safe ? QString("Profile 0 is the read-only safe profile: it "
                                               "cannot be deleted.")
                                     : QString());
    bool asked = false;
    QString about;
    // The handler is registered only when a dialog should appear, so asked stays false otherwise.
    if (!safe)
        whenShown<profiledeleteconfirmdialog>([&](profiledeleteconfirmdialog *dialog) {
            asked = dialog->windowTitle() == "Confirm profile deletion";
            about = dialog->findChild<QLabel *>("profileLabel")->text();
            dialog->findChild<QDialogButtonBox *>()
                ->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No)
                ->click();
        });
    // The name is taken before the click, since the delete changes the list.
    const QString activeName = deviceNames(f).value(active);
    click(f, "deleteprofilepushbutton");
    QCOMPARE(asked, !safe);
    if (!safe)
        QCOMPARE(about, QString("Profile %1: %2").arg(active).arg(activeName));
    QCOMPARE(profileCommands(f), commands);
    const int rewrites = int(commands.filter("write").size());
    // Each rewritten profile is followed by 5 ms before the next report.
    QCOMPARE(waitsAfter(f, Command::SetProfileData), QVector<qint64>(rewrites, 5));
    QCOMPARE(deviceNames(f), names);
    QCOMPARE(choiceNames(f), names);
    if (!commands.isEmpty()) {
        QCOMPARE(f.sim.wheelBase.settings.activeProfile, uint16_t(0));
        QCOMPARE(f.find<QComboBox>("selectprofilecomboBox")->currentIndex(), 0);
        // Profile 0 is read-only, so its settings cannot be edited after the switch.
        QVERIFY(!f.find<QWidget>("SteeringAngleSpinBox")->isEnabled());
    }
}

void ProfileManagementTest::deleteTakesOnlyTheProfileAskedAbout_data()
{
    QTest::addColumn<bool>("inTheTool");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("switched by another program") << false << QStringList();
    QTest::newRow("switched through the tool") << true << QStringList{"activate 1"};
}

void ProfileManagementTest::deleteTakesOnlyTheProfileAskedAbout()
{
    QFETCH(bool, inTheTool);
    QFETCH(QStringList, commands);
    WindowFixture f;
    f.sim.wheelBase.settings.activate(2);
    f.startUp();
    f.sim.wheelBase.clearReceivedReports();

    bool held = false;
    whenShown<profiledeleteconfirmdialog>([&](profiledeleteconfirmdialog *dialog) {
        // Status polling must be stopped while the question is open.
        held = !f.timer("statusTimer")->isActive(); // the game watcher waits too
        // Either way profile 1 is active when Yes is clicked, and the window must not delete it,
        // because the question was about 2. Only the tool's own switch shows up as a command.
        if (inTheTool)
            selectProfile(f.link, 1);
        else
            f.sim.wheelBase.settings.activate(1); // as quorvane-cli select 1 would
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Yes)->click();
    });
    click(f, "deleteprofilepushbutton");
    QCOMPARE(profileCommands(f), commands);
    QCOMPARE(deviceNames(f), QStringList({"Safe profile", "Road car", "GT3", "Drift"}));
    QVERIFY(held);
    // Afterwards the window shows the newly active Road car, and polling runs again.
    QCOMPARE(f.find<QComboBox>("selectprofilecomboBox")->currentIndex(), 1);
    QCOMPARE(f.find<QLineEdit>("profilenamelineEdit")->text(), QString("Road car"));
    QVERIFY(f.timer("statusTimer")->isActive());
}

void ProfileManagementTest::copyAndAddAppendAndActivate()
{
    WindowFixture f;
    // GT3 gets values unlike any default, so a copy that only resembled it would fail the byte
    // check.
    ProfileRecord &gt3 = f.sim.wheelBase.settings.working.profiles[2];
    gt3.dxdampinggain = int8_t(200);
    gt3.bumbstoprange = -20;
    gt3.kelva_peakingnotchfilter = encodePeakingNotch({195, 7, 500});
    const ProfileRecord source = gt3; // the device's list grows and moves
    f.startUp();
    auto *choice = f.find<QComboBox>("selectprofilecomboBox");
    choice->setCurrentIndex(2);
    f.sim.wheelBase.clearReceivedReports();

    click(f, "copyprofilepushButton");
    // Copy writes the new profile 4 before raising the count to 5, then activates it.
    QCOMPARE(profileCommands(f), QStringList({"write 4", "count 5", "activate 4"}));
    ProfileRecord copy = f.sim.wheelBase.settings.working.profiles[4];
    QCOMPARE(profileName(copy), QString("Copied profile"));
    // Gives the copy its source's name so that every other byte can be compared.
    std::memcpy(copy.name, source.name, sizeof copy.name);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&copy), sizeof copy).toHex(),
             QByteArray(reinterpret_cast<const char *>(&source), sizeof source).toHex());
    QCOMPARE(choice->currentText(), QString("Copied profile"));
    // The window shows the copy's bumpstop range of -20.
    QCOMPARE(f.find<QSpinBox>("endstopanglespinBox")->value(), -20);

    f.sim.wheelBase.clearReceivedReports();
    click(f, "addprofilepushbutton");
    // Add follows the same order for the new profile 5.
    QCOMPARE(profileCommands(f), QStringList({"write 5", "count 6", "activate 5"}));
    QCOMPARE(deviceNames(f), QStringList({"Safe profile", "Road car", "GT3", "Drift",
                                          "Copied profile", "New Profile"}));
    QCOMPARE(choiceNames(f), deviceNames(f));
    QCOMPARE(f.sim.wheelBase.settings.activeProfile, uint16_t(5));
    QCOMPARE(choice->currentIndex(), 5);
    // 900 is the steering range of a new profile.
    QCOMPARE(f.find<QSpinBox>("SteeringAngleSpinBox")->value(), 900);

    // GT3 was chosen before the two new profiles: choosing it again works.
    f.sim.wheelBase.clearReceivedReports();
    // Profile 5 is active now, so choosing index 2 again must count as a change even though it was
    // chosen before.
    choice->setCurrentIndex(2);
    QCOMPARE(profileCommands(f), QStringList({"activate 2"}));
    QCOMPARE(f.sim.wheelBase.settings.activeProfile, uint16_t(2));
}

void ProfileManagementTest::listLimitHoldsForAddCopyAndImport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("three.ini");
    QString error;
    ProfileRecord record;
    newProfileRecord(record);
    QVERIFY(writeProfileFile(path, {record, record, record}, error));

    WindowFixture f;
    // 498 profiles leave room for two of the three in the file.
    setProfileCount(f, kMaxProfiles - 2);
    f.startUp();
    f.sim.wheelBase.clearReceivedReports();
    f.window->importProfilesFrom(path);
    // Each profile is written before the count rises to take it in, at 498 and then 499; the third
    // is never sent.
    QCOMPARE(profileCommands(f), QStringList({"write 498", "count 499", "write 499", "count 500"}));
    QCOMPARE(f.labelText("importexportstatuslabel"),
             QString("Added 2 profiles; no room for more (500 at most)."));
    QCOMPARE(f.sim.wheelBase.settings.working.profileCount, uint16_t(kMaxProfiles));

    f.sim.wheelBase.clearReceivedReports();
    click(f, "copyprofilepushButton");
    click(f, "addprofilepushbutton");
    // At 500 both buttons send nothing, and the window's list stays at 500.
    QCOMPARE(profileCommands(f), QStringList());
    QCOMPARE(int(f.data.profileList.size()), kMaxProfiles);
}

void ProfileManagementTest::selectingActivatesOnlyAChange()
{
    WindowFixture f;
    f.startUp();
    auto *choice = f.find<QComboBox>("selectprofilecomboBox");
    f.sim.wheelBase.clearReceivedReports();
    // Selecting the profile that is already active sends nothing.
    choice->setCurrentIndex(1); // already active
    QCOMPARE(profileCommands(f), QStringList());

    choice->setCurrentIndex(3);
    QCOMPARE(profileCommands(f), QStringList({"activate 3"}));
    // 5 ms pass after the activation before the next report.
    QCOMPARE(waitsAfter(f, Command::ActivateProfile), QVector<qint64>{5});
    // Drift's 1080-degree range reaches the window with the switch; Drift is not the default, so
    // the default label is empty.
    QCOMPARE(f.find<QSpinBox>("SteeringAngleSpinBox")->value(), 1080);
    QCOMPARE(f.find<QLineEdit>("profilenamelineEdit")->text(), QString("Drift"));
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), QString("Drift"));
    QCOMPARE(f.labelText("defaultProfileLabel"), QString());

    f.sim.wheelBase.clearReceivedReports();
    // Set default marks the active profile 3, which shows in the label and as a bold entry.
    click(f, "setdefaultprofilepushbutton");
    QCOMPARE(profileCommands(f), QStringList({"default 3"}));
    QCOMPARE(f.labelText("defaultProfileLabel"), QString("This is the default profile."));
    QVERIFY(choice->itemData(3, Qt::FontRole).value<QFont>().bold());
}

void ProfileManagementTest::profileSwitchedElsewhereRefreshesTheWindow()
{
    WindowFixture f;
    f.startUp();
    // As a game's profile would switch it, without the window.
    QCOMPARE(selectProfile(f.link, 2), ProfileAction::Done);
    QCOMPARE(selectProfile(f.link, 9), ProfileAction::Refused);
    // One status pass is enough for the window to pick up profile 2 and GT3's 540 degrees.
    f.passes(1);
    QCOMPARE(f.find<QComboBox>("selectprofilecomboBox")->currentIndex(), 2);
    QCOMPARE(f.find<QSpinBox>("SteeringAngleSpinBox")->value(), 540);

    f.sim.wheelBase.clearReceivedReports();
    // If the window still took 1 as active, this would send nothing.
    f.find<QComboBox>("selectprofilecomboBox")->setCurrentIndex(1);
    QCOMPARE(profileCommands(f), QStringList({"activate 1"}));
}

void ProfileManagementTest::rename()
{
    WindowFixture f;
    f.startUp();
    auto *name = f.find<QLineEdit>("profilenamelineEdit");
    // Setting the current name again is not a change.
    name->setText("Road car");
    emit name->editingFinished();
    QVERIFY(!f.window->settingsModel.settingsChanged);

    name->setText("Wet road (2)");
    emit name->editingFinished();
    QVERIFY(f.window->settingsModel.settingsChanged);
    QCOMPARE(choiceNames(f).value(1), QString("Wet road (2)"));
    // The rename reaches the device only when settings are applied.
    f.window->autoApplySettings();
    QCOMPARE(deviceNames(f).value(1), QString("Wet road (2)"));

    // Profile 0 becomes active on the device and one pass brings it into the window; the flag is
    // cleared so that any change from here would show.
    f.sim.wheelBase.settings.activate(0);
    f.passes(1);
    f.window->settingsModel.settingsChanged = false;
    name->setText("Hacked");
    emit name->editingFinished();
    // A name typed for profile 0 is put back, and neither the window's list nor the change flag
    // takes it.
    QCOMPARE(name->text(), QString("Safe profile"));
    QCOMPARE(profileName(*f.data.profileList[0]), QString("Safe profile"));
    QVERIFY(!f.window->settingsModel.settingsChanged);
}

void ProfileManagementTest::reorderMovesTheMarksWithTheProfiles()
{
    WindowFixture f; // Road car is active and the default
    f.startUp();
    f.sim.wheelBase.clearReceivedReports();

    // Cancel sends nothing, and the status timer runs again.
    whenShown<profileReorderDialog>([](profileReorderDialog *dialog) {
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    click(f, "reorderProfilesPushButton");
    QCOMPARE(profileCommands(f), QStringList());
    QVERIFY(f.timer("statusTimer")->isActive());

    QStringList shown;
    QString status;
    whenShown<profileReorderDialog>([&](profileReorderDialog *dialog) {
        // The list holds profiles 1 to 3 only, since profile 0 cannot move.
        auto *list = dialog->findChild<QListWidget *>();
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        list->insertItem(2, list->takeItem(0)); // what dropping Road car last does
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Read after OK, while the reorder is under way.
        status = dialog->findChild<QLabel *>("statusLabel")->text();
    });
    click(f, "reorderProfilesPushButton");
    QCOMPARE(shown, QStringList({"Road car", "GT3", "Drift"}));
    QCOMPARE(status, QString("Processing..."));
    // Every moved slot is rewritten, and then the active and default marks, both on Road car,
    // follow it to 3.
    QCOMPARE(profileCommands(f),
             QStringList({"write 1", "write 2", "write 3", "default 3", "activate 3"}));
    // 50 ms after each profile, 10 more after each mark it carries.
    QCOMPARE(waitsAfter(f, Command::SetProfileData), QVector<qint64>({50, 50, 0}));
    // The three waits for profile 3 add up to 0 + 10 + 60 = 70: its 50 ms plus 10 for each of its
    // two marks, taken after the marks instead of after the write.
    QCOMPARE(waitsAfter(f, Command::SetDefaultProfile), QVector<qint64>{10});
    QCOMPARE(waitsAfter(f, Command::ActivateProfile), QVector<qint64>{10 + 50});
    QCOMPARE(deviceNames(f), QStringList({"Safe profile", "GT3", "Drift", "Road car"}));
    QCOMPARE(f.sim.wheelBase.settings.activeProfile, uint16_t(3));
    QCOMPARE(f.sim.wheelBase.settings.working.defaultProfile, uint16_t(3));
    QCOMPARE(choiceNames(f), deviceNames(f));
    QCOMPARE(f.find<QComboBox>("selectprofilecomboBox")->currentIndex(), 3);
    QCOMPARE(f.find<QLineEdit>("profilenamelineEdit")->text(), QString("Road car"));
    QVERIFY(f.timer("statusTimer")->isActive());
}

void ProfileManagementTest::exportDeleteImport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvaneprofiles.ini");
    WindowFixture f;
    ProfileRecord &drift = f.sim.wheelBase.settings.working.profiles[3];
    drift.dxfrictiongain = int8_t(200);
    drift.bumbstoprange = -40;
    // The device's names are Latin-1, one byte a letter.
    const char latin1Name[] = "Drift \xE0 la fran\xE7"
                              "aise \xB1\xBD";
    // Cleared first, so the bytes past the name stay zero and the record compares exactly after
    // the round trip.
    std::memset(drift.name, 0, sizeof drift.name);
    std::memcpy(drift.name, latin1Name, sizeof latin1Name);
    const QString driftName = QString::fromLatin1(latin1Name);
    // Kept by value, since the delete below takes this slot out of the list.
    const ProfileRecord original = drift;
    f.startUp();

    f.window->exportProfilesTo(path);
    // Success shows in blue for 5 seconds; calling the timeout directly clears it without waiting.
    QCOMPARE(f.labelText("importexportstatuslabel"), QString("Profiles exported."));
    QCOMPARE(f.find<QLabel>("importexportstatuslabel")->styleSheet(),
             QString("QLabel {color: blue;}"));
    QCOMPARE(f.timer("indicatorTimer")->interval(), 5000);
    QVERIFY(f.timer("indicatorTimer")->isActive());
    f.window->loadSaveIndicatorTimeout();
    QCOMPARE(f.labelText("importexportstatuslabel"), QString());

    // The Latin-1 name shows correctly in the choice.
    QCOMPARE(choiceNames(f).value(3), driftName);
    f.find<QComboBox>("selectprofilecomboBox")->setCurrentIndex(3);
    answer<profiledeleteconfirmdialog>(QDialogButtonBox::Yes);
    click(f, "deleteprofilepushbutton");
    QCOMPARE(deviceNames(f), QStringList({"Safe profile", "Road car", "GT3"}));

    f.sim.wheelBase.clearReceivedReports();
    f.window->importProfilesFrom(path);
    // Imported profiles are appended at 3 to 5, each write followed by a count raise, with 10 ms
    // after each count.
    QCOMPARE(profileCommands(f),
             QStringList({"write 3", "count 4", "write 4", "count 5", "write 5", "count 6"}));
    QCOMPARE(waitsAfter(f, Command::SetProfileCount), QVector<qint64>({10, 10, 10}));
    QCOMPARE(f.labelText("importexportstatuslabel"), QString("Profiles imported."));
    QCOMPARE(deviceNames(f),
             QStringList({"Safe profile", "Road car", "GT3", "Road car", "GT3", driftName}));
    const ProfileRecord &back = f.sim.wheelBase.settings.working.profiles[5];
    // Drift comes back at 5 with every byte of the original, name included.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&back), sizeof back).toHex(),
             QByteArray(reinterpret_cast<const char *>(&original), sizeof original).toHex());
    QCOMPARE(choiceNames(f), deviceNames(f));
    f.find<QTabWidget>("tabWidget")->setCurrentWidget(f.find<QWidget>("ProfilesTab"));
    snapshot(f.window.get(), "profiles-imported");
    // The next status pass waits five seconds.
    QCOMPARE(f.timer("statusTimer")->interval(), 5000);
}

void ProfileManagementTest::fileOutcomes()
{
    QTemporaryDir dir;
    WindowFixture f;
    f.startUp();
    auto *label = f.find<QLabel>("importexportstatuslabel");

    f.sim.wheelBase.clearReceivedReports();
    f.window->importProfilesFrom(dir.filePath("missing.ini"));
    // A missing file reads as empty: the message is red and nothing is sent.
    QCOMPARE(label->text(), QString("File is empty."));
    QCOMPARE(label->styleSheet(), QString("QLabel {color: red;}"));
    QCOMPARE(profileCommands(f), QStringList());

    QFile plain(dir.filePath("plainfile"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The path lies under a plain file, so the write fails; both the label and the tooltip name
    // the file.
    f.window->exportProfilesTo(dir.filePath("plainfile/myprofiles.ini"));
    QCOMPARE(label->text(), QString("Not exported: cannot write myprofiles.ini"));
    QCOMPARE(label->styleSheet(), QString("QLabel {color: red;}"));
    QVERIFY(label->toolTip().contains("myprofiles.ini"));

    // The device goes away in the middle of an import: no success is shown.
    const QString path = dir.filePath("two.ini");
    QString error;
    QVERIFY(writeProfileFile(path, {*f.data.profileList[1], *f.data.profileList[2]}, error));
    int writes = 0;
    // The third SetProfileData report is the first half of the second profile, so exactly one
    // profile is in when the device goes.
    f.sim.wheelBase.setOnReportReceived([&](const VirtualWheelBase::ReceivedReport &report) {
        if (report.code() == Command::SetProfileData && ++writes == 3)
            f.sim.wheelBase.unplug();
    });
    f.window->importProfilesFrom(path);
    // The label counts what was imported before the loss.
    QCOMPARE(label->text(), QString("Import stopped after 1 profile: Quorvane lost."));
    f.find<QTabWidget>("tabWidget")->setCurrentWidget(f.find<QWidget>("ProfilesTab"));
    snapshot(f.window.get(), "profiles-import-stopped");
    QCOMPARE(label->styleSheet(), QString("QLabel {color: red;}"));
    QCOMPARE(f.labelText("operationalLabel"), QString("Disconnected"));
}

void ProfileManagementTest::exportWritesOnlyTheProfilesRead()
{
    QTemporaryDir dir;
    WindowFixture f;
    f.startUp();
    // Export writes what the window's list holds, so the file gets Road car and GT3 and never
    // profile 0.
    f.data.profileList.pop_back(); // the download has not reached Drift yet
    f.window->exportProfilesTo(dir.filePath("partial.ini"));
    QCOMPARE(f.labelText("importexportstatuslabel"), QString("Profiles exported."));
    const ProfileFileContents file = readProfileFile(dir.filePath("partial.ini"));
    QCOMPARE(int(file.profiles.size()), 2);
    QCOMPARE(profileName(file.profiles[1]), QString("GT3"));
}

void ProfileManagementTest::oneImportAddsAtMost499()
{
    QTemporaryDir dir;
    ProfileRecord record;
    newProfileRecord(record);
    QString error;
    QVERIFY(
        writeProfileFile(dir.filePath("500.ini"), std::vector<ProfileRecord>(500, record), error));
    WindowFixture f;
    setProfileCount(f, 1);
    f.startUp();
    f.window->importProfilesFrom(dir.filePath("500.ini"));
    // One read takes 499, so the device reaches exactly 500; the message names the per-import cap,
    // not the list limit.
    QCOMPARE(f.labelText("importexportstatuslabel"),
             QString("Added 499 profiles; one import adds at most 499."));
    QCOMPARE(f.sim.wheelBase.settings.working.profileCount, uint16_t(kMaxProfiles));
}

void ProfileManagementTest::fileDialogsStartAtTheLastFile()
{
    QTemporaryDir dir;
    WindowFixture f;
    f.startUp();
    QString started;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        // selectedFiles gives the path the dialog opened with.
        started = dialog->selectedFiles().value(0);
        dialog->selectFile(dir.filePath("mine.ini"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(f, "exportprofilespushButton");
    // With no earlier file, the export starts at its default file name in the documents folder.
    QCOMPARE(started, documentsDir() + "/quorvaneprofiles.ini");
    QVERIFY(QFile::exists(dir.filePath("mine.ini")));

    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        started = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    click(f, "importprofilespushButton");
    // Import starts where the export saved, and cancelling leaves the last message in place.
    QCOMPARE(started, dir.filePath("mine.ini"));
    QCOMPARE(f.labelText("importexportstatuslabel"), QString("Profiles exported."));
}

void ProfileManagementTest::driveConfigurationMode()
{
    WindowFixture f;
    // The bumpstop is off, so its three boxes must stay disabled after leaving the mode.
    f.sim.wheelBase.settings.working.hardware.bumpstopEnabled = 0;
    f.startUp();
    auto *toggle = f.find<QPushButton>("wendelPushbutton");
    f.sim.wheelBase.clearReceivedReports();

    // Cancel sends no command, and the button keeps its label.
    answer<kelvaconfigconfirmationdialog>(QDialogButtonBox::Cancel);
    toggle->click();
    QCOMPARE(codesSent(f), QStringList());
    QCOMPARE(toggle->text(), QString("Enable Kelva USB configuration"));
    QVERIFY(!f.view<ActionsColumn>()->kelvaConfigMode());

    answer<kelvaconfigconfirmationdialog>(QDialogButtonBox::Ok);
    toggle->click();
    // Only code 9 goes out, and the profile tab and hardware box are disabled at once, before the
    // device confirms.
    QCOMPARE(codesSent(f), QStringList({"9"}));
    QCOMPARE(toggle->text(), QString("Disable Kelva USB configuration"));
    QVERIFY(!f.find<QWidget>("ProfilesTab")->isEnabled());
    QVERIFY(!f.find<QWidget>("hardwaresetupgroupBox")->isEnabled());
    f.passes(1); // the device is in mode 16 now
    // The actions column's flag turns true only once the device reports the mode, not on the click
    // itself.
    QVERIFY(f.view<ActionsColumn>()->kelvaConfigMode());
    // Only the advanced actions and the toggle stay usable, and saving to flash is blocked.
    QVERIFY(f.find<QWidget>("advancedActionsGroupBox")->isEnabled());
    QVERIFY(toggle->isEnabled());
    QVERIFY(!f.find<QWidget>("OverviewTab")->isEnabled());
    QVERIFY(!f.find<QWidget>("SaveToFlashButton")->isEnabled());
    QCOMPARE(toggle->text(), QString("Disable Kelva USB configuration"));

    f.sim.wheelBase.clearReceivedReports();
    toggle->click();
    // Leaving sends code 10 and re-enables the tabs at once.
    QCOMPARE(codesSent(f), QStringList({"10"}));
    QCOMPARE(toggle->text(), QString("Enable Kelva USB configuration"));
    QVERIFY(f.find<QWidget>("hardwaresetupgroupBox")->isEnabled());
    QVERIFY(f.find<QWidget>("audibleBeebsCheckBox")->isEnabled());
    for (const char *box :
         {"EndstopMaxforceSpinBox", "EndstopFrictionSpinBox", "EndstopRangeSpinBox_6"})
        QVERIFY2(!f.find<QWidget>(box)->isEnabled(), box);
    QVERIFY(f.find<QWidget>("ProfilesTab")->isEnabled());
    QVERIFY(!f.view<ActionsColumn>()->kelvaConfigMode());

    // The next pass reads everything the other tool may have changed.
    f.sim.wheelBase.clearReceivedReports();
    f.passes(1);
    // The pass after leaving must ask for profile data and hardware settings again, and the link's
    // reload flag must not stay set.
    QVERIFY(codesSent(f).contains(QString::number(Command::RequestProfileData)));
    QVERIFY(codesSent(f).contains(QString::number(Command::RequestHardwareSettings)));
    QVERIFY(!f.link.reloadAllRequested);
}

void ProfileManagementTest::configurationModeFollowsTheDevice_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("configMode");
    // The device changes mode by itself (the other tool, a restart of the drive).
    QTest::newRow("operational, then the drive bus released") << 11 << 16 << true;
    QTest::newRow("released, then operational again") << 16 << 11 << false;
    // Mode 7 after 16 keeps configuration mode on, though at start-up 7 does not turn it on.
    QTest::newRow("released, then waiting for the drive") << 16 << 7 << true;
    QTest::newRow("waiting for the drive, then operational") << 7 << 11 << false;
}

void ProfileManagementTest::configurationModeFollowsTheDevice()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, configMode);
    WindowFixture f;
    f.sim.wheelBase.setOperatingMode(from);
    f.startUp();
    auto *toggle = f.find<QPushButton>("wendelPushbutton");
    // At start only mode 16 turns the mode on.
    QCOMPARE(f.view<ActionsColumn>()->kelvaConfigMode(), from == 16);

    f.sim.wheelBase.setOperatingMode(to);
    f.passes(1);
    QCOMPARE(f.view<ActionsColumn>()->kelvaConfigMode(), configMode);
    QCOMPARE(toggle->text(), configMode ? QString("Disable Kelva USB configuration")
                                        : QString("Enable Kelva USB configuration"));
}

void ProfileManagementTest::centreReset()
{
    WindowFixture f; // Road car: 900 degrees
    // 0 to 65535 spans the 900 degrees from -450 to 450, so 30 degrees is (30 + 450) * 65535 / 900
    // = 34952.
    f.sim.wheelBase.inputs.wheelPosition = uint16_t(qRound((30 + 450) * 65535.0 / 900));
    f.startUp();
    QCOMPARE(f.labelText("WheelDegreesLabel"), QString("30.00 °"));
    f.sim.wheelBase.clearReceivedReports();

    click(f, "resetWheelCenterpushButton");
    QPointer<QDialog> dialog = f.window->resetCenterDialog;
    // The dialog is not modal, so the window keeps running while it is open.
    QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
    dialog->findChild<QPushButton *>("cancelpushButton_3")->click();
    // The dialog deletes itself later; processing DeferredDelete lets the QPointer go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QCOMPARE(codesSent(f), QStringList());

    click(f, "resetWheelCenterpushButton");
    dialog = f.window->resetCenterDialog;
    QCOMPARE(dialog->windowTitle(), QString("Reset wheel center"));
    dialog->findChild<QPushButton *>("justnowpushButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    // The reset sends code 32 and then 21, in that order.
    QCOMPARE(codesSent(f), QStringList({"32", "21"}));

    f.wheelFrame(); // the wheel has not moved, and now reads as centred
    const QString angle = f.labelText("WheelDegreesLabel");
    // The wheel has not moved, so a reading within 0.05 degrees of 0 shows the new centre took
    // effect.
    QVERIFY2(qAbs(angle.section(' ', 0, 0).toDouble()) < 0.05, qPrintable(angle));
}

void ProfileManagementTest::deviceKeepsItsListWithinTheCount()
{
    SimulatedDevice sim;
    // No window here: the link talks to the device directly.
    QVERIFY(sim.openAndClear());
    const SettingsStore &device = sim.wheelBase.settings;
    // Only profiles 0 and 1 are left.
    QVERIFY(setProfileCount(sim.link, 2)); // GT3 and Drift are gone, not hidden
    QVERIFY(activateProfile(sim.link, 1));
    // Both calls return true at the link, but the device refuses numbers past its list, so active
    // and default stay at 1.
    QVERIFY(activateProfile(sim.link, 2) &&
            setDefaultProfile(sim.link, 3)); // past the list: refused
    QCOMPARE(device.activeProfile, uint16_t(1));
    QCOMPARE(device.working.defaultProfile, uint16_t(1));

    ProfileRecord ahead;
    newProfileRecord(ahead);
    setProfileName(ahead, "Written ahead");
    // Slot 3 is written while the count is still 2.
    QVERIFY(setProfileData(sim.link, 3, ahead));
    QVERIFY(setProfileCount(sim.link, 4));
    // Raising the count to 4 refills slot 2 with a new profile rather than the old GT3, while slot
    // 3 keeps what was written ahead.
    QCOMPARE(profileName(device.working.profiles[2]), QString("New Profile"));
    QCOMPARE(profileName(device.working.profiles[3]), QString("Written ahead"));
}

QTEST_MAIN(ProfileManagementTest)
#include "tst_profilemanagement.moc"

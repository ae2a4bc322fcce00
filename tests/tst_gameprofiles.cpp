/*
 * Tests automatic switching of the device's active profile by game: rules saved to a file link a
 * program name to a profile name, and while a listed program runs the window activates that
 * profile, going back to the earlier one when it stops. GameWindow wraps the window fixture with a
 * pretend process list; run() sets the running names, has the group poll, and gives the window one
 * pass, while activations() reads the profile numbers from the ActivateProfile reports the device
 * received. The tests cover case-insensitive matching, a choice made by hand, waiting while the
 * device is unplugged, flashing or held by a dialog, the add-game dialog and its program list,
 * switching off, rules naming unknown profiles or no game, and the table's layout with long names.
 */
#include "addgamedialog.h"
#include "commands.h"
#include "gameprofilesgroupbox.h"
#include "gamerules.h"
#include "processlist.h"
#include "profilereorderdialog.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The window on the virtual wheel base (profiles 0 Safe profile, 1 Road car
// active, 2 GT3, 3 Drift) with the processes a test pretends.
struct GameWindow : WindowFixture
{
    // The process names a test pretends are running; the window reads them through setProcessList.
    PretendProcessList processes;
    gameprofilesgroupbox *group = nullptr;

    GameWindow()
    {
        // The pretend list is installed before startUp, so the window's first look at processes
        // already uses it.
        setProcessList(&processes);
        group = find<gameprofilesgroupbox>("gameprofilesgroupBox");
        startUp();
        passes(1);
        // Reports from start-up are dropped, so activations() lists only switches made during the
        // test.
        sim.wheelBase.clearReceivedReports();
    }
    // Unsets the list installed in the constructor before processes, which it points to, is
    // destroyed.
    ~GameWindow() { setProcessList(nullptr); }

    // Processes change, the watcher looks, the status loop shows the result.
    void run(const QStringList &names)
    {
        processes.setPretendNames(names);
        group->pollGames();
        passes(1);
    }
    QStringList activations() const
    {
        QStringList sent;
        // Byte 2 of each ActivateProfile report is the profile's number: GT3 shows up as 2 and
        // Road car as 1.
        for (const auto &report : sim.wheelBase.receivedWithCode(Command::ActivateProfile))
            sent << QString::number(report.bytes[2]);
        return sent;
    }
    QString text(const char *label) const { return find<QLabel>(label)->text(); }
    QTableWidget *table() const { return find<QTableWidget>("gamerulestableWidget"); }
};

// Saves rules where the window reads them, with auto-switching on unless asked otherwise.
void writeRules(const QVector<GameRule> &rules, bool autoSwitch = true)
{
    QVERIFY(saveGameRules(gameRulesPath(), {rules, autoSwitch}));
}
} // namespace

// The "Game profiles" group of the Profiles tab, in the window on the
// virtual wheel base.
class GameProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void gameSwitchesTheWindowsProfile();
    void choiceByHandStandsUntilTheGameStops();
    void waitsForTheDevice();
    void waitsForModalDialogs_data();
    void waitsForModalDialogs();
    void programChoices_data();
    void programChoices();
    void addAndRemoveGames();
    void addGameWithoutTheDevice();
    void switchingOff();
    void missingProfileAndBadEntries();
    void longNamesFitTheTable();

private:
    QTemporaryDir home;
};

void GameProfilesTest::initTestCase()
{
    QVERIFY(home.isValid());
    // Points XDG_CONFIG_HOME at the temporary home, so config locations that follow it resolve
    // inside that directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
}

void GameProfilesTest::init()
{
    // Each test starts without a rules file; tests that need rules write their own.
    QFile::remove(gameRulesPath());
}

void GameProfilesTest::gameSwitchesTheWindowsProfile()
{
    writeRules({{"acgame.exe", "GT3"}});
    GameWindow f;
    auto *choice = f.find<QComboBox>("selectprofilecomboBox");
    QCOMPARE(f.text("gamestatuslabel"), QString("No linked game is running."));

    // The running name is upper case while the rule is lower case; the match ignores case and
    // activates profile 2, GT3.
    f.run({"ACGAME.EXE"});
    QCOMPARE(f.activations(), QStringList{"2"});
    QCOMPARE(choice->currentText(), QString("GT3"));
    QCOMPARE(f.text("activeprofilestatusfieldlabel"), QString("GT3"));
    QCOMPARE(f.find<QLineEdit>("profilenamelineEdit")->text(), QString("GT3"));
    QCOMPARE(f.text("gamestatuslabel"), QString("GT3 profile active for acgame.exe"));
    // Only an activation: nothing for auto-apply, nothing unsaved on the device.
    QVERIFY(!f.window->settingsModel.settingsChanged);
    QVERIFY(!f.sim.wheelBase.settings.unsaved());

    // A second poll with the game still running sends nothing new; its end switches back to Road
    // car, profile 1, the one active before.
    f.run({"ACGAME.EXE"});
    f.run({});
    QCOMPARE(f.activations(), QStringList({"2", "1"}));
    QCOMPARE(choice->currentText(), QString("Road car"));
    QVERIFY(!f.window->settingsModel.settingsChanged);
    // Even a forced auto-apply sends no profile data, since an activation changes no settings.
    f.window->autoApplySettings();
    QVERIFY(f.sim.wheelBase.receivedWithCode(Command::SetProfileData).empty());
}

void GameProfilesTest::choiceByHandStandsUntilTheGameStops()
{
    writeRules({{"acgame.exe", "GT3"}});
    GameWindow f;
    f.run({"acgame.exe"});
    // Picking Drift sends activation 3, and the polls that follow leave it in place while the game
    // runs.
    f.find<QComboBox>("selectprofilecomboBox")->setCurrentIndex(3); // a person picks Drift
    f.run({"acgame.exe"});
    f.run({"acgame.exe"});
    QCOMPARE(f.activations(), QStringList({"2", "3"}));
    QVERIFY(f.text("gamestatuslabel").contains("chosen by hand"));

    // When the game stops, the profile active before the game, Road car, comes back, not GT3 or
    // Drift.
    f.run({});
    QCOMPARE(f.activations(), QStringList({"2", "3", "1"}));
}

void GameProfilesTest::waitsForTheDevice()
{
    writeRules({{"acgame.exe", "GT3"}});
    GameWindow f;

    // Unplugged when the game starts: nothing until the window has it back.
    f.sim.wheelBase.unplug();
    // One pass lets the window see that the device is gone before the game appears.
    f.passes(1);
    f.run({"acgame.exe"});
    f.run({"acgame.exe"});
    QVERIFY(f.activations().isEmpty());
    QVERIFY(f.text("gamestatuslabel").startsWith("acgame.exe runs: GT3 follows"));
    f.sim.wheelBase.replug();
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.passes(2); // reconnect, then read everything
    // Only the poll after reconnecting activates GT3, and once.
    f.run({"acgame.exe"});
    QCOMPARE(f.activations(), QStringList{"2"});

    // Saving to flash: the game's end waits for the flash pause.
    f.find<QPushButton>("SaveToFlashButton")->click();
    // While the save is in progress the game's end is held back; after the flash delay has passed,
    // the next poll sends profile 1.
    QVERIFY(f.link.flashBusy());
    f.run({});
    QCOMPARE(f.activations(), QStringList{"2"});
    f.sim.clock.advance(kFlashDelayMs);
    // Moving the clock and then calling the slot directly ends the flash pause.
    f.window->flash_delay_elapsed();
    f.run({});
    QCOMPARE(f.activations(), QStringList({"2", "1"}));

    // The reorder dialog has the device: a game waits until it closes.
    whenShown<profileReorderDialog>([&](profileReorderDialog *dialog) {
        // This poll runs while the reorder dialog is open and must send nothing.
        f.run({"acgame.exe"});
        dialog->reject();
    });
    f.find<QPushButton>("reorderProfilesPushButton")->click();
    QCOMPARE(f.activations(), QStringList({"2", "1"}));
    // After the dialog closes, the running game is picked up by the next poll.
    f.run({"acgame.exe"});
    QCOMPARE(f.activations(), QStringList({"2", "1", "2"}));
}

void GameProfilesTest::waitsForModalDialogs_data()
{
    QTest::addColumn<QString>("button");
    // Switching under it would make Yes delete the game's profile.
    QTest::newRow("Confirm profile deletion") << "deleteprofilepushbutton";
    QTest::newRow("Add game") << "addgamepushButton";
    QTest::newRow("motor wizard") << "motorconfigpushbutton";
}

void GameProfilesTest::waitsForModalDialogs()
{
    QFETCH(QString, button);
    writeRules({{"acgame.exe", "GT3"}});
    GameWindow f;
    // Starts as a non-empty marker so that a dialog that never opens fails the comparison instead
    // of passing.
    QStringList whileOpen{"not shown"};
    // Handles whichever dialog the button opens: two polls with the game running must send nothing
    // while it is up.
    whenShown<QDialog>([&](QDialog *dialog) {
        f.run({"acgame.exe"});
        f.run({"acgame.exe"});
        whileOpen = f.activations();
        dialog->reject();
    });
    f.find<QPushButton>(qPrintable(button))->click();
    QCOMPARE(whileOpen, QStringList());

    f.run({"acgame.exe"});
    QCOMPARE(f.activations(), QStringList{"2"});
    // Rejecting the deletion dialog left all four profiles in place.
    QCOMPARE(f.sim.wheelBase.settings.working.profiles.size(), size_t(4));
}

void GameProfilesTest::programChoices_data()
{
    QTest::addColumn<QStringList>("processes");
    QTest::addColumn<QStringList>("offered");
    // Names ending in .exe, in any case, come first and the rest after, each group sorted by name
    // without regard to case.
    QTest::newRow("Windows programs first, each group by name")
        << QStringList({"steam", "zGame.exe", "Xorg", "acgame.EXE", "bash", "Wineserver"})
        << QStringList({"acgame.EXE", "zGame.exe", "bash", "steam", "Wineserver", "Xorg"});
    // Names differing only in case are offered once, in the spelling seen first.
    QTest::newRow("each once, whatever its case")
        << QStringList({"acgame.exe", "bash", "ACGAME.EXE", "Bash", "acgame.exe"})
        << QStringList({"acgame.exe", "bash"});
    // The kworker thread name and blank names are dropped, and surrounding spaces are trimmed, so
    // ' bash ' becomes bash.
    QTest::newRow("no thread names, no blanks")
        << QStringList({"kworker/0:1-eve", " ", "", " bash "}) << QStringList({"bash"});
    // gameexe has no dot before exe, so it sorts with the other programs, after game.exe.
    QTest::newRow("a name that only ends in exe")
        << QStringList({"gameexe", "game.exe"}) << QStringList({"game.exe", "gameexe"});
}

void GameProfilesTest::programChoices()
{
    QFETCH(QStringList, processes);
    QFETCH(QStringList, offered);
    QCOMPARE(::programChoices(processes), offered);
}

void GameProfilesTest::addAndRemoveGames()
{
    GameWindow f;
    // BASH and bash collapse to one entry and the kworker thread is left out, as the offered list
    // below shows.
    f.processes.setPretendNames({"bash", "Xorg", "kworker/0:1", "DirtRally2.exe", "BASH"});
    auto *autoSwitch = f.find<QCheckBox>("autoswitchcheckBox");
    // With no rules there is nothing to switch, so the checkbox is disabled.
    QVERIFY(!autoSwitch->isEnabled());
    QCOMPARE(f.text("gamestatuslabel"), QString("Link a game to a profile with \"Add game...\"."));

    QStringList offered;
    whenShown<addgamedialog>([&](addgamedialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("runningprogramslistWidget");
        for (int row = 0; row < list->count(); ++row)
            offered << list->item(row)->text();
        auto *name = dialog->findChild<QLineEdit *>("gamenamelineEdit");
        // Typing dirt filters the list, hiding bash in row 1, and the click then chooses the first
        // row's program.
        name->setText("dirt");
        QCOMPARE(list->item(1)->isHidden(), true); // bash
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        dialog->findChild<QComboBox *>("gameprofilecomboBox")->setCurrentText("Drift");
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    f.find<QPushButton>("addgamepushButton")->click();

    QCOMPARE(offered, QStringList({"DirtRally2.exe", "bash", "Xorg"}));
    QCOMPARE(loadGameRules(gameRulesPath()).rules,
             QVector<GameRule>({{"DirtRally2.exe", "Drift"}}));
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.table()->item(0, 1)->text(), QString("Drift"));
    // The first rule enables the checkbox and leaves it ticked.
    QVERIFY(autoSwitch->isEnabled() && autoSwitch->isChecked());
    // The game already runs: its profile follows at once.
    QCOMPARE(f.activations(), QStringList{"3"});

    f.table()->selectRow(0);
    // Removing the only rule disables the checkbox and, with the game still running, returns the
    // device to Road car.
    f.find<QPushButton>("removegamepushButton")->click();
    QVERIFY(loadGameRules(gameRulesPath()).rules.isEmpty());
    QCOMPARE(f.table()->rowCount(), 0);
    QVERIFY(!autoSwitch->isEnabled());
    QCOMPARE(f.activations(), QStringList({"3", "1"}));
}

void GameProfilesTest::addGameWithoutTheDevice()
{
    // Without the device's profiles there is nothing to link to: say why.
    addgamedialog empty({"bash"}, {}, 0);
    empty.show();
    empty.findChild<QLineEdit *>("gamenamelineEdit")->setText("acgame.exe");
    snapshot(&empty, "addgamedialog-no-profiles");
    auto *line = empty.findChild<QLabel *>("noprofileslabel");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QString("The Quorvane's profiles appear here once it is connected."));
    QVERIFY(!empty.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());

    addgamedialog withProfiles({"bash"}, {"Safe profile", "GT3"}, 1);
    withProfiles.show();
    withProfiles.findChild<QLineEdit *>("gamenamelineEdit")->setText("acgame.exe");
    QVERIFY(!withProfiles.findChild<QLabel *>("noprofileslabel")->isVisible());
    QVERIFY(
        withProfiles.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    // The third argument preselects a profile by index: 1 is GT3.
    QCOMPARE(withProfiles.profile(), QString("GT3"));
}

void GameProfilesTest::switchingOff()
{
    writeRules({{"acgame.exe", "GT3"}});
    GameWindow f;
    // Unticking is saved to the rules file at once and stops activations for a running listed
    // game.
    f.find<QCheckBox>("autoswitchcheckBox")->click();
    QCOMPARE(loadGameRules(gameRulesPath()).autoSwitch, false);
    f.run({"acgame.exe"});
    QVERIFY(f.activations().isEmpty());
    QCOMPARE(f.text("gamestatuslabel"), QString("Profiles are not switched automatically."));

    f.find<QCheckBox>("autoswitchcheckBox")->click();
    f.run({"acgame.exe"});
    QCOMPARE(f.activations(), QStringList{"2"});
}

void GameProfilesTest::missingProfileAndBadEntries()
{
    QDir().mkpath(QFileInfo(gameRulesPath()).path());
    QFile file(gameRulesPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Entry 1 names a profile the device lacks, entry 2 has an empty game, and entry 3 is usable.
    file.write("[rules]\n1\\game=acgame.exe\n1\\profile=Old profile\n"
               "2\\game=\n2\\profile=GT3\n"
               "3\\game=rally\n3\\profile=Drift\n");
    file.close();

    LogCapture log;
    GameWindow f;
    QVERIFY(f.text("gameproblemslabel").contains("entry 2: no game named"));
    f.run({"acgame.exe"});
    // Only entries 1 and 3 reach the table, and entry 1's profile carries the missing-profile
    // mark.
    QCOMPARE(f.table()->rowCount(), 2);
    QCOMPARE(f.table()->item(0, 1)->text(), QString("Old profile (no such profile)"));
    QCOMPARE(f.table()->item(1, 1)->text(), QString("Drift"));
    f.run({"acgame.exe"});
    QVERIFY(f.activations().isEmpty());
    QCOMPARE(f.text("gamestatuslabel"),
             QString("acgame.exe runs, but there is no profile named Old profile"));
    // The skipped entry is logged once, though the polls run twice.
    QCOMPARE(log.count("Game profile entry 2: no game named, left out."), 1);
}

void GameProfilesTest::longNamesFitTheTable()
{
    const QString longGame = "Endurance_Racing_Launcher_Deluxe_Edition_x64_Shipping.exe";
    writeRules({{longGame, "Old profile"},
                {"acgame.exe", "GT3"},
                {"rally.exe", "Drift"},
                {"kart", "Road car"},
                {"f1.exe", "Safe profile"},
                {"truck", "Road car"}});
    // The window's size without a rule: the table must not make it grow.
    QFile::rename(gameRulesPath(), gameRulesPath() + ".aside");
    // The default size is measured in a window with no rules file, which is then put back for the
    // window under test.
    QSize defaultSize;
    {
        GameWindow plain;
        plain.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(plain.window.get()));
        defaultSize = plain.window->size();
    }
    QFile::rename(gameRulesPath() + ".aside", gameRulesPath());

    GameWindow f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.find<QTabWidget>("tabWidget")->setCurrentWidget(f.find<QWidget>("ProfilesTab"));
    f.run({});
    // A few rounds of event processing let the layout and the column widths settle before anything
    // is measured.
    for (int round = 0; round < 8; ++round)
        QApplication::processEvents();

    QTableWidget *table = f.table();
    const int room = table->viewport()->width();
    // The game column takes at most half the table's width, and the profile column is wider than
    // its longest text, the missing-profile mark.
    QVERIFY2(table->columnWidth(0) <= room / 2, qPrintable(QString::number(table->columnWidth(0))));
    const QString mark = table->item(0, 1)->text();
    QCOMPARE(mark, QString("Old profile (no such profile)"));
    QVERIFY2(table->columnWidth(1) > table->fontMetrics().horizontalAdvance(mark),
             qPrintable(QString::number(table->columnWidth(1))));
    // The game's whole name is there to read, in the tool tip if not in the cell.
    QCOMPARE(table->item(0, 0)->toolTip(), longGame);
    // Six rules and a long name leave the window at the size it has without rules.
    QCOMPARE(f.window->size(), defaultSize);
    snapshot(f.window.get(), "gameprofiles-long-names");

    // The tab has no height to spare at the default size; a taller window
    // gives the table its rows.
    f.window->resize(defaultSize + QSize(0, 150));
    for (int round = 0; round < 8; ++round)
        QApplication::processEvents();
    // 150 more pixels of height give the table room for at least five rows.
    QVERIFY2(table->viewport()->height() >= 5 * table->rowHeight(0),
             qPrintable(QString::number(table->viewport()->height())));
}

QTEST_MAIN(GameProfilesTest)
#include "tst_gameprofiles.moc"

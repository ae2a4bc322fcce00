/*
 * Runs the game profiles group. It keeps a rules file, a watcher that matches running programs
 * against those rules, and a profile selector that switches the device's profile through a
 * callback. Polling starts only when setSelectProfile supplies the device and callback and starts
 * the timer. On each tick, pollGames rereads the rules file, lets the watcher act when auto-switch
 * is on, and refreshes the table and status line. Edits from the buttons, the check box or
 * setSwitchAutomatically all go through editRules, and each edit is followed by an immediate poll.
 */
#include "gameprofilesgroupbox.h"

#include "addgamedialog.h"
#include "processlist.h"
#include "ui_gameprofilesgroupbox.h"

#include <QDir>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcGames, "quorvane.games")

gameprofilesgroupbox::gameprofilesgroupbox(QWidget *parent)
    : QGroupBox(parent), ui(new Ui::gameprofilesgroupbox), selector([this](int index) {
          // The selector is built before setSelectProfile supplies the callback, so it calls
          // through the member and does nothing while that is still empty.
          if (selectProfile)
              selectProfile(index);
      }),
      watcher(selector)
{
    ui->setupUi(this);
    gameWatchTimer = new QTimer(this);
    gameWatchTimer->setObjectName(QStringLiteral("gameWatchTimer"));
    connect(gameWatchTimer, &QTimer::timeout, this, &gameprofilesgroupbox::pollGames);
    // Resize events of the table's viewport reach eventFilter, which refits the game column to the
    // new width.
    ui->gamerulestableWidget->viewport()->installEventFilter(this);
    reloadRules();
}

gameprofilesgroupbox::~gameprofilesgroupbox()
{
    delete ui;
}

void gameprofilesgroupbox::setSelectProfile(const DeviceLink &deviceLink,
                                            const DeviceData &deviceData,
                                            std::function<void(int)> select,
                                            std::function<bool()> holdOff)
{
    selector.setDevice(deviceLink, deviceData);
    selectProfile = std::move(select);
    selector.setHoldOff(std::move(holdOff));
    gameWatchTimer->start(kGamePollIntervalMs);
}

void gameprofilesgroupbox::pollGames()
{
    reloadRules(); // quorvane-cli games may have changed them
    // The watcher is polled only when auto-switch is on and a callback exists; each line it
    // returns is logged under lcGames.
    if (rulesFile.current().autoSwitch && selectProfile) {
        for (const QString &line : watcher.poll())
            qCInfo(lcGames).noquote() << line;
    }
    // The device's profile names can change while the rules stay the same, so the table's
    // missing-profile marks are redone whenever the names differ from those they were made from.
    if (selector.profileNames() != shownProfileNames)
        showRules();
    showStatus();
}

bool gameprofilesgroupbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->gamerulestableWidget->viewport() && event->type() == QEvent::Resize)
        fitGameColumn();
    return QGroupBox::eventFilter(watched, event);
}

// A long program name must not push the profile and its "(no such profile)"
// out of sight: the game gets at most half the width, elided in the middle.
void gameprofilesgroupbox::fitGameColumn()
{
    QTableWidget *table = ui->gamerulestableWidget;
    table->resizeColumnToContents(0);
    // The column keeps its content width up to half the viewport: content 500 px wide in a 600 px
    // viewport is capped at 300.
    table->setColumnWidth(0, std::min(table->columnWidth(0), table->viewport()->width() / 2));
}

void gameprofilesgroupbox::reloadRules()
{
    QStringList problems;
    // When reloadIfChanged returns false, the problem label, watcher and table are left as they
    // were.
    if (!rulesFile.reloadIfChanged(&problems))
        return;
    // Said once per read of the file, not on every poll.
    for (const QString &problem : problems)
        qCWarning(lcGames).noquote() << problem;
    ui->gameproblemslabel->setText(problems.join(QLatin1Char('\n')));
    ui->gameproblemslabel->setToolTip(
        problems.isEmpty() ? QString() : QDir::toNativeSeparators(rulesFile.path()));
    watcher.setRules(rulesFile.current().rules);
    showRules();
    showStatus();
}

void gameprofilesgroupbox::editRules(const std::function<void(GameRules &)> &change)
{
    // Whether or not saving worked, the watcher and views below are updated from
    // rulesFile.current().
    if (!rulesFile.edit(change))
        ui->gameproblemslabel->setText(QStringLiteral("The game profiles could not be saved to %1.")
                                           .arg(QDir::toNativeSeparators(rulesFile.path())));
    else
        ui->gameproblemslabel->clear();
    if (!rulesFile.current().autoSwitch)
        watcher.reset();
    watcher.setRules(rulesFile.current().rules);
    showRules();
    showStatus();
}

void gameprofilesgroupbox::showRules()
{
    const QVector<GameRule> &rules = rulesFile.current().rules;
    // Without the device's list there is nothing to check the names against.
    shownProfileNames = selector.profileNames();
    // An empty name list means the device's profiles are not known, so no rule is marked as
    // missing.
    const bool namesKnown = !shownProfileNames.isEmpty();

    QTableWidget *table = ui->gamerulestableWidget;
    // The current row is remembered so it can be selected again after the items are replaced.
    const int selectedRow = table->currentRow();
    table->setRowCount(rules.size());
    for (int row = 0; row < rules.size(); ++row) {
        const GameRule &rule = rules[row];
        auto *game = new QTableWidgetItem(rule.game);
        game->setToolTip(rule.game);
        auto *profile = new QTableWidgetItem(rule.profile);
        if (namesKnown && !shownProfileNames.contains(rule.profile)) {
            profile->setText(missingProfileText(rule.profile));
            profile->setForeground(Qt::gray);
            profile->setToolTip(QStringLiteral("There is no profile named %1 on the Quorvane: "
                                               "starting %2 switches nothing.")
                                    .arg(rule.profile, rule.game));
        }
        table->setItem(row, 0, game);
        table->setItem(row, 1, profile);
    }
    fitGameColumn();
    if (selectedRow >= 0 && selectedRow < rules.size())
        table->selectRow(selectedRow);
    ui->removegamepushButton->setEnabled(!table->selectedItems().isEmpty());

    const bool anyRules = !rules.isEmpty();
    ui->autoswitchcheckBox->setEnabled(anyRules);
    // With no rules the box is disabled and shown unchecked even if the file's autoSwitch is true,
    // as switchesAutomatically() reports.
    ui->autoswitchcheckBox->setChecked(anyRules && rulesFile.current().autoSwitch);
}

void gameprofilesgroupbox::showStatus()
{
    const GameRules &rules = rulesFile.current();
    const QString text =
        gameWatchStatusText(watcher.status(), rules.autoSwitch, !rules.rules.isEmpty());
    // watchStatusChanged is emitted only when the text really changes, not on every poll.
    if (text == ui->gamestatuslabel->text())
        return;
    ui->gamestatuslabel->setText(text);
    emit watchStatusChanged();
}

void gameprofilesgroupbox::on_addgamepushButton_clicked()
{
    addgamedialog dialog(processList().programNames(), selector.profileNames(),
                         selector.activeProfile(), this);
    // A cancelled dialog leaves the rules file untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString game = dialog.game();
    const QString profile = dialog.profile();
    editRules([&](GameRules &rules) { addGameRule(rules.rules, game, profile); });
    pollGames(); // a game already running switches now, not in 2 s
}

void gameprofilesgroupbox::on_removegamepushButton_clicked()
{
    const int row = ui->gamerulestableWidget->currentRow();
    // currentRow is -1 when no row is current, and the table can lag behind the file, so the row
    // is checked against the file's rules.
    if (row < 0 || row >= rulesFile.current().rules.size())
        return;
    // The game name is read before the edit, and the rule is removed by that name.
    const QString game = rulesFile.current().rules[row].game;
    editRules([&](GameRules &rules) { removeGameRule(rules.rules, game); });
    pollGames();
}

void gameprofilesgroupbox::on_autoswitchcheckBox_clicked(bool checked)
{
    setSwitchAutomatically(checked);
}

bool gameprofilesgroupbox::switchesAutomatically() const
{
    // Without rules this is false even when the file's autoSwitch is true.
    return hasRules() && rulesFile.current().autoSwitch;
}

bool gameprofilesgroupbox::hasRules() const
{
    return !rulesFile.current().rules.isEmpty();
}

void gameprofilesgroupbox::setSwitchAutomatically(bool on)
{
    // The change is saved through editRules, then polled at once so it takes effect without
    // waiting for the timer.
    editRules([&](GameRules &rules) { rules.autoSwitch = on; });
    pollGames();
}

void gameprofilesgroupbox::on_gamerulestableWidget_itemSelectionChanged()
{
    ui->removegamepushButton->setEnabled(!ui->gamerulestableWidget->selectedItems().isEmpty());
}

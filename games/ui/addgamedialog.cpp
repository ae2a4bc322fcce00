/*
 * Builds the dialog for adding a game rule. The program names passed in are filtered and ordered
 * by programChoices into a list, the profile names fill a combo box, and the line edit holds the
 * chosen game name. Typing filters the list, a click copies an item into the line edit, and a
 * double click also accepts if OK is enabled. updateOkButton keeps OK enabled only while the
 * trimmed name gives a non-empty gameKey and a profile is selected; game() and profile() read the
 * result after exec.
 */
#include "addgamedialog.h"

#include "gamerules.h"
#include "ui_addgamedialog.h"

#include <QPushButton>
#include <QSet>

QStringList programChoices(const QStringList &processNames)
{
    QStringList choices;
    QSet<QString> seen;
    for (const QString &name : processNames) {
        const QString trimmed = name.trimmed();
        // A program's file name has no slash; kernel threads ("kworker/0:1") do.
        if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')))
            continue;
        // Duplicates are found by the lower-case name, but the first spelling seen is kept:
        // "Game.exe" followed by "game.EXE" gives only "Game.exe".
        if (!seen.contains(trimmed.toLower())) {
            seen.insert(trimmed.toLower());
            choices << trimmed;
        }
    }
    // Games under Wine or Proton run as Windows programs: those come first.
    const auto windowsProgram = [](const QString &name) {
        return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    };
    // Names ending in .exe sort before all others, and each group sorts case-insensitively, so
    // "zeta.exe" comes before "alpha".
    std::sort(choices.begin(), choices.end(), [&](const QString &a, const QString &b) {
        if (windowsProgram(a) != windowsProgram(b))
            return windowsProgram(a);
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return choices;
}

addgamedialog::addgamedialog(const QStringList &programs, const QStringList &profiles,
                             int activeProfile, QWidget *parent)
    : QDialog(parent), ui(new Ui::addgamedialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->runningprogramslistWidget->addItems(programChoices(programs));
    ui->gameprofilecomboBox->addItems(profiles);
    // An activeProfile past the end falls back to row 0. With no profiles the box stays empty, its
    // current index is -1, and OK stays disabled.
    ui->gameprofilecomboBox->setCurrentIndex(activeProfile < profiles.size() ? activeProfile : 0);
    // Rules name profiles of the device: without it there is nothing to choose from.
    ui->gameprofilecomboBox->setEnabled(!profiles.isEmpty());
    ui->noprofileslabel->setVisible(profiles.isEmpty());
    updateOkButton();
}

addgamedialog::~addgamedialog()
{
    delete ui;
}

QString addgamedialog::game() const
{
    return ui->gamenamelineEdit->text().trimmed();
}

QString addgamedialog::profile() const
{
    return ui->gameprofilecomboBox->currentText();
}

void addgamedialog::on_gamenamelineEdit_textChanged(const QString &text)
{
    QListWidget *list = ui->runningprogramslistWidget;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        // An empty filter is contained in every name, so clearing the line edit shows the whole
        // list again.
        item->setHidden(!item->text().contains(text.trimmed(), Qt::CaseInsensitive));
    }
    updateOkButton();
}

void addgamedialog::on_runningprogramslistWidget_itemClicked(QListWidgetItem *item)
{
    // setText emits textChanged when the text differs, so the list filter and the OK button follow
    // the clicked name.
    ui->gamenamelineEdit->setText(item->text());
}

void addgamedialog::on_runningprogramslistWidget_itemDoubleClicked(QListWidgetItem *item)
{
    ui->gamenamelineEdit->setText(item->text());
    // This check runs after setText has updated OK for the new name; if OK is still disabled, the
    // double click only fills in the name.
    if (ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled())
        accept();
}

void addgamedialog::updateOkButton()
{
    ui->buttonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(!gameKey(game()).isEmpty() && ui->gameprofilecomboBox->currentIndex() >= 0);
}

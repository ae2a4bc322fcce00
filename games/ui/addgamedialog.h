#pragma once

#include <QDialog>

class QListWidgetItem;

namespace Ui {
class addgamedialog;
}

// "Add game...": the user picks a running program or types its name, and
// the profile it switches to.
class addgamedialog : public QDialog
{
    Q_OBJECT

public:
    // `programs`: the user's running programs' names; `profiles`: the device's
    // profile names, `activeProfile` chosen first.
    addgamedialog(const QStringList &programs, const QStringList &profiles, int activeProfile,
                  QWidget *parent = nullptr);
    ~addgamedialog() override;

    QString game() const;
    QString profile() const;

private slots:
    void on_gamenamelineEdit_textChanged(const QString &text);
    void on_runningprogramslistWidget_itemClicked(QListWidgetItem *item);
    void on_runningprogramslistWidget_itemDoubleClicked(QListWidgetItem *item);

private:
    void updateOkButton();

    Ui::addgamedialog *ui;
};

// The names worth offering: programs only, each once whatever its case,
// Windows programs (.exe) first, each group sorted.
QStringList programChoices(const QStringList &processNames);

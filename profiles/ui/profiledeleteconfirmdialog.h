#pragma once

#include <QDialog>

namespace Ui {
class profiledeleteconfirmdialog;
}

// Asks before the active profile is deleted; Yes accepts.
class profiledeleteconfirmdialog : public QDialog
{
    Q_OBJECT

public:
    explicit profiledeleteconfirmdialog(QWidget *parent = nullptr);
    ~profiledeleteconfirmdialog() override;

    // The profile the question is about, shown under it.
    void setProfile(int number, const QString &name);

private:
    Ui::profiledeleteconfirmdialog *ui;
};

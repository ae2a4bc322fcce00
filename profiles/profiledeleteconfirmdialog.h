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

private:
    Ui::profiledeleteconfirmdialog *ui;
};

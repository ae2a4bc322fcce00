#pragma once

#include <QDialog>

namespace Ui {
class kelvaconfigconfirmationdialog;
}

// Confirms handing the drive's USB link to the drive's own PC tool, with
// what that means for games and for the settings shown here.
class kelvaconfigconfirmationdialog : public QDialog
{
    Q_OBJECT

public:
    explicit kelvaconfigconfirmationdialog(QWidget *parent = nullptr);
    ~kelvaconfigconfirmationdialog() override;

private:
    Ui::kelvaconfigconfirmationdialog *ui;
};

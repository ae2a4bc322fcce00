#pragma once

#include <QDialog>

namespace Ui {
class steeringangle_changewarning_dialog;
}

// Shown while the steering range cannot change because the wheel is off
// centre; the wheel display closes it once the wheel is back.
class steeringangle_changewarning_dialog : public QDialog
{
    Q_OBJECT

public:
    explicit steeringangle_changewarning_dialog(QWidget *parent = nullptr);
    ~steeringangle_changewarning_dialog() override;

private:
    Ui::steeringangle_changewarning_dialog *ui;
};

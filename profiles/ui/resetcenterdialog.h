#pragma once

#include <QDialog>

class DeviceLink;

namespace Ui {
class resetcenterdialog;
}

// Makes the wheel's present position its centre until the wheel base is
// next powered up.
class resetcenterdialog : public QDialog
{
    Q_OBJECT

public:
    explicit resetcenterdialog(DeviceLink &link, QWidget *parent = nullptr);
    ~resetcenterdialog() override;

private slots:
    void on_justnowpushButton_clicked();
    void on_cancelpushButton_3_clicked();

private:
    Ui::resetcenterdialog *ui;
    DeviceLink &link;
};

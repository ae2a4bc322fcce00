#pragma once

#include "wirerecords.h"

#include <QDialog>
#include <QListWidgetItem>

class DeviceLink;
class DeviceSession;
struct DeviceData;

namespace Ui {
class profileReorderDialog;
}

// One profile in the reorder list: the list's own record (not a copy) and
// whether it is the default and the active one, so those marks move with it.
class profileListItem : public QListWidgetItem
{
public:
    profileListItem(ProfileRecord &record, bool isDefault, bool isActive);

    ProfileRecord &record() const { return profile; }
    bool isDefault() const { return defaultMark; }
    bool isActive() const { return activeMark; }

    // A drag may copy the item; the copy must stay a profileListItem.
    QListWidgetItem *clone() const override;

private:
    ProfileRecord &profile;
    bool defaultMark;
    bool activeMark;
};

// The user profiles (from 1 on) in a list the user reorders by drag and
// drop. OK sends the new order to the device before the dialog closes.
class profileReorderDialog : public QDialog
{
    Q_OBJECT

public:
    explicit profileReorderDialog(DeviceSession &session, QWidget *parent = nullptr);
    ~profileReorderDialog() override;

private slots:
    void on_buttonBox_accepted();

private:
    Ui::profileReorderDialog *ui;
    DeviceLink &link;
    DeviceData &data;
};

#pragma once

#include "devicelink.h"
#include "statustexts.h"

#include <QGroupBox>

class DeviceSession;

namespace Ui {
class StatusPanel;
}

// "Quorvane status" above the tabs: the operating mode (or why there is no
// wheel base, with "Allow access..." when it lacks permission), the E-stop
// and drive faults, the active profile, the versions, the effects in use
// and the bus counter. It shows what the window's status pass hands it.
class StatusPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit StatusPanel(DeviceSession &session, QWidget *parent = nullptr);
    ~StatusPanel() override;

    // The texts wrap within the window, which holds room in `content` for
    // the longest of them from the start.
    void holdRoomIn(QWidget *content);

    void showVersions(); // and no "Allow access..."
    void hideAccessButton();
    void showDisconnected(OpenFailure why);
    void showModeLine(const StatusText &line);
    // A mode without a text of its own keeps the line; green unless it has a colour.
    void showMode(const ModeText &mode);
    void showEstopLine(const StatusText &line);
    void showEffectsAndBus();
    void showActiveProfileName(const QString &name);
    // What the wheel base last said is greyed while it is away.
    void setFactsKnown(bool known);

signals:
    // The udev rule was installed: try the wheel base again now.
    void accessAllowed();

private slots:
    void on_allowaccesspushButton_clicked(); // accessfix.cpp

private:
    DeviceSession &session;
    Ui::StatusPanel *ui;
};

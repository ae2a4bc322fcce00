#pragma once

#include "deviceprofileselector.h"
#include "gamerules.h"
#include "gamewatcher.h"

#include <QGroupBox>
#include <functional>

class QTimer;

namespace Ui {
class gameprofilesgroupbox;
}

// The "Game profiles" group of the Profiles tab: the rules, their editing,
// "Switch profiles automatically" and the watcher that does the switching.
// It reads the device's state as the window's status loop keeps it.
class gameprofilesgroupbox : public QGroupBox
{
    Q_OBJECT

public:
    explicit gameprofilesgroupbox(QWidget *parent = nullptr);
    ~gameprofilesgroupbox() override;

    // The device, the function the profile choice box goes through, and when
    // the window wants no switch (a dialog or a long sequence has the device).
    // The watcher starts polling once they are given.
    void setSelectProfile(const DeviceLink &link, const DeviceData &data,
                          std::function<void(int index)> select, std::function<bool()> holdOff);

    const GameWatcher &gameWatcher() const { return watcher; }
    // "Switch profiles automatically" as the check box shows it: on, and
    // some rule to switch by.
    bool switchesAutomatically() const;
    bool hasRules() const;
    // What the check box does, for a place outside the window (the tray).
    void setSwitchAutomatically(bool on);

signals:
    // The line saying which rule is in force changed.
    void watchStatusChanged();

public slots:
    // One look at the processes (gameWatchTimer, every kGamePollIntervalMs).
    void pollGames();

private slots:
    void on_addgamepushButton_clicked();
    void on_removegamepushButton_clicked();
    void on_autoswitchcheckBox_clicked(bool checked);
    void on_gamerulestableWidget_itemSelectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitGameColumn();
    void reloadRules();
    void editRules(const std::function<void(GameRules &)> &change);
    void showRules();
    void showStatus();

    Ui::gameprofilesgroupbox *ui;
    GameRulesFile rulesFile;
    std::function<void(int)> selectProfile;
    DeviceProfileSelector selector;
    GameWatcher watcher;
    QTimer *gameWatchTimer;
    QStringList shownProfileNames; // what the table's marks were made from
};

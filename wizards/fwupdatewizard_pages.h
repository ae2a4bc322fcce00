#pragma once

#include <QWizardPage>

class DeviceLink;
class QTimer;
class fwupdatewizard;
struct DeviceData;

namespace Ui {
class fwupdatewizard_intropage;
class fwupdatewizard_waitforupdatemode;
class fwupdatewizard_updateconfirm;
class fwupdatewizard_successpage;
} // namespace Ui

// The firmware update wizard's pages, in the order the user meets them.

// What the update does, in the normal or the compulsory wording, and where
// the backup goes. Next checks the image and takes the backup, profile by
// profile on screen, before anything is sent that leaves operating mode; a
// failure of either stops the update.
class fwupdatewizard_intropage : public QWizardPage
{
    Q_OBJECT

public:
    fwupdatewizard_intropage(DeviceLink &link, DeviceData &data, QWidget *parent = nullptr);
    ~fwupdatewizard_intropage() override;

    void initializePage() override;
    bool validatePage() override;

    // Where the backup goes; empty when no device in operating mode was there to back up.
    const QString &backupFolder() const { return folder; }

private:
    fwupdatewizard *updateWizard() const;
    bool takeBackup();
    void showBackupProgress(bool show);
    void refuse(const QString &text);
    Ui::fwupdatewizard_intropage *ui;
    DeviceLink &link;
    DeviceData &data;
    QString folder;
    bool backupTaken = false;
};

// Tells the device to start its boot loader and looks for it every 5 s;
// Next is enabled once it is found. The search begins once the page is shown.
class fwupdatewizard_waitforupdatemode : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_waitforupdatemode(DeviceLink &link, QWidget *parent = nullptr);
    ~fwupdatewizard_waitforupdatemode() override;

    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override { return found; }

    bool found = false;    // the boot loader is open
    bool timedOut = false; // 30 s have passed without it
    QTimer *pollTimer;
    QTimer *initTimer;

public slots:
    void startSearch();
    void statusUpdate();
    void initTimeout();

private:
    Ui::fwupdatewizard_waitforupdatemode *ui;
    DeviceLink &link;
};

// Next runs the upload; the page is left only when it succeeded.
class fwupdatewizard_updateconfirm : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_updateconfirm(DeviceLink &link, QWidget *parent = nullptr);
    ~fwupdatewizard_updateconfirm() override;

    void initializePage() override;
    bool validatePage() override;
    bool isComplete() const override { return complete; }

private:
    void setComplete(bool isComplete);
    Ui::fwupdatewizard_updateconfirm *ui;
    DeviceLink &link;
    bool complete = true;
};

// Starts the new firmware and lets go of the device.
class fwupdatewizard_successpage : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_successpage(DeviceLink &link, QWidget *parent = nullptr);
    ~fwupdatewizard_successpage() override;

    void initializePage() override;

private:
    Ui::fwupdatewizard_successpage *ui;
    DeviceLink &link;
};

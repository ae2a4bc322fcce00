#pragma once

#include <QWizardPage>

class QTimer;
class fwupdatewizard;

namespace Ui {
class fwupdatewizard_intropage;
class fwupdatewizard_waitforupdatemode;
class fwupdatewizard_updateconfirm;
class fwupdatewizard_successpage;
} // namespace Ui

// The firmware update wizard's pages, in the order the user meets them.

// What the update does, in the normal or the compulsory wording. Next checks
// the image before anything is sent to the device.
class fwupdatewizard_intropage : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_intropage(QWidget *parent = nullptr);
    ~fwupdatewizard_intropage() override;

    void initializePage() override;
    bool validatePage() override;

private:
    fwupdatewizard *updateWizard() const;
    Ui::fwupdatewizard_intropage *ui;
};

// Tells the device to start its boot loader and looks for it every 5 s;
// Next is enabled once it is found.
class fwupdatewizard_waitforupdatemode : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_waitforupdatemode(QWidget *parent = nullptr);
    ~fwupdatewizard_waitforupdatemode() override;

    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override { return found; }

    bool found = false;    // the boot loader is open
    bool timedOut = false; // 30 s have passed without it
    QTimer *pollTimer;
    QTimer *initTimer;

public slots:
    void statusUpdate();
    void initTimeout();

private:
    Ui::fwupdatewizard_waitforupdatemode *ui;
};

// Next runs the upload; the page is left only when it succeeded.
class fwupdatewizard_updateconfirm : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_updateconfirm(QWidget *parent = nullptr);
    ~fwupdatewizard_updateconfirm() override;

    void initializePage() override;
    bool validatePage() override;
    bool isComplete() const override { return complete; }

private:
    void setComplete(bool isComplete);
    Ui::fwupdatewizard_updateconfirm *ui;
    bool complete = true;
};

// Starts the new firmware and lets go of the device.
class fwupdatewizard_successpage : public QWizardPage
{
    Q_OBJECT

public:
    explicit fwupdatewizard_successpage(QWidget *parent = nullptr);
    ~fwupdatewizard_successpage() override;

    void initializePage() override;

private:
    Ui::fwupdatewizard_successpage *ui;
};

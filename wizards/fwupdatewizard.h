#pragma once

#include "versionnumber.h"

#include <QByteArray>
#include <QWizard>

class DeviceSession;

namespace Ui {
class fwupdatewizard;
}

// Puts the controller into firmware-update mode, waits for its boot loader,
// uploads the firmware image and starts it. The tool closes afterwards.
class fwupdatewizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId
    {
        IntroPageId = 0,
        WaitPageId = 1,
        ConfirmPageId = 2,
        SuccessPageId = 5,
    };
    enum class Variant
    {
        Normal,
        TooOld, // the device's firmware is older than the tool needs: the update is compulsory
    };

    fwupdatewizard(Variant variant, const QString &imagePath, DeviceSession &session,
                   QWidget *parent = nullptr);
    ~fwupdatewizard() override;

    Variant variant() const { return wizardVariant; }
    QString imagePath() const { return firmwareImagePath; }
    // The image as checked before the device left operating mode; what is flashed.
    const QByteArray &image() const { return checkedImage; }
    void setImage(const QByteArray &image) { checkedImage = image; }

    // The compulsory variant names the version the device runs and the one
    // that ships with the tool.
    void setTooOldVersions(const FirmwareVersion &installed, const FirmwareVersion &shipped);
    const FirmwareVersion &installedFirmware() const { return installedVersion; }
    const FirmwareVersion &shippedFirmware() const { return shippedVersion; }

    // While the device is being changed, Next and Cancel are disabled and
    // closing is refused: the running sequence would otherwise lose its pages.
    void setBusy(bool busy);
    bool isBusy() const { return busyDepth > 0; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void holdButtons();
    Ui::fwupdatewizard *ui;
    Variant wizardVariant;
    QString firmwareImagePath;
    QByteArray checkedImage;
    FirmwareVersion installedVersion;
    FirmwareVersion shippedVersion;
    int busyDepth = 0;
};

// Marks the wizard busy for the lifetime of the object.
class WizardBusy
{
public:
    explicit WizardBusy(fwupdatewizard *busyWizard) : wizard(busyWizard)
    {
        busyWizard->setBusy(true);
    }
    ~WizardBusy() { wizard->setBusy(false); }
    WizardBusy(const WizardBusy &) = delete;
    WizardBusy &operator=(const WizardBusy &) = delete;

private:
    fwupdatewizard *wizard;
};

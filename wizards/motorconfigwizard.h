#pragma once

#include <QString>
#include <QWizard>

class DeviceLink;
class DeviceSession;

namespace Ui {
class motorconfigwizard;
}

// What the pages decide and later pages act on.
struct MotorWizardState
{
    bool useDrcFile = false; // send a drive configuration file instead of keeping the drive's
    QString drcFileName;     // as shown in the list
    QString drcFilePath;
    bool manualIndexing = false; // centre from the encoder's index point
    double torqueConstant = 0.0; // 0: not known
    bool finished = false;       // the conclusion page was reached
    bool closing = false;        // cancelled or closed: pages send nothing more
    bool abortUndelivered = false; // closed while the wheel base was away: it was not told
    bool hardwareBlockTaken = false; // the device's own hardware block is at hand to send back
};

// Guides the user through choosing motor and encoder, initialising the
// motor, finding the centre and saving it all in the device. Once past the
// reset note the device is in configuration mode until the wizard completes.
class motorconfigwizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId
    {
        IntroPage = 0,
        MotorSelectPage = 1,
        IndexingSelectPage = 2,
        ResetNotePage = 3,
        SetCenterPreInitPage = 4,
        InitResultPage = 5,
        WaitIndexPointPage = 6,
        SetCenterAfterInitPage = 7,
        ConclusionPage = 9,
    };

    explicit motorconfigwizard(DeviceSession &session, QWidget *parent = nullptr);
    ~motorconfigwizard() override;

    MotorWizardState state;

    // Cancel and close tell the device the wizard is gone. Asked while a page
    // runs a device sequence, it closes when the sequence ends.
    void reject() override;

    // Held while a page runs a device sequence that lets the window paint:
    // the wizard must not close and be deleted under it.
    class BusyScope
    {
    public:
        explicit BusyScope(QWizard *wizard);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        motorconfigwizard *wizard;
    };

private:
    Ui::motorconfigwizard *ui;
    DeviceLink &link;
    bool busy = false;
    bool closeRequested = false; // while busy
};

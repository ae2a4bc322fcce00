/*
 * Declares the motor wizard's page classes. Pages that act on the device keep references to the
 * link, device data and MotorWizardState the wizard passes in, so every page reads and writes one
 * shared state and the wizard must outlive them. Each page's nextId fixes the route, and the two
 * polling pages keep Next disabled through isComplete until a timer they own sees the device
 * report success.
 */
#pragma once

#include <QWizardPage>

class DeviceLink;
class QLabel;
class QTimer;
struct DeviceData;
struct MotorWizardState;

namespace Ui {
class motorconfigwizard_intropage;
class motorconfigwizard_motorselect;
class motorconfigwizard_indexingselect;
class motorconfigwizard_resetnote;
class motorconfigwizard_setcenter_preinit;
class motorconfigwizard_initresultquestion;
class motorconfigwizard_waitindexpoint;
class motorconfigwizard_setcenter_afterinit;
class motorconfigwizard_conclusion;
} // namespace Ui

// The motor wizard's pages, in the order a set-up meets them.

class motorconfigwizard_intropage : public QWizardPage
{
    Q_OBJECT

public:
    explicit motorconfigwizard_intropage(QWidget *parent = nullptr);
    ~motorconfigwizard_intropage() override;
    int nextId() const override;

private:
    Ui::motorconfigwizard_intropage *ui;
};

// The drive's own configuration or a drive configuration file, and the
// motor's torque constant.
class motorconfigwizard_motorselect : public QWizardPage
{
    Q_OBJECT

public:
    motorconfigwizard_motorselect(DeviceLink &link, DeviceData &data, MotorWizardState &state,
                                  QWidget *parent = nullptr);
    ~motorconfigwizard_motorselect() override;
    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

private slots:
    // Connected by name when setupUi runs, through Qt's on_object_signal naming, so the combo box
    // and slot names must match.
    void on_drcfilecomboBox_activated(int index);

private:
    Ui::motorconfigwizard_motorselect *ui;
    DeviceLink &link;
    DeviceData &data;
    // Shared with the other pages; nextId and validatePage write the user's choices here.
    MotorWizardState &state;
};

class motorconfigwizard_indexingselect : public QWizardPage
{
    Q_OBJECT

public:
    explicit motorconfigwizard_indexingselect(MotorWizardState &state, QWidget *parent = nullptr);
    ~motorconfigwizard_indexingselect() override;
    int nextId() const override;

private:
    Ui::motorconfigwizard_indexingselect *ui;
    MotorWizardState &state;
};

class motorconfigwizard_resetnote : public QWizardPage
{
    Q_OBJECT

public:
    explicit motorconfigwizard_resetnote(QWidget *parent = nullptr);
    ~motorconfigwizard_resetnote() override;
    int nextId() const override;

private:
    Ui::motorconfigwizard_resetnote *ui;
};

// Puts the device into configuration mode; Next sends the configuration the
// motor is initialised with.
class motorconfigwizard_setcenter_preinit : public QWizardPage
{
    Q_OBJECT

public:
    motorconfigwizard_setcenter_preinit(DeviceLink &link, DeviceData &data, MotorWizardState &state,
                                        QWidget *parent = nullptr);
    ~motorconfigwizard_setcenter_preinit() override;
    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

private:
    // Reads the file at state.drcFilePath and uploads it with progress shown; returns false on a
    // read or send failure, with the reason shown.
    bool sendDriveConfigFile();
    // Shows the text in red on the status label.
    void showProblem(const QString &text);

    Ui::motorconfigwizard_setcenter_preinit *ui;
    DeviceLink &link;
    DeviceData &data;
    MotorWizardState &state;
};

// Watches the device initialise the motor.
class motorconfigwizard_initresultquestion : public QWizardPage
{
    Q_OBJECT

public:
    motorconfigwizard_initresultquestion(DeviceLink &link, DeviceData &data,
                                         MotorWizardState &state, QWidget *parent = nullptr);
    ~motorconfigwizard_initresultquestion() override;
    void initializePage() override;
    void cleanupPage() override;
    // Returns complete, so Next waits for the motor to report initialised.
    bool isComplete() const override;
    int nextId() const override;

    // Polled every 5 s; counted from the page's entry on the link's clock, after 35000 ms the page
    // shows the failure text but goes on polling.
    static constexpr int kPollMs = 5000;
    static constexpr int kTimeoutMs = 35000;

public slots:
    // One look at the device; pollTimer calls it.
    void pollStatus();

private:
    Ui::motorconfigwizard_initresultquestion *ui;
    DeviceLink &link;
    DeviceData &data;
    MotorWizardState &state;
    // Child of the page, so deleted with it; started by initializePage, stopped on success and by
    // cleanupPage.
    QTimer *pollTimer;
    qint64 startedAtMs = 0; // on the device link's clock
    // Set by pollStatus on success and reset on each entry; isComplete returns it, gating Next.
    bool complete = false;
};

// Waits for the wheel to be turned past the encoder's index point.
class motorconfigwizard_waitindexpoint : public QWizardPage
{
    Q_OBJECT

public:
    explicit motorconfigwizard_waitindexpoint(DeviceLink &link, QWidget *parent = nullptr);
    ~motorconfigwizard_waitindexpoint() override;
    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override;
    int nextId() const override;

    // The index point is looked for once a second.
    static constexpr int kPollMs = 1000;

public slots:
    void pollStatus();

private:
    Ui::motorconfigwizard_waitindexpoint *ui;
    DeviceLink &link;
    QTimer *pollTimer;
    // Set when the device reports the index point; read by isComplete.
    bool found = false;
};

// Takes the wheel's position as its centre and saves the set-up.
class motorconfigwizard_setcenter_afterinit : public QWizardPage
{
    Q_OBJECT

public:
    motorconfigwizard_setcenter_afterinit(DeviceLink &link, DeviceData &data,
                                          MotorWizardState &state, QWidget *parent = nullptr);
    ~motorconfigwizard_setcenter_afterinit() override;
    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

private:
    Ui::motorconfigwizard_setcenter_afterinit *ui;
    DeviceLink &link;
    DeviceData &data;
    MotorWizardState &state;
};

class motorconfigwizard_conclusion : public QWizardPage
{
    Q_OBJECT

public:
    explicit motorconfigwizard_conclusion(MotorWizardState &state, QWidget *parent = nullptr);
    ~motorconfigwizard_conclusion() override;
    void initializePage() override;
    int nextId() const override;

private:
    Ui::motorconfigwizard_conclusion *ui;
    MotorWizardState &state;
};

#pragma once

#include "rangelearning.h"
#include "wirerecords.h"

#include <QDialog>
#include <array>
#include <functional>

class DeviceLink;
class DeviceSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
struct DeviceData;

namespace Ui {
class AnalogConfigDialog;
}

// Routing and calibration of the seven analog axes. While it is open the
// device reports raw converter values, which the dialog shows beside the
// value games will see once calibrated mode is back. Routing and resets go
// to the device at once; minimum, maximum and invert only with OK. Cancel,
// Escape and the title bar's close all put back what was in force before.
class AnalogConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AnalogConfigDialog(DeviceSession &session, QWidget *parent = nullptr);
    ~AnalogConfigDialog() override;

    // Asks which file to export to (true) or import from (false), starting at
    // settingsFilePath; an empty name when the user changes their mind. Tests
    // put their own here to skip the file dialog.
    std::function<QString(bool exporting)> chooseSettingsFile;

    // The file offered next: the one used last in this session, else
    // analogsettings.ini in the documents folder.
    QString settingsFilePath;

public slots:
    void reject() override;
    void updateUI();
    void exportimportnotification();

private slots:
    void on_buttonBox_rejected();
    void on_buttonBox_accepted();
    void on_savetofilepushButton_clicked();
    void on_loadfromfilepushButton_clicked();

private:
    struct AxisRow
    {
        QComboBox *input;
        QLabel *raw;
        QLabel *calibrated;
        QProgressBar *position;
        QSpinBox *min;
        QSpinBox *max;
        QCheckBox *invert;
        QCheckBox *learn;
        QPushButton *reset;
    };

    void connectRow(int axis);
    void setPin(int axis, int index);
    void resetAxis(int axis);
    void setLearning(int axis, bool on);
    void stopLearning();
    // Puts back the settings in force at the start and leaves raw mode; once.
    void revert();
    void markSettingsUnchanged();
    void showResult(const QString &text);
    QString askForFile(bool exporting);

    Ui::AnalogConfigDialog *ui;
    DeviceLink &link;
    DeviceData &data;
    std::array<AxisRow, kAnalogAxisCount> rows;
    std::array<RangeLearner, kAnalogAxisCount> learners;
    AnalogSettings savedSettings; // what Cancel goes back to
    QTimer *updateTimer;
    QTimer *notificationTimer;
    bool finished = false; // OK or Cancel has sent its commands
    // Closing tells the device its settings are saved (code 27) only when they
    // were before the dialog opened and nobody saved meanwhile: otherwise it
    // would hide edits that a power-off would lose.
    bool unsavedAtOpen = false;
    unsigned savesAtOpen = 0;
    // The joystick report the window holds at open still carries calibrated
    // values: raw ones come with the next report.
    unsigned wheelInputAtOpen = 0;
};

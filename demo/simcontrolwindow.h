#pragma once

#include "wirerecords.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class MotorSetupGroup;
class SimFirmwarePanel;
class VirtualWheelBase;

// Demo mode's stand-in for the hardware: a person turns the wheel, moves the
// pedals, presses buttons and E-stop, raises drive faults, plays a game's
// effects and pulls the cable, all on the virtual wheel base. It follows what
// the tool changes there too. The wheel base must outlive the window.
class SimControlWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SimControlWindow(VirtualWheelBase &wheelBase, QWidget *parent = nullptr);
    ~SimControlWindow() override;

    static constexpr int kButtonCount = 16;
    static constexpr int kFaultBitCount = 15; // 0x2 .. 0x8000
    static constexpr int kEffectTypeCount = 13;

public slots:
    // Brings the controls in line with the model. It runs once the model
    // says it changed, while the wheel moves by itself, and when a checked
    // effect's "recently changed" mark is due to expire.
    void refresh();

signals:
    // "Pretend a game runs": the names to add to the process list (none: stopped).
    void pretendGamesChanged(const QStringList &names);
    // A person pressed or released the E-stop, raised or cleared a drive
    // fault or chose an operating mode: what the device keeps while powered.
    void driveStateChanged();

private:
    QWidget *createWheelGroup();
    QWidget *createAnalogGroup();
    QWidget *createButtonsGroup();
    QWidget *createDriveGroup();
    QWidget *createEffectsGroup();
    QWidget *createUsbGroup();
    QWidget *createGameGroup();

    // Moves the wheel by itself as `motion` says; nullptr: stops where it is.
    void setAutomaticMotion(uint16_t (*motion)(qint64 ms));
    void moveAnalogInput(int axis, int value);
    void setEffect(int bit, bool inMemory);

    // One refresh for whatever changed since the events now waiting.
    void refreshSoon();
    void refreshWheel();
    void refreshAnalog();
    void refreshButtons();
    void refreshDrive();
    void refreshEffects();

    VirtualWheelBase &wheelBase;

    QSlider *wheelSlider = nullptr;
    QPushButton *centreButton = nullptr;
    QCheckBox *swingCheckBox = nullptr;
    QCheckBox *sweepCheckBox = nullptr;
    uint16_t swingPosition = 0; // where the moving wheel last reported itself

    std::array<QSlider *, kAnalogAxisCount> axisSliders = {};
    std::array<QLabel *, kAnalogAxisCount> routeLabels = {};
    std::array<QToolButton *, kButtonCount> buttons = {};

    QPushButton *estopButton = nullptr;
    std::array<QCheckBox *, kFaultBitCount> faultBoxes = {};
    QComboBox *modeComboBox = nullptr;

    std::array<QCheckBox *, kEffectTypeCount> effectBoxes = {};
    // When a person checked each effect, for the game's "recently changed" mark; -1: none.
    std::array<qint64, kEffectTypeCount> effectCheckedAtMs;

    QPushButton *plugButton = nullptr;
    QCheckBox *accessDeniedCheckBox = nullptr;
    QCheckBox *silentCheckBox = nullptr;
    QCheckBox *usbTroubleCheckBox = nullptr;
    QLineEdit *pretendGameEdit = nullptr;
    QPushButton *pretendGameButton = nullptr;
    QLabel *stateLabel = nullptr;
    SimFirmwarePanel *firmwarePanel = nullptr;
    MotorSetupGroup *motorSetupGroup = nullptr;

    QStringList pinLabels;         // the analog pins by number, as the route labels show them
    QTimer *changeTimer = nullptr; // the refresh after the model changed
    QTimer *motionTimer = nullptr; // runs while the wheel moves by itself
    QTimer *expiryTimer = nullptr; // until the next effect's "recently changed" mark expires
};

#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QTimer;
class VirtualWheelBase;

// The demo's motor set-up controls: a wheel base that still needs its motor
// set up, an initialisation that never completes, and what the firmware's
// set-up is doing. The wheel base must outlive the group.
class MotorSetupGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit MotorSetupGroup(VirtualWheelBase &wheelBase, QWidget *parent = nullptr);

public slots:
    // Follows the model; the control window calls it when the model changed,
    // and it ticks by itself while the motor initialises, to count the seconds.
    void refresh();

private:
    VirtualWheelBase &wheelBase;
    QCheckBox *needsSetupCheckBox;
    QCheckBox *failInitialisationCheckBox;
    QLabel *motorStateLabel;
    QTimer *initialisingTimer;
};

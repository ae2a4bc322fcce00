/*
 * Shows and controls the virtual wheel base's motor set-up in the demo. The two checkboxes write
 * the needs-set-up flag and the failing initialisation straight into the model. refresh reads the
 * model back with the checkboxes' signals blocked and builds a label from the motor stage, the
 * drive configuration bytes received and the encoder index state. While the motor initialises, a
 * timer calls refresh every 250 ms so the elapsed seconds keep counting.
 */
#include "motorsetupgroup.h"

#include "virtualwheelbase.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kRefreshMs = 250;

QString stageText(const VirtualWheelBase &wheelBase)
{
    using Stage = VirtualWheelBase::Motor::Stage;
    const VirtualWheelBase::Motor &motor = wheelBase.motor;
    switch (motor.stage) {
    case Stage::Idle:
        return motor.setupPending ? QObject::tr("needs set-up") : QObject::tr("set up");
    case Stage::Configuring:
        return QObject::tr("configuration mode");
    case Stage::Initialising:
        if (motor.failInitialisation)
            return QObject::tr("initialising, failing");
        // Whole seconds on the wheel base's own clock since initialisation began, truncated: 2600
        // ms shows as 2 s.
        return QObject::tr("initialising, %1 s")
            .arg((wheelBase.timeBase().nowMs() - motor.initialisationStartedMs) / 1000);
    case Stage::Initialised:
        return QObject::tr("initialised, held for the wizard");
    case Stage::Released:
        return QObject::tr("initialised, waiting for the save");
    }
    // Reached only for a stage value outside the cases above; the label then shows an empty stage.
    return QString();
}

QString indexText(const VirtualWheelBase &wheelBase)
{
    // Once the firmware has found the index point, the motor's search state is not shown.
    if (wheelBase.firmware.indexPointFound)
        return QObject::tr("passed");
    if (!wheelBase.motor.indexSearching)
        return QObject::tr("not passed");
    // Towards the index from the side the wheel was on at initialisation.
    return wheelBase.motor.indexSide ? QObject::tr("not passed (turn the wheel left)")
                                     : QObject::tr("not passed (turn the wheel right)");
}
} // namespace

MotorSetupGroup::MotorSetupGroup(VirtualWheelBase &base, QWidget *parent)
    : QGroupBox(tr("Motor set-up"), parent), wheelBase(base),
      needsSetupCheckBox(new QCheckBox(tr("Needs motor set-up"))),
      failInitialisationCheckBox(new QCheckBox(tr("Fail initialisation"))),
      motorStateLabel(new QLabel)
{
    setObjectName(QStringLiteral("motorSetupGroup"));
    needsSetupCheckBox->setObjectName(QStringLiteral("needsSetupCheckBox"));
    needsSetupCheckBox->setToolTip(
        tr("Forgets the motor configuration, in flash too, as on a wheel base fresh from "
           "assembly. The tool opens the motor wizard when it starts with such a wheel base; "
           "the Hardware tab's button opens it any time."));
    connect(needsSetupCheckBox, &QCheckBox::toggled, this,
            [this](bool needed) { this->wheelBase.setNeedsMotorSetup(needed); });

    failInitialisationCheckBox->setObjectName(QStringLiteral("failInitialisationCheckBox"));
    failInitialisationCheckBox->setToolTip(
        tr("The motor never reports itself initialised while this is on."));
    connect(failInitialisationCheckBox, &QCheckBox::toggled, this,
            [this](bool fail) { this->wheelBase.motor.failInitialisation = fail; });

    motorStateLabel->setObjectName(QStringLiteral("motorStateLabel"));
    motorStateLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(needsSetupCheckBox);
    layout->addWidget(failInitialisationCheckBox);
    layout->addWidget(motorStateLabel);

    initialisingTimer = new QTimer(this);
    connect(initialisingTimer, &QTimer::timeout, this, &MotorSetupGroup::refresh);
    refresh();
}

void MotorSetupGroup::refresh()
{
    // Called before anything is read, so the checkboxes and the label show the model as
    // updateMotor leaves it.
    wheelBase.updateMotor();
    if (needsSetupCheckBox->isChecked() != wheelBase.needsMotorSetup()) {
        const QSignalBlocker blocker(needsSetupCheckBox);
        needsSetupCheckBox->setChecked(wheelBase.needsMotorSetup());
    }
    if (failInitialisationCheckBox->isChecked() != wheelBase.motor.failInitialisation) {
        const QSignalBlocker blocker(failInitialisationCheckBox);
        failInitialisationCheckBox->setChecked(wheelBase.motor.failInitialisation);
    }
    const QString text = tr("Motor: %1\nDrive configuration bytes received: %2\nEncoder index: %3")
                             .arg(stageText(wheelBase))
                             .arg(wheelBase.firmware.drcBytesReceived)
                             .arg(indexText(wheelBase));
    // Compared first, so a tick that finds nothing new leaves the label as it is.
    if (motorStateLabel->text() != text)
        motorStateLabel->setText(text);
    const bool initialising = wheelBase.motor.stage == VirtualWheelBase::Motor::Stage::Initialising;
    // isActive is checked because start on a running timer restarts its interval. The timer stops
    // as soon as the stage leaves Initialising, and a later refresh from outside starts it again.
    if (initialising && !initialisingTimer->isActive())
        initialisingTimer->start(kRefreshMs);
    else if (!initialising)
        initialisingTimer->stop();
}

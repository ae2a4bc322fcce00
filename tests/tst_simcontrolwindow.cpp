/*
 * Drives the simulator's hardware control window the way a person would, by setting sliders,
 * clicking buttons and check boxes, and then reads the simulated wheel base's inputs, firmware
 * state and link replies to see that each widget reached the model. Each test builds a fresh
 * SimulatedDevice and a SimControlWindow on its wheelBase, and many advance the simulated clock
 * instead of waiting, so timed behaviour is checked in exact steps. Some tests open the link with
 * openAndClear first because they read reports or send commands through it. The placement tests
 * call placeSideBySide directly with screen rectangles, and one shows real windows to check the
 * placement after frames exist.
 */
#include "blocktransfer.h"
#include "commands.h"
#include "motorsetup.h"
#include "motorsetupgroup.h"
#include "simcontrolwindow.h"
#include "simfixture.h"
#include "status.h"
#include "windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {
// Finds a named child widget of the given type; qFatal stops the run on a missing or mistyped
// name, so the tests never dereference a null pointer after a widget is renamed.
template <typename Widget> Widget *child(const QWidget &window, const QString &name)
{
    auto *widget = window.findChild<Widget *>(name);
    if (!widget)
        qFatal("no widget named %s", qPrintable(name));
    return widget;
}
} // namespace

// The demo's hardware window, driven through its widgets as a person would.
class SimControlWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void wheelSliderAndCentre();
    void swingMovesTheWheelBothWaysAndStopsWhereItIs();
    void sweepTurnsLockToLockAtOneSpeedAndTakesOverFromSwing();
    void analogSliderDrivesTheRoutedPin_data();
    void analogSliderDrivesTheRoutedPin();
    void analogSlidersFollowRerouting();
    void buttonsAndUsbReachTheModel();
    void faultCheckBoxRaisesItsBit_data();
    void faultCheckBoxRaisesItsBit();
    void estopAndModeReachTheModel();
    void followsTheModelWithoutCallingBack();
    void refreshesWhenTheModelChangesAndRestsOtherwise();
    void checkedEffectIsRecentFor30Seconds();
    void stateLine_data();
    void stateLine();
    void placedBesideTheMainWindowOnScreen_data();
    void placedBesideTheMainWindowOnScreen();
    void placedAgainOnceBothShow();
    void motorSetUpSwitchesAndTheWheelSlider();
    void pretendGames();
};

// The slider writes its value straight into the model's wheel position, and the centre button sets
// both the model and the slider to 32767, the middle of the 0 to 65535 range.
void SimControlWindowTest::wheelSliderAndCentre()
{
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);
    QCOMPARE(window.windowTitle(), QString("Virtual wheel base"));
    auto *slider = child<QSlider>(window, "wheelSlider");

    slider->setValue(1000);
    QCOMPARE(sim.wheelBase.inputs.wheelPosition, uint16_t(1000));
    child<QPushButton>(window, "centreButton")->click();
    QCOMPARE(sim.wheelBase.inputs.wheelPosition, uint16_t(32767));
    QCOMPARE(slider->value(), 32767);
}

// Swing moves the wheel on its own while the slider is disabled; stopping it leaves the wheel and
// slider at the last position rather than snapping back to centre.
void SimControlWindowTest::swingMovesTheWheelBothWaysAndStopsWhereItIs()
{
    SimulatedDevice sim;
    sim.wheelBase.setQueuePolicy(VirtualWheelBase::QueuePolicy::DropOldest);
    QVERIFY(sim.openAndClear());
    SimControlWindow window(sim.wheelBase);
    auto *slider = child<QSlider>(window, "wheelSlider");
    auto *swing = child<QCheckBox>(window, "swingCheckBox");
    // A tenth of the full range, 6553, which each swing reading must clear on its side of centre
    // so that a small drift does not pass as a swing.
    constexpr int kTenth = 65535 / 10;

    swing->setChecked(true);
    QVERIFY(!slider->isEnabled());
    // Simulated time, not real time: 1500 ms in, the wheel is expected right of 32767 + 6553 =
    // 39320.
    sim.clock.advance(1500);
    QVERIFY(sim.link.readWheelInput());
    const int right = sim.link.wheelInput.wheelPosition;
    QVERIFY2(right > 32767 + kTenth, qPrintable(QString::number(right)));
    // The slider only catches up with the swing on a refresh, so the test calls it before
    // comparing.
    window.refresh();
    QCOMPARE(slider->value(), right);

    // A further 3000 ms takes the swing past centre to the left, below 32767 − 6553 = 26214.
    sim.clock.advance(3000);
    QVERIFY(sim.link.readWheelInput());
    const int left = sim.link.wheelInput.wheelPosition;
    QVERIFY2(left < 32767 - kTenth, qPrintable(QString::number(left)));

    swing->setChecked(false);
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->value(), left);
    // With swing off, another 1500 ms must not move the wheel, in either the link's report or the
    // model.
    sim.clock.advance(1500);
    QVERIFY(sim.link.readWheelInput());
    QCOMPARE(int(sim.link.wheelInput.wheelPosition), left);
    QCOMPARE(int(sim.wheelBase.inputs.wheelPosition), left);
}

// One row per axis slider; the axis index is the suffix of the slider and label names, and pin 0
// marks an axis with no pin.
void SimControlWindowTest::analogSliderDrivesTheRoutedPin_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("pin"); // 0: not routed
    // The factory routing: pedals on pins 1, 2 and 4, the rest unrouted.
    QTest::newRow("Y unrouted") << 0 << 0;
    QTest::newRow("Brake on pin 1") << 2 << 1;
    QTest::newRow("Throttle on pin 2") << 3 << 2;
    QTest::newRow("Clutch on pin 4") << 4 << 4;
    QTest::newRow("Hat unrouted") << 6 << 0;
}

void SimControlWindowTest::analogSliderDrivesTheRoutedPin()
{
    QFETCH(int, axis);
    QFETCH(int, pin);
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);
    auto *slider = child<QSlider>(window, QString("axisSlider%1").arg(axis));
    const auto pinsBefore = sim.wheelBase.inputs.pins;

    // An unrouted axis gets a disabled slider and the "not routed" label; a routed one gets
    // neither.
    QCOMPARE(slider->isEnabled(), pin != 0);
    QCOMPARE(child<QLabel>(window, QString("axisRouteLabel%1").arg(axis))->text() == "not routed",
             pin == 0);

    // Only the routed pin may change: the whole pins array is compared with the snapshot taken
    // before, with just that one entry set to 12345, so a write to the wrong pin also fails.
    slider->setValue(12345);
    auto expected = pinsBefore;
    if (pin)
        expected[size_t(pin)] = 12345;
    QCOMPARE(sim.wheelBase.inputs.pins, expected);
}

// Routing is read from the working settings, so changing it under the window must be followed on
// the next refresh.
void SimControlWindowTest::analogSlidersFollowRerouting()
{
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);
    auto *ySlider = child<QSlider>(window, "axisSlider0");
    auto *brakeSlider = child<QSlider>(window, "axisSlider2");
    AnalogAxisEntry *axes = sim.wheelBase.settings.working.analog.axes;

    // Axis 0 moves onto pin 7 and the brake axis loses its pin; the refresh then enables the Y
    // slider with pin 7's value and disables the brake slider.
    axes[0].pin = 7;
    axes[2].pin = 0;
    sim.wheelBase.inputs.pins[7] = 999;
    window.refresh();
    QVERIFY(ySlider->isEnabled());
    QCOMPARE(ySlider->value(), 999);
    QVERIFY(!brakeSlider->isEnabled());
    QCOMPARE(child<QLabel>(window, "axisRouteLabel2")->text(), QString("not routed"));

    ySlider->setValue(40000);
    QCOMPARE(sim.wheelBase.inputs.pins[7], uint16_t(40000));

    // Moved before the refresh caught up: the pin the axis reads now.
    axes[0].pin = 3;
    // The slider writes to the pin its axis names at the moment of the move, here pin 3, and
    // leaves pin 7 at its earlier 40000.
    ySlider->setValue(41000);
    QCOMPARE(sim.wheelBase.inputs.pins[3], uint16_t(41000));
    QCOMPARE(sim.wheelBase.inputs.pins[7], uint16_t(40000));
}

// Sweep turns the wheel from near one end to near the other at a constant speed, and checking it
// unchecks swing so only one motion drives the wheel.
void SimControlWindowTest::sweepTurnsLockToLockAtOneSpeedAndTakesOverFromSwing()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    SimControlWindow window(sim.wheelBase);
    auto *swing = child<QCheckBox>(window, "swingCheckBox");
    auto *sweep = child<QCheckBox>(window, "sweepCheckBox");
    swing->setChecked(true);
    sweep->setChecked(true);
    QVERIFY(!swing->isChecked());
    QVERIFY(!child<QSlider>(window, "wheelSlider")->isEnabled());

    // Every half second over one sweep there and back: the same step each
    // time, but for the turn at either end, short of the bump stops.
    std::vector<int> positions;
    // 41 readings half a second apart cover 20 seconds of simulated time.
    for (int i = 0; i <= 40; ++i) {
        QVERIFY(sim.link.readWheelInput());
        positions.push_back(sim.link.wheelInput.wheelPosition);
        sim.clock.advance(500);
    }
    const auto [lowest, highest] = std::minmax_element(positions.begin(), positions.end());
    // Each end must reach into the outer tenth of the range, but stop short of 0 and 65535.
    QVERIFY2(*lowest < 65535 / 10 && *lowest > 0, qPrintable(QString::number(*lowest)));
    QVERIFY2(*highest > 65535 * 9 / 10 && *highest < 65535, qPrintable(QString::number(*highest)));
    // Steps that touch the lowest or highest reading are skipped, since the turn at an end gives a
    // shorter step; every other step must be 2949 within 2.
    for (size_t i = 1; i + 1 < positions.size(); ++i) {
        const int step = std::abs(positions[i] - positions[i - 1]);
        const bool turning = positions[i] == *lowest || positions[i] == *highest ||
                             positions[i - 1] == *lowest || positions[i - 1] == *highest;
        if (!turning)
            QVERIFY2(std::abs(step - 2949) <= 2, qPrintable(QString::number(step)));
    }

    // After the sweep stops, one more simulated second may move the wheel by at most a fifth of a
    // sweep step, 589, and the slider is usable again.
    sweep->setChecked(false);
    const int stopped = sim.link.wheelInput.wheelPosition;
    sim.clock.advance(1000);
    QVERIFY(sim.link.readWheelInput());
    QVERIFY(std::abs(sim.link.wheelInput.wheelPosition - stopped) <= 2949 / 5);
    QVERIFY(child<QSlider>(window, "wheelSlider")->isEnabled());
}

// Button boxes toggle their bit: box 1 is bit 0 and box 16 is bit 15, so both on gives 0x0001 |
// 0x8000 = 0x8001, and a second click on box 1 leaves 0x8000.
void SimControlWindowTest::buttonsAndUsbReachTheModel()
{
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);

    child<QAbstractButton>(window, "buttonBox1")->click();
    child<QAbstractButton>(window, "buttonBox16")->click();
    QCOMPARE(sim.wheelBase.inputs.buttons, 0x8001u);
    child<QAbstractButton>(window, "buttonBox1")->click();
    QCOMPARE(sim.wheelBase.inputs.buttons, 0x8000u);

    // The plug button says what a click does.
    auto *plug = child<QPushButton>(window, "plugButton");
    QCOMPARE(plug->text(), QString("Pull the plug"));
    // Pulling the plug makes opening the device fail; plugging back in only lets it open once the
    // re-enumeration delay has passed on the simulated clock.
    plug->click();
    QVERIFY(!sim.wheelBase.pluggedIn());
    QCOMPARE(plug->text(), QString("Plug in"));
    QVERIFY(!sim.link.openDevice());
    plug->click();
    QVERIFY(sim.wheelBase.pluggedIn());
    QCOMPARE(plug->text(), QString("Pull the plug"));
    sim.clock.advance(sim.wheelBase.reenumerateDelayMs);
    QVERIFY(sim.link.openDevice());

    // Without permission the wheel base is listed but does not open.
    auto *denied = child<QCheckBox>(window, "accessDeniedCheckBox");
    // Access denied keeps the device listed but fails the open with NoAccess as the recorded
    // reason.
    denied->click();
    QVERIFY(sim.wheelBase.accessDenied());
    QVERIFY(!sim.link.openDevice());
    QCOMPARE(sim.link.lastOpenFailure(), OpenFailure::NoAccess);
    denied->click();
    QVERIFY(sim.link.openDevice());

    // Not answering: it still opens, but no request gets a reply.
    auto *silent = child<QCheckBox>(window, "silentCheckBox");
    // Silent still lets the device open, but a status request gets no reply and the state line
    // reports it.
    silent->click();
    QVERIFY(sim.link.openDevice());
    QVERIFY(!askQuorvaneStatusNew(sim.link));
    QVERIFY(child<QLabel>(window, "stateLabel")->text().contains("not answering"));
    silent->click();
    QVERIFY(sim.link.openDevice());
    QVERIFY(askQuorvaneStatusNew(sim.link));

    // USB trouble: reports stall or get lost on the way.
    auto *trouble = child<QCheckBox>(window, "usbTroubleCheckBox");
    // USB trouble shows at the end of the state line after a refresh; after three simulated
    // seconds and a call to queuedReports, some joystick reports are counted as lost.
    trouble->click();
    QVERIFY(sim.wheelBase.usbTrouble());
    window.refresh();
    QVERIFY(child<QLabel>(window, "stateLabel")->text().endsWith("USB trouble"));
    sim.clock.advance(3000);
    sim.wheelBase.queuedReports();
    QVERIFY(sim.wheelBase.joystickReportsLostOnBus() > 0);
    trouble->click();
    QVERIFY(!sim.wheelBase.usbTrouble());

    // Unplugged by someone else (the firmware update): the label follows.
    sim.wheelBase.unplug();
    window.refresh();
    QCOMPARE(plug->text(), QString("Plug in"));
}

// Rows cover the lowest and highest fault boxes shown and a few between, each with its bit and
// caption.
void SimControlWindowTest::faultCheckBoxRaisesItsBit_data()
{
    QTest::addColumn<uint>("bit");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest") << 0x0002u << "Tracking error";
    QTest::newRow("over current") << 0x0004u << "Over current";
    QTest::newRow("undervoltage") << 0x0040u << "Undervoltage";
    QTest::newRow("overvoltage") << 0x0080u << "Overvoltage";
    QTest::newRow("highest") << 0x8000u << "Host communication";
}

void SimControlWindowTest::faultCheckBoxRaisesItsBit()
{
    QFETCH(uint, bit);
    QFETCH(QString, text);
    SimulatedDevice sim;
    // A preset fault at 0x0100 checks that a box sets and clears only its own bit: with 0x0004,
    // the faults go 0x0104 and back to 0x0100.
    sim.wheelBase.firmware.driveFaults = 0x0100; // another fault stays as it is
    SimControlWindow window(sim.wheelBase);
    // Object names hold the bit as four zero-padded hex digits, for example
    // "faultCheckBox_0x0004".
    auto *box =
        child<QCheckBox>(window, QString("faultCheckBox_0x%1").arg(bit, 4, 16, QLatin1Char('0')));
    QCOMPARE(box->text(), text);

    box->click();
    QCOMPARE(sim.wheelBase.firmware.driveFaults, 0x0100u | bit);
    // Any raised drive fault shows as the drive-fault flag in the status the model reports.
    QVERIFY(sim.wheelBase.currentStatus().statusFlags & kStatusDriveFault);
    box->click();
    QCOMPARE(sim.wheelBase.firmware.driveFaults, 0x0100u);
}

void SimControlWindowTest::estopAndModeReachTheModel()
{
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);
    // Bit 0x0001 has no check box of its own.
    QVERIFY(!window.findChild<QCheckBox *>("faultCheckBox_0x0001"));
    // What the demo keeps for quorvane-cli's next run.
    QSignalSpy kept(&window, &SimControlWindow::driveStateChanged);

    auto *estop = child<QPushButton>(window, "estopButton");
    estop->click();
    QVERIFY(sim.wheelBase.firmware.estopPressed);
    // While the E-stop is pressed the model reports operating mode 6.
    QCOMPARE(sim.wheelBase.reportedOperatingMode(), 6);
    estop->click();
    QVERIFY(!sim.wheelBase.firmware.estopPressed);

    auto *mode = child<QComboBox>(window, "modeComboBox");
    QCOMPARE(mode->currentText(), QString("11 Operational"));
    const int notConfigured = mode->findText("9 Not configured");
    QVERIFY(notConfigured >= 0);
    mode->setCurrentIndex(notConfigured);
    QCOMPARE(sim.wheelBase.firmware.operatingMode, 9);
    // Choosing a mode in the box sets the firmware mode and, as the test expects, writes event
    // code 150 at the event log's head.
    QCOMPARE(sim.wheelBase.events.codes[size_t(sim.wheelBase.events.headIndex)], uint16_t(150));
    child<QCheckBox>(window, "faultCheckBox_0x0010")->click();
    // Four user changes here, E-stop on and off, the mode and one fault, each emit
    // driveStateChanged once.
    QCOMPARE(kept.count(), 4);
}

// A refresh copies model state into the widgets without the widgets writing back: no combo signal,
// no driveStateChanged, no new event and no recent-effect mark.
void SimControlWindowTest::followsTheModelWithoutCallingBack()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    SimControlWindow window(sim.wheelBase);
    auto *mode = child<QComboBox>(window, "modeComboBox");
    QSignalSpy modeChanges(mode, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy kept(&window, &SimControlWindow::driveStateChanged);

    // The tool releases the drive bus; a game loads two effects; a person
    // pressed things on the real device.
    QVERIFY(sendCommand(sim.link, Command::ReleaseDriveBus));
    QCOMPARE(sim.wheelBase.firmware.operatingMode, 16);
    // Effects mask 0x801 has bits 0 and 11, so effect boxes 0 and 11 are checked and box 1 is not.
    sim.wheelBase.setEffects(0x801, 0);
    sim.wheelBase.firmware.driveFaults = 0x0010;
    sim.wheelBase.pressEstop(true);
    // Buttons 0x4 is bit 2, which is shown by the 1-based box 3.
    sim.wheelBase.inputs.buttons = 0x4;
    sim.wheelBase.inputs.wheelPosition = 5000;
    const int eventHead = sim.wheelBase.events.headIndex;
    window.refresh();

    QCOMPARE(mode->currentText(), QString("16 Drive USB configuration"));
    QCOMPARE(modeChanges.count(), 0);
    QVERIFY(child<QCheckBox>(window, "effectCheckBox0")->isChecked());
    QVERIFY(child<QCheckBox>(window, "effectCheckBox11")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "effectCheckBox1")->isChecked());
    QCOMPARE(sim.wheelBase.firmware.effectsRecentlyChanged, 0u);
    QVERIFY(child<QCheckBox>(window, "faultCheckBox_0x0010")->isChecked());
    QVERIFY(child<QPushButton>(window, "estopButton")->isChecked());
    QVERIFY(child<QAbstractButton>(window, "buttonBox3")->isChecked());
    QCOMPARE(child<QSlider>(window, "wheelSlider")->value(), 5000);
    QCOMPARE(sim.wheelBase.events.headIndex, eventHead);

    // A mode with no item of its own leaves the box blank, still silently.
    sim.wheelBase.firmware.operatingMode = 17;
    window.refresh();
    QCOMPARE(mode->currentIndex(), -1);
    QCOMPARE(modeChanges.count(), 0);
    QCOMPARE(sim.wheelBase.firmware.operatingMode, 17);
    QCOMPARE(kept.count(), 0);
}

// No timer runs while nothing moves or expires; what the tool or the cable
// changes shows once the events waiting now are handled, in one refresh.
void SimControlWindowTest::refreshesWhenTheModelChangesAndRestsOtherwise()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    SimControlWindow window(sim.wheelBase);
    // Lists the active timers as name plus interval; the timers here have empty names, so a
    // running swing timer shows as "250".
    const auto running = [&] {
        QStringList names;
        for (QTimer *timer : window.findChildren<QTimer *>())
            if (timer->isActive())
                names << timer->objectName() + QString::number(timer->interval());
        return names;
    };
    QCOMPARE(running(), QStringList());
    auto *state = child<QLabel>(window, "stateLabel");

    // A profile change made through the link is not shown straight away but after processEvents,
    // and no timer is left running to pick it up.
    QVERIFY(activateProfile(sim.link, 2));
    QVERIFY(!state->text().contains("profile 2 of"));
    QCoreApplication::processEvents();
    QVERIFY2(state->text().contains("profile 2 of"), qPrintable(state->text()));
    QCOMPARE(running(), QStringList());

    sim.wheelBase.unplug();
    QCoreApplication::processEvents();
    QVERIFY(state->text().startsWith("Unplugged"));
    QCOMPARE(child<QPushButton>(window, "plugButton")->text(), QString("Plug in"));

    // A wheel that moves by itself is followed while it moves.
    child<QCheckBox>(window, "swingCheckBox")->click();
    QCoreApplication::processEvents();
    // Swing runs a 250 ms timer only while it is checked.
    QCOMPARE(running(), QStringList("250"));
    child<QCheckBox>(window, "swingCheckBox")->click();
    QCoreApplication::processEvents();
    QCOMPARE(running(), QStringList());

    // And a checked effect until its "recently changed" mark is due.
    child<QCheckBox>(window, "effectCheckBox3")->click();
    QCoreApplication::processEvents();
    QCOMPARE(running(), QStringList("30000"));
    sim.clock.advance(30000);
    window.refresh();
    QCOMPARE(running(), QStringList());
}

void SimControlWindowTest::checkedEffectIsRecentFor30Seconds()
{
    SimulatedDevice sim;
    // The game's own recent mark on bit 0 is preset, so the test can show that expiry clears only
    // the window's mark.
    sim.wheelBase.setEffects(0x1, 0x1); // the game's own mark: not the window's to expire
    SimControlWindow window(sim.wheelBase);
    auto *spring = child<QCheckBox>(window, "effectCheckBox11");
    QCOMPARE(spring->text(), QString("Spring"));
    const auto &firmware = sim.wheelBase.firmware;

    // Spring is bit 11, 0x800; checking it adds that bit to both the effects in memory and the
    // recent marks: 0x1 | 0x800 = 0x801.
    spring->click();
    QCOMPARE(firmware.effectsInMemory, 0x801u);
    QCOMPARE(firmware.effectsRecentlyChanged, 0x801u);

    // At 29999 ms the mark stays; at 30000 ms it is cleared on refresh, leaving the game's 0x1,
    // while the effect stays in memory.
    sim.clock.advance(29999);
    window.refresh();
    QCOMPARE(firmware.effectsRecentlyChanged, 0x801u);
    sim.clock.advance(1);
    window.refresh();
    QCOMPARE(firmware.effectsInMemory, 0x801u);
    QCOMPARE(firmware.effectsRecentlyChanged, 0x1u);

    // Unchecking removes the effect from memory; checking it again marks it recent once more.
    spring->click();
    QCOMPARE(firmware.effectsInMemory, 0x1u);
    spring->click();
    QCOMPARE(firmware.effectsRecentlyChanged, 0x801u);
}

// The state line joins its parts with " · ": the mode, or "Unplugged" in its place, then the
// profile, then "unsaved settings" and "raw analog mode" when they apply.
void SimControlWindowTest::stateLine_data()
{
    QTest::addColumn<bool>("estop");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("rawAnalog");
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fresh") << false << false << false << false << "Mode 11 · profile 1 of 4";
    QTest::newRow("E-stop reports mode 6")
        << true << false << false << false << "Mode 6 · profile 1 of 4";
    QTest::newRow("unsaved, raw analog")
        << false << true << true << false
        << "Mode 11 · profile 1 of 4 · unsaved settings · raw analog mode";
    QTest::newRow("unplugged") << false << false << false << true << "Unplugged · profile 1 of 4";
}

void SimControlWindowTest::stateLine()
{
    QFETCH(bool, estop);
    QFETCH(bool, unsaved);
    QFETCH(bool, rawAnalog);
    QFETCH(bool, unplugged);
    QFETCH(QString, expected);
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);

    sim.wheelBase.pressEstop(estop);
    if (unsaved) {
        // Changing a working setting and calling noteChange is what makes the settings count as
        // unsaved.
        sim.wheelBase.settings.working.hardware.audibleBeeps = 0;
        sim.wheelBase.settings.noteChange();
    }
    sim.wheelBase.analogRawMode = rawAnalog;
    if (unplugged)
        sim.wheelBase.unplug();
    window.refresh();
    QCOMPARE(child<QLabel>(window, "stateLabel")->text(), expected);
}

// Gap worked from the rows: room on the right puts the other window at 40 + 1220 + 8 = 1268, an 8
// pixel gap; room on the left only puts it at 1000 − 8 − 650 = 342.
void SimControlWindowTest::placedBesideTheMainWindowOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("besideFrame");
    QTest::addColumn<int>("narrowestMain");
    QTest::addColumn<QPoint>("main");
    QTest::addColumn<QPoint>("beside");
    QTest::addColumn<int>("mainWidth");
    QTest::addColumn<int>("mainTitle"); // the height of the main window's title bar

    const QRect fullHd(0, 0, 1920, 1040);
    const QSize control(650, 700);
    QTest::newRow("room on the right") << fullHd << QRect(40, 50, 1220, 780) << control << 1220
                                       << QPoint(40, 50) << QPoint(1268, 50) << 1220 << 0;
    QTest::newRow("room on the left only") << fullHd << QRect(1000, 50, 800, 600) << control << 800
                                           << QPoint(1000, 50) << QPoint(342, 50) << 800 << 0;
    // The main window centred by the window manager: moved aside to make room.
    QTest::newRow("room for both only side by side")
        << fullHd << QRect(350, 100, 1220, 780) << control << 1220 << QPoint(21, 100)
        << QPoint(1249, 100) << 1220 << 0;
    // Too wide together, so the windows overlap at opposite edges: main at 0 and the other at 1366
    // − 650 = 716.
    QTest::newRow("no room: at opposite edges")
        << QRect(0, 0, 1366, 728) << QRect(73, 0, 1220, 780) << control << 1220 << QPoint(0, 0)
        << QPoint(716, 0) << 1220 << 0;
    QTest::newRow("the demo's windows on a 1920 screen")
        << fullHd << QRect(350, 130, 1220, 780) << QSize(1022, 644) << 1220 << QPoint(0, 130)
        << QPoint(898, 130) << 1220 << 0;
    // The other window takes the right edge at 1920 − 826 = 1094, and the main window narrows to
    // 1094 − 8 = 1086, which is allowed since its narrowest is 1000; in the next row the narrowest
    // is 1087, so it stays 1220 wide and overlaps.
    QTest::newRow("narrowed to make room")
        << fullHd << QRect(350, 130, 1220, 780) << QSize(826, 790) << 1000 << QPoint(0, 130)
        << QPoint(1094, 130) << 1086 << 0;
    QTest::newRow("too wide even at its narrowest")
        << fullHd << QRect(350, 130, 1220, 780) << QSize(826, 790) << 1087 << QPoint(0, 130)
        << QPoint(1094, 130) << 1220 << 0;
    // On a second screen the same centring applies from the screen's left edge: 1920 + 21 = 1941.
    QTest::newRow("second screen")
        << QRect(1920, 0, 1920, 1040) << QRect(2000, 40, 1220, 780) << control << 1220
        << QPoint(1941, 40) << QPoint(3169, 40) << 1220 << 0;
    // The other window is lifted so its bottom stays on screen: 1040 − 700 = 340; the main window
    // keeps its place because the pair already fits from x 0.
    QTest::newRow("main window low on the screen")
        << fullHd << QRect(0, 500, 1220, 500) << control << 1220 << QPoint(0, 500)
        << QPoint(1228, 340) << 1220 << 0;
    // A main window off screen is brought back: y 1040 − 780 = 260, and x is the centred 21.
    QTest::newRow("main window partly off screen")
        << fullHd << QRect(-300, 1000, 1220, 780) << control << 1220 << QPoint(21, 260)
        << QPoint(1249, 260) << 1220 << 0;
    // Overlapping, the other window leaves the main window's title bar, and
    // its close button, in view; its own stays on the screen.
    QTest::newRow("no room: below the main window's title bar")
        << QRect(0, 0, 1600, 900) << QRect(189, 0, 1222, 900) << QSize(798, 819) << 1100
        << QPoint(0, 0) << QPoint(802, 20) << 1222 << 20;
    // The other window is taller than the 768 pixel screen, so it keeps the title-bar offset of 20
    // and is not checked for fitting whole on screen.
    QTest::newRow("no room, on a screen too low for the other window")
        << QRect(0, 0, 1366, 768) << QRect(72, 0, 1222, 944) << QSize(798, 819) << 1100
        << QPoint(0, 0) << QPoint(568, 20) << 1222 << 20;
}

void SimControlWindowTest::placedBesideTheMainWindowOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, besideFrame);
    QFETCH(int, narrowestMain);
    QFETCH(QPoint, main);
    QFETCH(QPoint, beside);
    QFETCH(int, mainWidth);
    QFETCH(int, mainTitle);

    const SideBySide placed =
        placeSideBySide(mainFrame, besideFrame, available, narrowestMain, mainTitle);
    QCOMPARE(placed.main, main);
    QCOMPARE(placed.beside, beside);
    QCOMPARE(placed.mainWidth, mainWidth);
    // Whatever the case, the control window is whole on the screen when it fits there.
    if (available.width() >= besideFrame.width() && available.height() >= besideFrame.height())
        QVERIFY(available.contains(QRect(placed.beside, besideFrame)));
}

// A window's frame is only known once it shows: the two are placed from
// their sizes before, and again then. Here the other window shows wider than
// its size hint said, as a frame makes it.
void SimControlWindowTest::placedAgainOnceBothShow()
{
    QWidget main;
    main.resize(300, 200);
    QLabel beside(QStringLiteral("Virtual wheel base"));
    // The placement object is attached before either window shows, so it places them from their
    // sizes first and again once both are shown.
    new SideBySidePlacement(&main, &beside);
    // The minimum width grows after the size hint is read, so the frame shown is wider than the
    // first placement assumed.
    beside.setMinimumWidth(beside.sizeHint().width() + 200);
    main.show();
    beside.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(QTest::qWaitForWindowExposed(&beside));
    QCoreApplication::processEvents();

    const QRect available = main.screen()->availableGeometry();
    const QRect mainFrame = main.frameGeometry(), besideFrame = beside.frameGeometry();
    QVERIFY2(available.contains(mainFrame) && available.contains(besideFrame),
             qPrintable(QStringLiteral("%1,%2 %3x%4 and %5,%6 %7x%8")
                            .arg(mainFrame.x())
                            .arg(mainFrame.y())
                            .arg(mainFrame.width())
                            .arg(mainFrame.height())
                            .arg(besideFrame.x())
                            .arg(besideFrame.y())
                            .arg(besideFrame.width())
                            .arg(besideFrame.height())));
    // After the second placement the other window starts 8 pixels past the main window's right
    // edge.
    QCOMPARE(besideFrame.left(), mainFrame.right() + 1 + 8);
}

void SimControlWindowTest::motorSetUpSwitchesAndTheWheelSlider()
{
    SimulatedDevice sim;
    QVERIFY(sim.openAndClear());
    SimControlWindow window(sim.wheelBase);
    auto *needsSetUp = child<QCheckBox>(window, "needsSetupCheckBox");
    auto *failInitialisation = child<QCheckBox>(window, "failInitialisationCheckBox");

    // Needing set-up makes the model report mode 9.
    needsSetUp->setChecked(true);
    QCOMPARE(sim.wheelBase.reportedOperatingMode(), 9);
    failInitialisation->setChecked(true);
    QVERIFY(sim.wheelBase.motor.failInitialisation);

    // Initialised; a drag past the encoder index and back between two status
    // requests is still seen.
    failInitialisation->setChecked(false);
    QVERIFY(setTemporaryCenteringMode(sim.link));
    QVERIFY(setHardwareData(sim.link, sim.data.hardwareSettings));
    sim.clock.advance(sim.wheelBase.motor.initialisationMs);
    sim.wheelBase.updateMotor();
    QVERIFY(!sim.wheelBase.currentStatus().indexPointFound);
    auto *slider = child<QSlider>(window, "wheelSlider");
    slider->setValue(65535);
    slider->setValue(32767);
    QVERIFY(sim.wheelBase.currentStatus().indexPointFound);

    // The switch follows the model: a completed set-up clears it.
    QVERIFY(readDriveConfigToCurrentProfile(sim.link));
    child<MotorSetupGroup>(window, "motorSetupGroup")->refresh();
    QVERIFY(!needsSetUp->isChecked());
    QVERIFY(child<QLabel>(window, "motorStateLabel")->text().contains("set up"));

    // The hint points towards the index from where initialisation found the wheel.
    const QVector<QPair<int, QString>> hints = {{32767, "turn the wheel right"},
                                                {65535, "turn the wheel left"}};
    // From centre the hint says turn right; from full right it says turn left, so the hint depends
    // on where initialisation found the wheel.
    for (const auto &[start, hint] : hints) {
        slider->setValue(start);
        QVERIFY(setTemporaryCenteringMode(sim.link));
        QVERIFY(setHardwareData(sim.link, sim.data.hardwareSettings));
        sim.clock.advance(sim.wheelBase.motor.initialisationMs);
        child<MotorSetupGroup>(window, "motorSetupGroup")->refresh();
        const QString shown = child<QLabel>(window, "motorStateLabel")->text();
        QVERIFY2(shown.contains(hint), qPrintable(shown));
    }
}

void SimControlWindowTest::pretendGames()
{
    SimulatedDevice sim;
    SimControlWindow window(sim.wheelBase);
    QSignalSpy games(&window, &SimControlWindow::pretendGamesChanged);
    auto *name = child<QLineEdit>(window, "pretendgamelineEdit");
    auto *start = child<QPushButton>(window, "pretendgamepushButton");

    // The name field is split on commas with spaces trimmed and empty entries dropped, giving two
    // names.
    name->setText(" acgame.exe, rally ,");
    start->click();
    QCOMPARE(games.takeFirst().at(0).toStringList(), QStringList({"acgame.exe", "rally"}));
    // While games run the name field is disabled; the second click stops them, emitting an empty
    // list and enabling the field again.
    QVERIFY(!name->isEnabled()); // the name running is the name shown
    start->click();
    QCOMPARE(games.takeFirst().at(0).toStringList(), QStringList());
    QVERIFY(name->isEnabled());
}

QTEST_MAIN(SimControlWindowTest)
#include "tst_simcontrolwindow.moc"

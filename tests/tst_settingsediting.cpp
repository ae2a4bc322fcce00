/*
 * Drives the full window through WindowFixture and checks how edits to profile and hardware
 * controls reach the virtual wheel base's working settings and its flash. Tests set up the wheel
 * base's working copy before startUp, which fills the controls from it. Edits then change the
 * window's profile data at once and mark settingsChanged, and autoApplySettings sends them only
 * when the device is operational and the wheel stands clear of where the end stops would act.
 * Saving runs through the flash delay timer, during which status passes send nothing.
 */
#include "commands.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "steeringangle_changewarning_dialog.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {
// Wheel positions for exact angles.
uint16_t positionFor(double degrees, int range)
{
    // Maps degrees in −range/2..range/2 onto 0..65535. At a range of 1020 each degree is exactly
    // 64.25 steps, so 10 degrees gives (10 + 510) × 64.25 = 33410 with no rounding and reads back
    // as 10.00; 0 at 900 gives 32767.5, which qRound turns into 32768.
    return uint16_t(qRound((degrees + range / 2.0) * 65535.0 / range));
}

size_t sent(const WindowFixture &f, uint8_t code)
{
    // Counts the reports with that code the wheel base received since its log was last cleared.
    return f.sim.wheelBase.receivedWithCode(code).size();
}

ProfileRecord &deviceProfile(WindowFixture &f, int index)
{
    // Returns the wheel base's working copy, not its flash copy, by reference so a test can change
    // it before startUp; the index is not checked.
    return f.sim.wheelBase.settings.working.profiles[size_t(index)];
}

// Every control that profile 0 keeps disabled, checked by name so a failing check reports which
// one.
const char *const kProfileControls[] = {
    "profilenamelineEdit",     "SteeringAngleSpinBox",   "endstopanglespinBox",
    "OverallGainSlider",       "kelvaFilterComboBox",    "torque_lpf_comboBox",
    "centerfreqDoubleSpinBox", "qFactorDoubleSpinBox",   "attenuationDoubleSpinBox",
    "DampingSpinBox",          "FrictionSpinBox",        "InertiaSpinBox",
    "frictionSlider",          "dampingslider",          "springhorizontalSlider",
    "sinehorizontalSlider",    "squarehorizontalSlider", "sawtoothhorizontalSlider",
    "trianglehorizontalSlider"};
} // namespace

// Editing settings in the window and what reaches the virtual wheel base.
class SettingsEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void refreshFillsEveryControlAndSendsNothing();
    void safeProfileLocksTheControls();
    void filterDisabledAtOneHertz();
    void bumpstopRangeIsClamped();
    void steeringGuardWhileTheWheelIsTurned();
    void reducingTheRangeBelowTheBumpstops();
    void editReachesTheDeviceAndIsSaved();
    void saveRightAfterAnEdit_data();
    void saveRightAfterAnEdit();
    void reloadBringsTheFlashCopyBack();
    void editsWaitForOperationalMode();
    void unsafeEditIsHeldBack();
    void saveButtonGoesWithTheConnection();
    void hardwareControls();
};

void SettingsEditingTest::refreshFillsEveryControlAndSendsNothing()
{
    WindowFixture f;
    ProfileRecord &p = deviceProfile(f, 1);
    // These values go to profile 1 before startUp, so the first refresh must show each one
    // converted: damping 250 hundredths reads 2.5 %, the packed notch word reads 50 Hz, Q 0.7 and
    // −6 dB, and bumpstop 15 leaves 1080 − 2 × 15 = 1050 degrees lock-to-lock.
    p.steeringrange = 1080;
    p.bumbstoprange = 15;
    p.overallstrength = 75;
    p.kelva_torquebandwidth = 3;
    p.kelva_reconfilter1 = 4;
    p.kelva_damping = 250;
    p.kelva_friction = 1234;
    p.kelva_inertia = 10000;
    p.kelva_peakingnotchfilter = encodePeakingNotch({195, 7, 500});
    p.dxdampinggain = int8_t(200);
    p.dxsawtoothgain = 0;
    f.sim.wheelBase.settings.setDefault(2);
    // A zero torque constant makes the torque label show a grey note instead of a figure, while
    // the current still shows 75 % of 10 A as 7.50 A.
    f.sim.wheelBase.settings.working.hardware.torqueConstant = 0;
    f.startUp();

    QCOMPARE(f.find<QSpinBox>("SteeringAngleSpinBox")->value(), 1080);
    QCOMPARE(f.find<QSpinBox>("endstopanglespinBox")->value(), 15);
    QCOMPARE(f.labelText("endstoplocktolocklabel"), QString("1050° (lock-to-lock)"));
    QCOMPARE(f.find<QSlider>("OverallGainSlider")->value(), 75);
    QCOMPARE(f.labelText("overallgainvaluelabel"), QString("75%"));
    QCOMPARE(f.find<QComboBox>("torque_lpf_comboBox")->currentText(), QString("330 Hz"));
    QCOMPARE(f.find<QComboBox>("kelvaFilterComboBox")->currentIndex(), 4);
    QCOMPARE(f.find<QDoubleSpinBox>("DampingSpinBox")->value(), 2.5);
    QCOMPARE(f.find<QDoubleSpinBox>("FrictionSpinBox")->value(), 12.34);
    QCOMPARE(f.find<QDoubleSpinBox>("InertiaSpinBox")->value(), 100.0);
    QCOMPARE(f.find<QDoubleSpinBox>("centerfreqDoubleSpinBox")->value(), 50.0);
    QCOMPARE(f.find<QDoubleSpinBox>("qFactorDoubleSpinBox")->value(), 0.7);
    QCOMPARE(f.find<QDoubleSpinBox>("attenuationDoubleSpinBox")->value(), -6.0);
    QVERIFY(f.find<QDoubleSpinBox>("qFactorDoubleSpinBox")->isEnabled());
    QCOMPARE(f.find<QSlider>("dampingslider")->value(), 200);
    QCOMPARE(f.labelText("dampingeffectvaluelabel"), QString("200%"));
    QCOMPARE(f.find<QSlider>("sawtoothhorizontalSlider")->value(), 0);
    QCOMPARE(f.labelText("sawtoothstrengthlabel"), QString("0%"));
    QCOMPARE(f.find<QLineEdit>("profilenamelineEdit")->text(), QString("Road car"));
    QCOMPARE(f.labelText("defaultProfileLabel"), QString());
    QCOMPARE(f.labelText("actualcurrentlabel"), QString("7.50 A"));
    QCOMPARE(f.labelText("maximumTorqueLabel"), QString("Torque Constant missing"));
    QCOMPARE(f.find<QLabel>("maximumTorqueLabel")->styleSheet(), QString("QLabel {color: grey}"));

    auto *profiles = f.find<QComboBox>("selectprofilecomboBox");
    QCOMPARE(profiles->count(), 4);
    QCOMPARE(profiles->currentIndex(), 1);
    // The default profile, set to 2 above, is marked by a bold font role; other items carry no
    // font role at all.
    QCOMPARE(profiles->itemData(2, Qt::FontRole).value<QFont>().bold(), true);
    QVERIFY(!profiles->itemData(1, Qt::FontRole).isValid());

    QCOMPARE(f.labelText("encoderCPRlabel"), QString("40000"));
    QCOMPARE(f.labelText("mmclabel_11"), QString("10 A"));
    QCOMPARE(f.labelText("indexingmodeLabel"), QString("In reference to initialization"));

    // Filling the controls must not count as an edit: settingsChanged stays false and an
    // auto-apply then sends no profile, hardware or analog block.
    QVERIFY(!f.window->settingsModel.settingsChanged);
    f.window->autoApplySettings();
    QCOMPARE(sent(f, Command::SetProfileData) + sent(f, Command::SetHardwareSettings) +
                 sent(f, Command::SetAnalogSettings),
             size_t(0));
}

void SettingsEditingTest::safeProfileLocksTheControls()
{
    WindowFixture f;
    f.sim.wheelBase.settings.activate(0);
    f.startUp();
    // Profile 0 keeps every listed control disabled, both at startup and after a light status
    // pass.
    for (const char *name : kProfileControls)
        QVERIFY2(!f.find<QWidget>(name)->isEnabled(), name);
    f.passes(1); // the light refresh keeps them locked
    for (const char *name : kProfileControls)
        QVERIFY2(!f.find<QWidget>(name)->isEnabled(), name);

    // Activating profile 1 on the device and running one pass enables the controls again; the Q
    // box stays disabled because it follows the centre frequency, which is at the filter-off value
    // in that profile.
    f.sim.wheelBase.settings.activate(1);
    f.passes(1);
    QVERIFY(f.find<QWidget>("SteeringAngleSpinBox")->isEnabled());
    QVERIFY(f.find<QWidget>("sinehorizontalSlider")->isEnabled());
    QVERIFY(!f.find<QWidget>("qFactorDoubleSpinBox")->isEnabled()); // the filter is off
}

void SettingsEditingTest::filterDisabledAtOneHertz()
{
    WindowFixture f;
    f.startUp();
    auto *centre = f.find<QDoubleSpinBox>("centerfreqDoubleSpinBox");
    QCOMPARE(centre->text(), QString("Filter disabled"));
    // Any centre above 1.0 Hz enables the Q and attenuation boxes; 1.1 Hz is stored as code 11.
    centre->setValue(1.1);
    QVERIFY(f.find<QWidget>("qFactorDoubleSpinBox")->isEnabled());
    QVERIFY(f.find<QWidget>("attenuationDoubleSpinBox")->isEnabled());
    f.find<QDoubleSpinBox>("qFactorDoubleSpinBox")->setValue(2.5);
    auto *attenuation = f.find<QDoubleSpinBox>("attenuationDoubleSpinBox");
    attenuation->setValue(-3.0);
    // −25.5 dB is code 0 and shows as a notch; the three codes land in profile 1's data at once as
    // {0, 25, 11}, for attenuation, Q 2.5 and 1.1 Hz.
    attenuation->setValue(-25.5);
    QCOMPARE(attenuation->text(), QString("Infinite (notch filter)"));
    QCOMPARE(decodePeakingNotch(f.data.profileList[1]->kelva_peakingnotchfilter),
             (PeakingNotchCodes{0, 25, 11}));
    QVERIFY(f.window->settingsModel.settingsChanged);

    // Going back to 1.0 Hz disables both dependent boxes again.
    centre->setValue(1.0);
    QCOMPARE(centre->text(), QString("Filter disabled"));
    QVERIFY(!f.find<QWidget>("qFactorDoubleSpinBox")->isEnabled());
    QVERIFY(!f.find<QWidget>("attenuationDoubleSpinBox")->isEnabled());
}

void SettingsEditingTest::bumpstopRangeIsClamped()
{
    WindowFixture f; // ramp range 10
    f.startUp();
    auto *bumpstop = f.find<QSpinBox>("endstopanglespinBox");
    // The bumpstop limit is half the range less the ramp, 900 / 2 − 10 = 440, so 400 is kept as
    // set and lock-to-lock is 900 − 2 × 400 = 100.
    bumpstop->setValue(400); // range 900: the limit is 440
    QCOMPARE(int(f.data.profileList[1]->bumbstoprange), 400);
    QCOMPARE(f.labelText("endstoplocktolocklabel"), QString("100° (lock-to-lock)"));

    f.sim.wheelBase.settings.activate(2); // GT3, 540 degrees: the limit is 260
    // A full reload is asked for so the pass reads the newly active profile 2 into the window.
    f.link.reloadAllRequested = true;
    f.passes(1);
    // 300 exceeds 540 / 2 − 10 = 260, so the stored value and the box are both clamped to 260,
    // leaving 540 − 520 = 20 degrees lock-to-lock; the clamped edit still counts as a change.
    bumpstop->setValue(300);
    QCOMPARE(int(f.data.profileList[2]->bumbstoprange), 260);
    QCOMPARE(bumpstop->value(), 260);
    QCOMPARE(f.labelText("endstoplocktolocklabel"), QString("20° (lock-to-lock)"));
    QVERIFY(f.window->settingsModel.settingsChanged);
}

void SettingsEditingTest::steeringGuardWhileTheWheelIsTurned()
{
    WindowFixture f;
    deviceProfile(f, 1).steeringrange = 1020; // makes exactly 10.00 degrees reachable
    // The wheel starts 30 degrees off centre, so the range edit below opens the warning dialog.
    f.sim.wheelBase.inputs.wheelPosition = positionFor(30, 1020);
    f.startUp();
    auto *range = f.find<QSpinBox>("SteeringAngleSpinBox");

    // The handler must overwrite −1 and true; if the dialog never shows, both checks after the
    // edit fail.
    int dialogs = -1;
    bool closedAtTen = true;
    whenShown<steeringangle_changewarning_dialog>([&](steeringangle_changewarning_dialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Steering is not centered"));
        QCOMPARE(range->value(), 1020); // the old value is back
        range->setValue(720);
        emit range->editingFinished(); // a second try opens no second dialog
        dialogs = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            dialogs +=
                qobject_cast<steeringangle_changewarning_dialog *>(widget) && widget->isVisible();
        QCOMPARE(range->value(), 1020);

        // The dialog stays open while the wheel reads exactly 10.00 degrees and closes only once
        // it moves below, at 9.99.
        f.sim.wheelBase.inputs.wheelPosition = positionFor(10, 1020);
        f.wheelFrame();
        QCOMPARE(f.labelText("WheelDegreesLabel"), QString("10.00 °"));
        closedAtTen = !dialog->isVisible();
        f.sim.wheelBase.inputs.wheelPosition = positionFor(9.99, 1020);
        f.wheelFrame(); // closes it, and the guard's exec() returns
    });
    range->setValue(1080);
    emit range->editingFinished();

    // The result is one dialog only, the range edit refused, the editor's pointer to the dialog
    // cleared, and nothing marked as changed.
    QCOMPARE(dialogs, 1);
    QVERIFY(!closedAtTen);
    QVERIFY(!f.view<ProfileEditor>()->steeringWarningDialog);
    QCOMPARE(int(f.data.profileList[1]->steeringrange), 1020);
    QVERIFY(!f.window->settingsModel.settingsChanged);

    // Back near the centre the change goes through.
    range->setValue(1080);
    // With the wheel now at 9.99 degrees the same edit is applied and marked for auto-apply.
    emit range->editingFinished();
    QCOMPARE(int(f.data.profileList[1]->steeringrange), 1080);
    QVERIFY(f.window->settingsModel.settingsChanged);
}

void SettingsEditingTest::reducingTheRangeBelowTheBumpstops()
{
    WindowFixture f;
    deviceProfile(f, 1).bumbstoprange = 400;
    f.startUp();
    auto *range = f.find<QSpinBox>("SteeringAngleSpinBox");
    // Shrinking the range to 300 clamps the 400 bumpstop to 300 / 2 − 10 = 140, in the data and in
    // the box, leaving 300 − 280 = 20 degrees lock-to-lock.
    range->setValue(300);
    emit range->editingFinished();
    QCOMPARE(int(f.data.profileList[1]->steeringrange), 300);
    QCOMPARE(int(f.data.profileList[1]->bumbstoprange), 140);
    QCOMPARE(f.find<QSpinBox>("endstopanglespinBox")->value(), 140);
    QCOMPARE(f.labelText("endstoplocktolocklabel"), QString("20° (lock-to-lock)"));
}

void SettingsEditingTest::editReachesTheDeviceAndIsSaved()
{
    WindowFixture f;
    f.startUp();
    // 80 % of the 10 A maximum current shows as 8.00 A right away, before anything is sent.
    f.find<QSlider>("OverallGainSlider")->setValue(80);
    QCOMPARE(f.labelText("overallgainvaluelabel"), QString("80%"));
    QCOMPARE(f.labelText("actualcurrentlabel"), QString("8.00 A"));
    QVERIFY(f.window->settingsModel.settingsChanged);

    // Auto-apply writes the new strength into the device's working copy, sends the hardware block
    // once as well, and clears settingsChanged.
    f.window->autoApplySettings();
    QVERIFY(!f.window->settingsModel.settingsChanged);
    QCOMPARE(int(deviceProfile(f, 1).overallstrength), 80);
    QCOMPARE(sent(f, Command::SetProfileData), size_t(8)); // every profile, in two halves
    QCOMPARE(sent(f, Command::SetHardwareSettings), size_t(1));

    // The device now holds unsaved settings: the reminder blinks.
    QVERIFY(!f.timer("blinkTimer")->isActive()); // nothing to blink about so far
    // The next pass sees the device holding unsaved settings and starts the 250 ms blink.
    f.passes(1);
    QVERIFY(f.timer("blinkTimer")->isActive());
    QCOMPARE(f.timer("blinkTimer")->interval(), 250);
    QStringList shown;
    // Each tick flips the label, starting from empty, so four ticks alternate empty and the red
    // reminder.
    for (int tick = 0; tick < 4; ++tick) {
        f.window->settingschangedblink();
        shown << f.labelText("savesettingslabel");
    }
    const QString reminder =
        "<span style=\"color:#FF0000;\">Settings updated - save to make permanent</span>";
    QCOMPARE(shown, QStringList({"", reminder, "", reminder}));

    auto *save = f.find<QPushButton>("SaveToFlashButton");
    QVERIFY(save->isEnabled());
    // Saving writes the flash at once, marks the link busy, starts a 3 s delay and disables Save
    // until it ends; SetSettingsNotChanged is the last report of the save.
    save->click();
    QVERIFY(f.link.flashBusy());
    QVERIFY(f.timer("flashDelayTimer")->isActive());
    QCOMPARE(f.timer("flashDelayTimer")->interval(), 3000);
    QVERIFY(!save->isEnabled());
    QCOMPARE(int(f.sim.wheelBase.settings.flash.profiles[1].overallstrength), 80);
    QCOMPARE(f.sim.wheelBase.receivedReports().back().code(),
             uint8_t(Command::SetSettingsNotChanged));

    f.sim.wheelBase.clearReceivedReports();
    f.passes(1); // held off
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    // Only the end of the delay enables Save again; the following pass then stops the blink and
    // shows the green up-to-date text, which later blink ticks leave alone.
    f.window->flash_delay_elapsed();
    QVERIFY(save->isEnabled());
    f.passes(1);
    QVERIFY(!f.timer("blinkTimer")->isActive()); // saved: the pass shows it steadily
    QCOMPARE(
        f.labelText("savesettingslabel"),
        QString("<span style=\"color:#008800;\">Settings up to date in permanent memory</span>"));
    f.window->settingschangedblink();
    QCOMPARE(
        f.labelText("savesettingslabel"),
        QString("<span style=\"color:#008800;\">Settings up to date in permanent memory</span>"));
}

void SettingsEditingTest::saveRightAfterAnEdit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("wheelDegrees"); // where the wheel stands at the save
    QTest::addColumn<int>("bumpstopRange");
    QTest::addColumn<int>("flashStrength"); // what the flash holds after the click
    QTest::addColumn<bool>("stillPending");
    QTest::newRow("operational: the edit is saved")
        << int(kOperationalMode) << 0 << 0 << 80 << false;
    // The end stops would start at 420 degrees, where the wheel stands.
    QTest::newRow("unsafe: nothing is saved") << int(kOperationalMode) << 420 << 20 << 60 << true;
    // Mode 10 is simply a mode other than kOperationalMode; in both held rows the flash keeps its
    // earlier strength of 60.
    QTest::newRow("not operational: the edit waits") << 10 << 0 << 0 << 60 << true;
}

// A person moves a control and presses Save at once, before auto-apply's
// next tick: the edit must reach the flash or stay pending, never be lost.
void SettingsEditingTest::saveRightAfterAnEdit()
{
    QFETCH(int, mode);
    QFETCH(int, wheelDegrees);
    QFETCH(int, bumpstopRange);
    QFETCH(int, flashStrength);
    QFETCH(bool, stillPending);
    WindowFixture f;
    f.sim.wheelBase.inputs.wheelPosition = positionFor(wheelDegrees, 900);
    f.startUp();
    f.sim.wheelBase.firmware.operatingMode = mode;
    f.passes(1);
    f.find<QSpinBox>("endstopanglespinBox")->setValue(bumpstopRange);
    f.find<QSlider>("OverallGainSlider")->setValue(80);
    // Save is clicked with no auto-apply in between, so the save itself must carry the pending
    // edit to the device when it can.
    f.find<QPushButton>("SaveToFlashButton")->click();

    QCOMPARE(int(f.sim.wheelBase.settings.flash.profiles[1].overallstrength), flashStrength);
    QCOMPARE(f.window->settingsModel.settingsChanged, stillPending);
    // Only in the saved row do both device copies hold 80, with nothing left unsaved.
    if (mode == kOperationalMode && !stillPending) {
        QCOMPARE(int(deviceProfile(f, 1).overallstrength), 80);
        QVERIFY(!f.sim.wheelBase.settings.unsaved());
    }
    // A non-zero bumpstop marks the unsafe row: Save turns disabled and no SaveToFlash goes out.
    if (bumpstopRange != 0) {
        QVERIFY(!f.find<QPushButton>("SaveToFlashButton")->isEnabled());
        QCOMPARE(sent(f, Command::SaveToFlash), size_t(0));
    }
    // Once the device is operational again the waiting edit goes out.
    if (mode != kOperationalMode) {
        // The flash delay must pass before the held edit can go out on the next operational pass
        // and auto-apply.
        f.sim.clock.advance(kFlashDelayMs);
        f.window->flash_delay_elapsed();
        f.sim.wheelBase.firmware.operatingMode = kOperationalMode;
        f.passes(1);
        f.window->autoApplySettings();
        QCOMPARE(int(deviceProfile(f, 1).overallstrength), 80);
    }
}

void SettingsEditingTest::reloadBringsTheFlashCopyBack()
{
    WindowFixture f;
    f.startUp();
    f.find<QSlider>("sinehorizontalSlider")->setValue(20);
    f.window->autoApplySettings();
    QCOMPARE(int(deviceProfile(f, 1).dxsinegain), 20);

    // Reload puts the flash copy, sine gain 100, back into the working copy at once; the window
    // shows it only after the delay ends and a pass reads the data again.
    f.find<QPushButton>("ReloadFlashButton")->click();
    QVERIFY(f.link.flashBusy());
    QCOMPARE(int(deviceProfile(f, 1).dxsinegain), 100);
    f.window->flash_delay_elapsed();
    f.passes(1);
    QCOMPARE(f.find<QSlider>("sinehorizontalSlider")->value(), 100);
    QCOMPARE(f.labelText("sinestrengthlabel"), QString("100%"));
    QCOMPARE(int(f.data.profileList[1]->dxsinegain), 100);
}

void SettingsEditingTest::editsWaitForOperationalMode()
{
    WindowFixture f;
    f.startUp();
    // In a non-operational mode the edit is kept and nothing is sent; settingsChanged stays set
    // until a pass sees the operational mode.
    f.sim.wheelBase.firmware.operatingMode = 10;
    f.passes(1);
    f.find<QSlider>("squarehorizontalSlider")->setValue(150);
    f.sim.wheelBase.clearReceivedReports();
    f.window->autoApplySettings();
    QCOMPARE(sent(f, Command::SetProfileData), size_t(0));
    QVERIFY(f.window->settingsModel.settingsChanged);

    f.sim.wheelBase.firmware.operatingMode = kOperationalMode;
    f.passes(1);
    f.window->autoApplySettings();
    QCOMPARE(int(deviceProfile(f, 1).dxsquaregain), 150);
    QVERIFY(!f.window->settingsModel.settingsChanged);
}

void SettingsEditingTest::unsafeEditIsHeldBack()
{
    WindowFixture f;
    // 420 degrees is where bumpstops of 20 would start acting on a 900 range: 450 − 10 − 20.
    f.sim.wheelBase.inputs.wheelPosition = positionFor(420, 900);
    f.startUp();
    // Bumpstops 20 degrees in: the effect would start at 420, where the wheel is.
    f.find<QSpinBox>("endstopanglespinBox")->setValue(20);
    f.sim.wheelBase.clearReceivedReports();
    f.window->autoApplySettings();
    QCOMPARE(f.labelText("unsafesettingsnote"),
             QString("Unsafe to apply or save settings - would cause immediate torque!"));
    QCOMPARE(f.find<QLabel>("unsafesettingsnote")->styleSheet(), QString("QLabel { color: red;}"));
    QVERIFY(!f.find<QPushButton>("SaveToFlashButton")->isEnabled());
    // The unsafe check stops the whole apply: no report of any kind goes out, and a following pass
    // does not enable Save again.
    QVERIFY(f.sim.wheelBase.receivedReports().empty());
    f.passes(1);
    QVERIFY(!f.find<QPushButton>("SaveToFlashButton")->isEnabled());

    // Once the wheel is back at centre, a wheel frame updates the angle the check uses, and the
    // next auto-apply sends the held bumpstop and clears the note.
    f.sim.wheelBase.inputs.wheelPosition = positionFor(0, 900);
    f.wheelFrame();
    f.window->autoApplySettings();
    QCOMPARE(f.labelText("unsafesettingsnote"), QString());
    QVERIFY(f.find<QPushButton>("SaveToFlashButton")->isEnabled());
    QCOMPARE(int(deviceProfile(f, 1).bumbstoprange), 20);
}

void SettingsEditingTest::saveButtonGoesWithTheConnection()
{
    WindowFixture f;
    f.startUp();
    // A blink tick is run first so Save starts out enabled.
    f.window->settingschangedblink();
    QVERIFY(f.find<QPushButton>("SaveToFlashButton")->isEnabled());
    f.sim.wheelBase.unplug();
    f.wheelFrame(); // the next wheel read notices
    QVERIFY(!f.link.connected);
    // At once, not at a later tick of the reminder.
    QVERIFY(!f.find<QPushButton>("SaveToFlashButton")->isEnabled());
    f.window->settingschangedblink(); // the next 250 ms tick
    QVERIFY(!f.find<QPushButton>("SaveToFlashButton")->isEnabled());
}

void SettingsEditingTest::hardwareControls()
{
    WindowFixture f;
    f.startUp();
    auto *bumpstops = f.find<QCheckBox>("EndstopEnabledcheckbox");
    QVERIFY(bumpstops->isChecked());
    // The click changes the window's hardware data at once and disables the bumpstop range box;
    // the centring spring box enables its strength box the same way.
    bumpstops->click();
    QCOMPARE(int(f.data.hardwareSettings.bumpstopEnabled), 0);
    QVERIFY(!f.find<QWidget>("EndstopRangeSpinBox_6")->isEnabled());
    f.find<QCheckBox>("centeringspringcheckBox")->click();
    QVERIFY(f.find<QWidget>("desktopcenteringspringstrengthspinBox")->isEnabled());
    f.find<QSpinBox>("desktopcenteringspringstrengthspinBox")->setValue(120);
    f.find<QCheckBox>("audibleBeebsCheckBox")->click();
    // One auto-apply sends all three hardware changes; beeps started on, so the click turns them
    // off.
    f.window->autoApplySettings();

    const HardwareSettings &device = f.sim.wheelBase.settings.working.hardware;
    QCOMPARE(int(device.bumpstopEnabled), 0);
    QCOMPARE(int(device.centeringSpringEnabled), 1);
    QCOMPARE(int(device.centeringSpringStrength), 120);
    QCOMPARE(int(device.audibleBeeps), 0);

    // The device turning bumpstops off shows as such after a full refresh.
    f.link.reloadAllRequested = true;
    // A full reload reads the hardware block back, showing the device's bumpstops off and leaving
    // no pending change.
    f.passes(1);
    QVERIFY(!bumpstops->isChecked());
    QVERIFY(!f.window->settingsModel.settingsChanged);
}

QTEST_MAIN(SettingsEditingTest)
#include "tst_settingsediting.moc"

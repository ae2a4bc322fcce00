#include "actionscolumn.h"
#include "windowfixture.h"
#include "wrapheight.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

namespace {
// Layouts that change ask their parents' layouts to run, round by round;
// a window that grows is resized after.
void settle()
{
    for (int round = 0; round < 8; ++round)
        QApplication::processEvents();
}

// Every label a person can see now that has less room than its text needs:
// a wrapped one lower than its lines, any other narrower than its text.
QStringList crampedLabels(QWidget *window)
{
    QStringList cramped;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const bool tooLow =
            label->wordWrap() && label->height() < label->heightForWidth(label->width());
        const bool tooNarrow =
            !label->wordWrap() && label->width() < label->minimumSizeHint().width();
        if (tooLow || tooNarrow)
            cramped << QStringLiteral("%1 (%2x%3)")
                           .arg(label->objectName())
                           .arg(label->width())
                           .arg(label->height());
    }
    return cramped;
}

// The states whose texts run longest, each reached the way a running window
// meets it.
enum class LongText
{
    NoPermission,
    NotAnswering,
    EveryDriveFault,
    EveryFaultNamed,
    EveryEffect,
    NoTorqueConstant
};
} // namespace
Q_DECLARE_METATYPE(LongText)

// The main window at its default size shows all of every text in the
// states that make its texts longest.
class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingClippedAtTheDefaultSize_data();
    void nothingClippedAtTheDefaultSize();
    void longTextsKeepTheWindowSize_data();
    void longTextsKeepTheWindowSize();
    void roomForLongTextsStaysOnTheScreen_data();
    void roomForLongTextsStaysOnTheScreen();
    void profileNameFieldShowsAWholeName();
    void blinkingReminderMovesNothing();
    void tabFollowsTheReadingOrder();
};

void WindowLayoutTest::nothingClippedAtTheDefaultSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("driveUsbConfig");

    QTest::newRow("operational") << 11 << false;
    QTest::newRow("drive USB configuration") << 16 << true;
    QTest::newRow("drive firmware error") << 21 << false;
}

void WindowLayoutTest::nothingClippedAtTheDefaultSize()
{
    QFETCH(int, mode);
    QFETCH(bool, driveUsbConfig);

    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.sim.wheelBase.firmware.operatingMode = mode;
    f.sim.wheelBase.firmware.driveFaults = 0xFFFE; // the longest fault line
    f.sim.wheelBase.setEffects(0x1FFF, 0x1FFF);    // every effect, all bold
    f.view<ActionsColumn>()->showKelvaConfigMode(driveUsbConfig);
    f.startUp();
    f.passes(1);

    auto *tabs = f.find<QTabWidget>("tabWidget");
    QStringList cramped;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        settle();
        const QString page = tabs->widget(tab)->objectName();
        snapshot(f.window.get(), QStringLiteral("mainwindow-%1-%2")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()), page));
        for (const QString &label : crampedLabels(f.window.get()))
            cramped << page + QLatin1Char(':') + label;
        if (f.find<QWidget>("statusgroupBox")->geometry().intersects(tabs->geometry()))
            cramped << page + QStringLiteral(": the tabs cover the status");
    }
    QVERIFY2(cramped.isEmpty(), qPrintable(cramped.join(QStringLiteral(", "))));

    // The wheel is drawn whatever the mode, not only once wheel frames run.
    auto *wheel = f.find<QLabel>("wheelLabel");
    tabs->setCurrentWidget(f.find<QWidget>("OverviewTab"));
    const QImage drawn = wheel->grab().toImage();
    QVERIFY(drawn.pixelColor(drawn.rect().center()).alpha() > 0);
}

void WindowLayoutTest::longTextsKeepTheWindowSize_data()
{
    QTest::addColumn<LongText>("state");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("narrowest"); // the width the demo may narrow the window to

    QTest::newRow("no permission") << LongText::NoPermission << "OverviewTab" << false;
    QTest::newRow("no permission, narrowest") << LongText::NoPermission << "OverviewTab" << true;
    QTest::newRow("not answering") << LongText::NotAnswering << "OverviewTab" << false;
    QTest::newRow("every drive fault") << LongText::EveryDriveFault << "OverviewTab" << false;
    QTest::newRow("every fault named, longest mode line, every effect")
        << LongText::EveryFaultNamed << "OverviewTab" << false;
    QTest::newRow("every fault named, narrowest")
        << LongText::EveryFaultNamed << "OverviewTab" << true;
    QTest::newRow("every effect") << LongText::EveryEffect << "OverviewTab" << false;
    QTest::newRow("torque constant missing")
        << LongText::NoTorqueConstant << "ProfilesTab" << false;
    QTest::newRow("torque constant missing, narrowest")
        << LongText::NoTorqueConstant << "ProfilesTab" << true;
}

// A text that appears after start wraps within the window as it is: a window
// that grows by itself covers what stands beside it.
void WindowLayoutTest::longTextsKeepTheWindowSize()
{
    QFETCH(LongText, state);
    QFETCH(QString, tab);
    QFETCH(bool, narrowest);

    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.find<QTabWidget>("tabWidget")->setCurrentWidget(f.find<QWidget>(qPrintable(tab)));
    if (narrowest)
        f.window->resize(f.window->minimumSizeHint().width(), f.window->height());
    settle();
    const QSize shown = f.window->size();
    f.startUp();

    auto &wheelBase = f.sim.wheelBase;
    switch (state) {
    case LongText::NoPermission:
        wheelBase.setAccessDenied(true);
        wheelBase.unplug();
        f.passes(1);
        wheelBase.replug();
        f.sim.clock.advance(wheelBase.reenumerateDelayMs);
        f.passes(1);
        QVERIFY(f.find<QPushButton>("allowaccesspushButton")->isVisible());
        break;
    case LongText::NotAnswering:
        wheelBase.setAnswering(false);
        f.passes(1);
        break;
    case LongText::EveryDriveFault:
        wheelBase.firmware.driveFaults = 0xFFFE;
        f.passes(1);
        break;
    case LongText::EveryFaultNamed:
        // Without the undervoltage the FOV advice does not replace the
        // faults before it: the longest fault line, beside the longest mode line.
        wheelBase.firmware.operatingMode = 21;
        wheelBase.firmware.driveFaults = 0xFFBE;
        wheelBase.setEffects(0x1FFF, 0x1FFF);
        f.passes(1);
        break;
    case LongText::EveryEffect:
        wheelBase.setEffects(0x1FFF, 0x1FFF);
        f.passes(1);
        break;
    case LongText::NoTorqueConstant:
        // Another wheel base, one whose motor is not set up, plugged in.
        wheelBase.unplug();
        f.passes(1);
        wheelBase.settings.working.hardware.torqueConstant = 0;
        wheelBase.replug();
        f.sim.clock.advance(wheelBase.reenumerateDelayMs);
        f.passes(2);
        QCOMPARE(f.labelText("maximumTorqueLabel"), QString("Torque Constant missing"));
        break;
    }
    settle();
    snapshot(f.window.get(),
             QStringLiteral("longtext-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
    QCOMPARE(f.window->size(), shown);
    const QStringList cramped = crampedLabels(f.window.get());
    QVERIFY2(cramped.isEmpty(), qPrintable(cramped.join(QStringLiteral(", "))));
}

void WindowLayoutTest::roomForLongTextsStaysOnTheScreen_data()
{
    QTest::addColumn<int>("needed");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("screenRoom");
    QTest::addColumn<int>("held");

    QTest::newRow("room to spare") << 800 << 900 << 1000 << 900;
    QTest::newRow("cut at the screen's edge") << 800 << 900 << 850 << 850;
    QTest::newRow("too tall for the screen anyway") << 900 << 1000 << 850 << 1000;
}

// The room for texts that may never appear does not push a window that fits
// its screen past the screen's edge.
void WindowLayoutTest::roomForLongTextsStaysOnTheScreen()
{
    QFETCH(int, needed);
    QFETCH(int, wanted);
    QFETCH(int, screenRoom);
    QFETCH(int, held);
    QCOMPARE(roomToHold(needed, wanted, screenRoom), held);
}

void WindowLayoutTest::profileNameFieldShowsAWholeName()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.startUp();
    f.find<QTabWidget>("tabWidget")->setCurrentWidget(f.find<QWidget>("ProfilesTab"));
    QApplication::processEvents();

    auto *name = f.find<QLineEdit>("profilenamelineEdit");
    const QString longest = QStringLiteral("Wet track (GT3) Monza 22");
    QCOMPARE(longest.size(), name->maxLength());
    name->setText(longest);
    // A name that does not fit scrolls: its end is then less far from its
    // start than the text is wide. The scroll is settled by painting.
    name->home(false);
    name->repaint();
    const int start = name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    name->end(false);
    name->repaint();
    const int end = name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    QCOMPARE(end - start, name->fontMetrics().horizontalAdvance(longest));
}

// "Settings updated - save to make permanent" blinks; the buttons under it
// stand still in both phases, so a click meant for one never hits another.
void WindowLayoutTest::blinkingReminderMovesNothing()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.startUp();
    f.find<QSlider>("OverallGainSlider")->setValue(80);
    f.window->autoApplySettings();
    f.passes(1); // the device now holds unsaved settings

    QStringList placesPerPhase[2];
    for (int tick = 0; tick < 4; ++tick) {
        f.window->settingschangedblink();
        settle();
        QStringList places;
        for (const char *name :
             {"ReloadFlashButton", "resetFFBpushbutton", "configureanalogspushbutton",
              "RestartEverythingFromScratchButton"}) {
            auto *button = f.find<QPushButton>(name);
            const QPoint at = button->mapTo(f.window.get(), QPoint());
            places << QStringLiteral("%1 %2,%3").arg(name).arg(at.x()).arg(at.y());
        }
        placesPerPhase[tick % 2] = places;
        snapshot(f.window.get(), QStringLiteral("blink-phase%1").arg(tick % 2));
    }
    QVERIFY(f.labelText("savesettingslabel").contains("save to make permanent"));
    QCOMPARE(placesPerPhase[0], placesPerPhase[1]);
}

// Tab goes through the window as a person reads it: the status, the tabs,
// each tab's parts from the top, then the column beside them. The window is
// put together from parts, and a part made out of turn would be reached out
// of turn.
void WindowLayoutTest::tabFollowsTheReadingOrder()
{
    WindowFixture f;
    const QStringList readingOrder = {"allowaccesspushButton",      "tabWidget",
                                      "resetWheelCenterpushButton", "selectprofilecomboBox",
                                      "exportprofilespushButton",   "SteeringAngleSpinBox",
                                      "kelvaFilterComboBox",        "gamerulestableWidget",
                                      "audibleBeebsCheckBox",       "motorconfigpushbutton",
                                      "SaveToFlashButton",          "setverbositypushButton",
                                      "diagnosepushButton",         "fwupdatepushButton"};
    QStringList tabOrder;
    QWidget *widget = f.window.get();
    do {
        widget = widget->nextInFocusChain();
        if (readingOrder.contains(widget->objectName()))
            tabOrder << widget->objectName();
    } while (widget != f.window.get());
    QCOMPARE(tabOrder, readingOrder);
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"

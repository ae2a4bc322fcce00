#include "actionscolumn.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "windowfixture.h"

#include <QTabBar>
#include <QtTest>

namespace {
// The widgets painted while it lives, by object name.
class PaintLog : public QObject
{
public:
    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    QStringList painted;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << object->objectName();
        return false;
    }
};

// What a pass left for later: polish, layout, paint. A layout that changes
// asks its parent's layout to run, in the next round.
void settle()
{
    for (int round = 0; round < 8; ++round)
        QApplication::processEvents();
}

} // namespace

// A window that shows nothing new costs nothing: the once-a-second status
// pass and the live display repaint only what changed.
class QuietPassesTest : public QObject
{
    Q_OBJECT

private slots:
    void unchangedPassPaintsNothing_data();
    void unchangedPassPaintsNothing();
    void turningWheelPaintsOnlyWhatMoved();
    void tabWidgetStillLaysOutWhatGrew();
    void enabledStateFollowsWhatTheWidgetWasTold();
    void activeProfileNamedInThePassThatReadIt();
};

void QuietPassesTest::unchangedPassPaintsNothing_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("driveUsbConfig");
    QTest::addColumn<bool>("estopAndFaults");

    QTest::newRow("operational") << true << 11 << false << false;
    QTest::newRow("a mode with a colour of its own") << true << 2 << false << false;
    QTest::newRow("a mode that keeps the colour") << true << 3 << false << false;
    QTest::newRow("drive USB configuration") << true << 16 << true << false;
    QTest::newRow("E-stop pressed, drive faults") << true << 11 << false << true;
    QTest::newRow("no device") << false << 11 << false << false;
}

void QuietPassesTest::unchangedPassPaintsNothing()
{
    QFETCH(bool, attached);
    QFETCH(int, mode);
    QFETCH(bool, driveUsbConfig);
    QFETCH(bool, estopAndFaults);

    WindowFixture f(attached);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.sim.wheelBase.firmware.operatingMode = mode;
    f.sim.wheelBase.setEffects(0x801, 0x800);
    if (estopAndFaults) {
        f.sim.wheelBase.pressEstop(true);
        f.sim.wheelBase.firmware.driveFaults = 0x02 | 0x400;
    }
    f.view<ActionsColumn>()->showKelvaConfigMode(driveUsbConfig);
    f.startUp();
    f.passes(1);
    settle();

    PaintLog log;
    f.passes(1);
    f.wheelFrame();
    settle();
    QCOMPARE(log.painted, QStringList());

    // The same window does paint what changes.
    if (attached) {
        f.sim.wheelBase.firmware.busErrorCounter = 7;
        f.passes(1);
        settle();
        QVERIFY(log.painted.contains("wlbusfaultslabel"));
    }
}

// A frame that turns the wheel and moves a pedal paints the picture, the
// angle and that pedal's value; the tab around them stays as it was.
void QuietPassesTest::turningWheelPaintsOnlyWhatMoved()
{
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.sim.wheelBase.inputs.pins[1] = 30000; // the brake pedal
    f.startUp();
    settle();

    PaintLog log;
    f.sim.wheelBase.inputs.wheelPosition = 40000;
    f.sim.wheelBase.inputs.pins[1] = 40000;
    f.wheelFrame();
    settle();
    for (const char *moved : {"wheelLabel", "WheelDegreesLabel", "BrakeLabel", "BrakeProgressBar"})
        QVERIFY2(log.painted.contains(moved), moved);
    for (const char *still : {"yLabel", "buttonsLabel", "brakeaxiscaptionlabel",
                              "wheelpositioncaptionlabel", "qt_tabwidget_tabbar"})
        QVERIFY2(!log.painted.contains(still), still);
}

// What holds back the tab widget's layout passes must let one through when
// it needs another layout: a tab's title grown longer widens the tab bar.
void QuietPassesTest::tabWidgetStillLaysOutWhatGrew()
{
    WindowFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    settle();
    QTabBar *bar = f.find<QTabWidget>("tabWidget")->tabBar();
    const int before = bar->width();
    bar->setTabText(0, bar->tabText(0) + QStringLiteral(" and a good deal more"));
    settle();
    QVERIFY2(bar->width() > before, qPrintable(QString::number(bar->width())));
    QCOMPARE(bar->width(), bar->sizeHint().width());
}

// A widget inside a disabled parent reads disabled whatever it was told; the
// helper must still pass a change on, or the widget comes back wrong with
// its parent.
void QuietPassesTest::enabledStateFollowsWhatTheWidgetWasTold()
{
    QWidget parent;
    QWidget *child = new QWidget(&parent);

    parent.setEnabled(false);
    quiet::setEnabled(child, false);
    parent.setEnabled(true);
    QVERIFY(!child->isEnabled());

    parent.setEnabled(false);
    quiet::setEnabled(child, true);
    parent.setEnabled(true);
    QVERIFY(child->isEnabled());
}

void QuietPassesTest::activeProfileNamedInThePassThatReadIt()
{
    WindowFixture f;
    SettingsStore &settings = f.sim.wheelBase.settings;
    const QString name = profileName(*settings.profile(settings.activeProfile));
    QVERIFY(!name.isEmpty());

    f.passes(2); // the one-time checks, then the first read of the profiles
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), name);

    // And so after a reconnect.
    f.sim.wheelBase.unplug();
    f.passes(1);
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), QString("Unknown"));
    f.sim.wheelBase.replug();
    f.sim.clock.advance(f.sim.wheelBase.reenumerateDelayMs);
    f.passes(1);
    QVERIFY(f.link.connected);
    QCOMPARE(f.labelText("activeprofilestatusfieldlabel"), name);
}

QTEST_MAIN(QuietPassesTest)
#include "tst_quietpasses.moc"

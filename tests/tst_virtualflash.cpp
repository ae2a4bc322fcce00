/*
 * Checks that the simulated wheel base keeps its flash in the file named by keepFlashIn, which
 * reads that file at once. A setting saved to flash in one fixture comes back in a new fixture
 * with a new window. A missing, empty, truncated, bit-flipped or foreign file is instead reported
 * in the log and replaced by factory settings.
 */
#include "flashfile.h"
#include "windowfixture.h"

#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

// The virtual wheel base keeps its flash across runs of the demo.
class VirtualFlashTest : public QObject
{
    Q_OBJECT

private slots:
    void savedSettingsComeBackAfterARestart();
    void unusableFileGivesFactorySettings_data();
    void unusableFileGivesFactorySettings();
};

void VirtualFlashTest::savedSettingsComeBackAfterARestart()
{
    QTemporaryDir dir;
    // The sub folder does not exist yet; saving must still produce the file.
    const QString path = dir.filePath("sub/flash.bin");
    {
        WindowFixture f;
        f.sim.wheelBase.keepFlashIn(path);
        f.startUp();
        f.find<QSlider>("OverallGainSlider")->setValue(33);
        // Applies the slider value to the device before the save to flash.
        f.window->autoApplySettings();
        f.find<QPushButton>("SaveToFlashButton")->click();
        QVERIFY(QFile::exists(path));
    }
    // The program starts again: a new virtual wheel base, a new window.
    WindowFixture f;
    // Captures from before keepFlashIn, because that is where the file is read; a good file logs
    // nothing.
    LogCapture log;
    f.sim.wheelBase.keepFlashIn(path);
    QVERIFY(log.lines().isEmpty());
    f.startUp();
    QCOMPARE(f.find<QSlider>("OverallGainSlider")->value(), 33);
    QCOMPARE(int(f.sim.wheelBase.settings.flash.profiles[1].overallstrength), 33);
    // The loaded flash also becomes the working settings, so nothing is unsaved.
    QVERIFY(!f.sim.wheelBase.settings.unsaved());
}

void VirtualFlashTest::unusableFileGivesFactorySettings_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("problem");

    SettingsImage image = SettingsStore::factoryDefaults();
    // A value unlike the factory one, so a file that loaded anyway would show 5.
    image.profiles[1].overallstrength = 5;
    QTemporaryDir dir;
    QString ignored;
    QVERIFY(saveFlashFile(dir.filePath("good"), image, ignored));
    QFile good(dir.filePath("good"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    QByteArray flipped = whole;
    // Flips the lowest bit of byte 40, so the file differs from a good one in a single bit.
    flipped[40] = char(flipped[40] ^ 0x01);

    // A null array means write no file; the empty but non-null one in the next row writes a file
    // of zero bytes.
    QTest::newRow("missing") << QByteArray() << "no saved settings";
    QTest::newRow("empty") << QByteArray("", 0) << "damaged";
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << "damaged";
    QTest::newRow("one bit flipped") << flipped << "damaged";
    QTest::newRow("something else") << QByteArray("[General]\nkey=value\n") << "damaged";
}

void VirtualFlashTest::unusableFileGivesFactorySettings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("flash.bin");
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SimulatedDevice sim;
    sim.wheelBase.settings.working.profiles[1].overallstrength = 77; // whatever ran before
    LogCapture log;
    sim.wheelBase.keepFlashIn(path);
    QVERIFY2(log.contains(problem) && log.contains("factory settings"),
             qPrintable(log.lines().join('|')));
    // Neither the 77 set before nor the 5 from the good image survives: the working profile holds
    // the factory value.
    QCOMPARE(int(sim.wheelBase.settings.working.profiles[1].overallstrength), 60);
    QCOMPARE(int(sim.wheelBase.settings.flash.profileCount), 4);
}

QTEST_MAIN(VirtualFlashTest)
#include "tst_virtualflash.moc"

/*
 * Checks the version comparisons and the VERSION file reader against table rows. isOlder compares
 * major, then minor, then build, so an earlier part decides whatever the later ones are.
 * isTooNewForTool flags a higher major or minor, but not a newer build alone.
 * readIncludedFirmwareVersion gives 0.0.0 for a missing file.
 */
#include "firmwareversion.h"

#include <QTemporaryDir>
#include <QtTest>

// Registering the type lets the data tables and QFETCH carry it.
Q_DECLARE_METATYPE(FirmwareVersion)

// Which device firmware counts as older than the shipped image, or newer than
// the tool can handle.
class FirmwareVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void olderThanTheImage_data();
    void olderThanTheImage();
    void tooNewForTheTool_data();
    void tooNewForTheTool();
    void versionFile();
};

void FirmwareVersionTest::olderThanTheImage_data()
{
    QTest::addColumn<FirmwareVersion>("device");
    QTest::addColumn<bool>("older");
    // The image is 0.9.2.
    QTest::newRow("same") << FirmwareVersion{0, 9, 2} << false;
    QTest::newRow("older build") << FirmwareVersion{0, 9, 1} << true;
    // 0.8.9 is older than 0.9.2 although its build is higher, because minor decides before build.
    QTest::newRow("older minor, newer build") << FirmwareVersion{0, 8, 9} << true;
    // 1.0.0 is newer because major decides first.
    QTest::newRow("newer major, lower minor and build") << FirmwareVersion{1, 0, 0} << false;
    QTest::newRow("newer minor, lower build") << FirmwareVersion{0, 10, 0} << false;
    QTest::newRow("newer build") << FirmwareVersion{0, 9, 3} << false;
}

void FirmwareVersionTest::olderThanTheImage()
{
    QFETCH(FirmwareVersion, device);
    QFETCH(bool, older);
    QCOMPARE(isOlder(device, {0, 9, 2}), older);
}

void FirmwareVersionTest::tooNewForTheTool_data()
{
    QTest::addColumn<FirmwareVersion>("device");
    QTest::addColumn<bool>("tooNew");
    QTest::newRow("same") << FirmwareVersion{0, 9, 2} << false;
    // A newer build alone is not too new; only a higher major or minor is.
    QTest::newRow("newer build only") << FirmwareVersion{0, 9, 7} << false;
    QTest::newRow("newer minor") << FirmwareVersion{0, 10, 0} << true;
    QTest::newRow("newer major") << FirmwareVersion{1, 0, 0} << true;
    QTest::newRow("older") << FirmwareVersion{0, 8, 0} << false;
}

void FirmwareVersionTest::tooNewForTheTool()
{
    QFETCH(FirmwareVersion, device);
    QFETCH(bool, tooNew);
    QCOMPARE(isTooNewForTool(device, {0, 9, 2}), tooNew);
}

void FirmwareVersionTest::versionFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("VERSION");
    // A missing file reads as 0.0.0.
    QCOMPARE(readIncludedFirmwareVersion(path), (FirmwareVersion{0, 0, 0}));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file names only major and minor, so the build reads as 0.
    file.write("[Quorvane_Included_Firmware_Version]\nmajorversion=1\nminorversion=12\n");
    file.close();
    QCOMPARE(readIncludedFirmwareVersion(path), (FirmwareVersion{1, 12, 0}));
}

QTEST_GUILESS_MAIN(FirmwareVersionTest)
#include "tst_firmwareversion.moc"

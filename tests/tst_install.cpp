/*
 * Runs cmake --install on the build into a temporary prefix once, in initTestCase, and then checks
 * the installed tree. It checks the programs and shared files, and the menu entry with
 * desktop-file-validate and the files that entry names. It checks the udev rule and metainfo
 * modaliases for both product ids, --help with no display, the version line from four program
 * locations, and a simulated CLI status run. Every test reads the same prefix through at(), so all
 * of them depend on the install having succeeded.
 */
#include "deviceids.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// exitCode stays -1 when the process timed out, failed to start or did not exit normally, so a
// check for 0 fails in each of these cases.
struct Run
{
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Merged channels keep stdout and stderr in the order the program wrote them. The wait is capped
// at 60 s.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that fails to start also ends up here, because waitForFinished returns false.
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    Run result;
    // A crash reports NormalExit as false, so its exit code, which has no meaning, is replaced by
    // -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty file look
// the same; callers check isEmpty.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// `cmake --install` into a scratch prefix, looked at the way a desktop, udev
// and a user see it.
class InstallTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programsAndSharedFiles();
    void menuEntryIsValidAndNamesWhatIsInstalled();
    void udevRuleAndSoftwareCentreEntryCoverBothModes();
    void helpPrintsUsageWithoutADisplay_data();
    void helpPrintsUsageWithoutADisplay();
    void programsFindTheirVersionFile_data();
    void programsFindTheirVersionFile();
    void installedCliRuns();

private:
    // The prefix lives as long as the test object, so every slot sees the one install, and the
    // directory is removed when the object goes.
    QTemporaryDir prefix;
    QString at(const QString &relative) const { return prefix.filePath(relative); }
};

void InstallTest::initTestCase()
{
    QVERIFY(prefix.isValid());
    // The cmake command and the build directory come in as compile-time macros.
    const Run install =
        run(QStringLiteral(QUORVANE_CMAKE_COMMAND),
            {"--install", QStringLiteral(QUORVANE_BUILD_DIR), "--prefix", prefix.path()});
    // The install's own output is printed when it fails.
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void InstallTest::programsAndSharedFiles()
{
    for (const char *program : {"bin/quorvane-config", "bin/quorvane-cli"}) {
        const QFileInfo info(at(program));
        QVERIFY2(info.isFile() && info.isExecutable(), program);
    }
    QVERIFY(QFileInfo(at("share/quorvane-config/VERSION")).isFile());
    QVERIFY(QFileInfo(at("share/doc/quorvane-config/copyright")).isFile());
    QVERIFY(QFileInfo(at("share/doc/quorvane-config/changelog.gz")).isFile());
#ifdef QUORVANE_HAS_MAN_PAGES
    for (const char *page :
         {"share/man/man1/quorvane-config.1.gz", "share/man/man1/quorvane-cli.1.gz"})
        QVERIFY2(QFileInfo(at(page)).size() > 0, page);
#endif
    // The made-up drive configuration is for trying the build, never for a real drive.
    const QString demoDrc = QStringLiteral("share/quorvane-config-demo/demo-virtual-motor.drc");
    // The demo drive file must exist in the build tree but must not be installed.
    QVERIFY(QFileInfo(QStringLiteral(QUORVANE_BUILD_DIR "/") + demoDrc).isFile());
    QVERIFY(!QFileInfo::exists(at(demoDrc)));
    const QString besideShipped = QStringLiteral("share/quorvane-config/demo-virtual-motor.drc");
    // It must not sit beside the shipped files either, in the build tree or the prefix.
    QVERIFY(!QFileInfo::exists(QStringLiteral(QUORVANE_BUILD_DIR "/") + besideShipped));
    QVERIFY(!QFileInfo::exists(at(besideShipped)));
    // format() and size() come from the image header, so a missing or non-PNG file fails the
    // comparison.
    for (int size : {48, 64, 128, 256}) {
        QImageReader icon(
            at(QStringLiteral("share/icons/hicolor/%1x%1/apps/quorvane-config.png").arg(size)));
        QCOMPARE(icon.format(), QByteArray("png"));
        QCOMPARE(icon.size(), QSize(size, size));
    }
}

void InstallTest::menuEntryIsValidAndNamesWhatIsInstalled()
{
    const QString entry = at("share/applications/quorvane-config.desktop");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    // Warnings count too: the validator must exit 0 and print nothing.
    QVERIFY2(validate.exitCode == 0 && validate.output.isEmpty(), qPrintable(validate.output));

    // A .desktop file uses the same group and key=value syntax, so QSettings in INI format can
    // read its keys.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    const QString exec = desktop.value(QStringLiteral("Exec")).toString();
    // Exec must be a bare program name found in bin/; an absolute path or added arguments would
    // fail this lookup.
    QVERIFY2(QFileInfo(at("bin/" + exec)).isExecutable(), qPrintable(exec));
    const QString icon = desktop.value(QStringLiteral("Icon")).toString();
    QVERIFY2(QFileInfo(at("share/icons/hicolor/256x256/apps/" + icon + ".png")).isFile(),
             qPrintable(icon));
}

void InstallTest::udevRuleAndSoftwareCentreEntryCoverBothModes()
{
    const QString rules = readText(at("lib/udev/rules.d/60-quorvane-config.rules"));
    QVERIFY(!rules.isEmpty());
    // The copy "Allow access..." installs where udev reads an administrator's rules.
    QCOMPARE(readText(at("share/quorvane-config/60-quorvane-config.rules")), rules);
    // Software centres offer the tool when a device with such a modalias is plugged in.
    const QStringList metainfo =
        QDir(at("share/metainfo")).entryList({"*.metainfo.xml"}, QDir::Files);
    // Exactly one metainfo file is expected, since its name is not fixed here.
    QCOMPARE(metainfo.size(), 1);
    const QString entry = readText(at("share/metainfo/" + metainfo[0]));
    // The ids the tool opens by default, operating mode and boot loader.
    const DeviceIds ids;
    // Four lower-case hex digits with zero padding; for example 0x1a2 becomes "01a2".
    auto hex = [](uint16_t id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); };
    for (uint16_t product : {ids.productId, ids.updateModeProductId()}) {
        const QString line = QStringLiteral("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%1\", "
                                            "ATTRS{idProduct}==\"%2\", TAG+=\"uaccess\"")
                                 .arg(hex(ids.vendorId), hex(product));
        // The whole rule line must appear exactly as one of the file's lines.
        QVERIFY2(rules.split('\n').contains(line), qPrintable(line));
        // The kernel writes the ids in upper-case hex there.
        const QString modalias = QStringLiteral("<modalias>usb:v%1p%2d*</modalias>")
                                     .arg(hex(ids.vendorId).toUpper(), hex(product).toUpper());
        QVERIFY2(entry.contains(modalias), qPrintable(modalias));
    }
}

void InstallTest::helpPrintsUsageWithoutADisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("window") << "quorvane-config";
    QTest::newRow("command line") << "quorvane-cli";
}

// The manual pages are made from --help during the build, with no display.
void InstallTest::helpPrintsUsageWithoutADisplay()
{
    QFETCH(QString, name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed, the program has no display to connect to.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    const Run help = run(at("bin/" + name), {"--help"}, environment);
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.output.startsWith("Usage: " + name + " "), qPrintable(help.output));
    // --version must be listed among the options, indented by two spaces.
    QVERIFY2(help.output.contains("\n  --version "), qPrintable(help.output));
}

void InstallTest::programsFindTheirVersionFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    // Four rows per program: installed, run from the build tree, copied alone, and copied beside
    // an image with its VERSION file.
    for (const char *name : {"quorvane-config", "quorvane-cli"}) {
        // No image ships with the tool: VERSION alone names none.
        QTest::addRow("%s installed", name)
            << name << "installed"
            << "Shipped firmware image: none (PREFIX/share/quorvane-config/VERSION names 0.9.2)";
        QTest::addRow("%s in the build tree", name)
            << name
            << (QByteArray(name) == "quorvane-cli" ? QUORVANE_CLI_PATH : QUORVANE_CONFIG_PATH)
            << "Shipped firmware image: none (BUILD/share/quorvane-config/VERSION names 0.9.2)";
        QTest::addRow("%s copied away alone", name)
            << name << "alone"
            << "Shipped firmware image: none (no VERSION file beside the "
               "program or in ../share/quorvane-config)";
        // The version comes from the VERSION file written beside the copy, not from the installed
        // one.
        QTest::addRow("%s beside an image and its VERSION", name)
            << name << "with image"
            << "Shipped firmware image: 0.9.3 (ELSEWHERE/bin/"
               "Quorvane-firmware.bootloadable)";
    }
}

void InstallTest::programsFindTheirVersionFile()
{
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // Each row gets a fresh directory for its copies, removed when the row ends.
    QTemporaryDir elsewhere;
    if (program == "installed") {
        program = at("bin/" + name);
    } else if (program == "alone" || program == "with image") {
        const QString copy = elsewhere.filePath("bin/" + name);
        QVERIFY(QDir().mkpath(elsewhere.filePath("bin")));
        QVERIFY(QFile::copy(at("bin/" + name), copy));
        if (program == "with image") {
            // Only the image file's presence and name appear in the expected line; its five bytes
            // are filler.
            QFile image(elsewhere.filePath("bin/Quorvane-firmware.bootloadable"));
            QVERIFY(image.open(QIODevice::WriteOnly) && image.write("image") == 5);
            // QSettings writes the file by the end of this scope at the latest, before the program
            // runs; the three keys give the version the expected line names.
            QSettings versionFile(elsewhere.filePath("bin/VERSION"), QSettings::IniFormat);
            versionFile.beginGroup("Quorvane_Included_Firmware_Version");
            versionFile.setValue("majorversion", 0);
            versionFile.setValue("minorversion", 9);
            versionFile.setValue("buildversion", 3);
        }
        program = copy;
    }
    const Run version = run(program, {"--version"});
    QCOMPARE(version.exitCode, 0);
    // The placeholders become canonical paths, with symbolic links resolved, so they compare equal
    // to paths the program prints in that form.
    expected.replace("PREFIX", QDir(prefix.path()).canonicalPath())
        .replace("BUILD", QDir(QStringLiteral(QUORVANE_BUILD_DIR)).canonicalPath())
        .replace("ELSEWHERE", QDir(elsewhere.path()).canonicalPath());
    // The output must be exactly two lines: the program name with its version, then the firmware
    // image line.
    QCOMPARE(version.output, name + " 0.9.2\n" + expected + "\n");
}

void InstallTest::installedCliRuns()
{
    // The virtual wheel base reads its flash from the data folder: a scratch one.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", home.path());
    // --simulate uses the virtual wheel base, so no device is needed.
    const Run status = run(at("bin/quorvane-cli"), {"--simulate", "status"}, environment);
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.output.contains("Operating mode:      Operational\n"),
             qPrintable(status.output));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"

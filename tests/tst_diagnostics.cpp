#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What quorvane-config prints on the terminal: its diagnostic lines only when
// asked for, by --verbose or by Qt's logging rules, and Qt's notices once.
class DiagnosticsTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyWhenAskedFor_data();
    void onlyWhenAskedFor();
};

void DiagnosticsTest::onlyWhenAskedFor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("deviceLines");
    QTest::addColumn<bool>("windowLines");

    // "window shown" tells the run is far enough; it is the one line asked for here.
    QTest::newRow("by default") << QStringList() << "quorvane.app.info=true" << false << false;
    QTest::newRow("--verbose") << QStringList{"--verbose"} << "" << true << true;
    QTest::newRow("logging rules") << QStringList() << "quorvane.*=true" << true << true;
}

void DiagnosticsTest::onlyWhenAskedFor()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, rules);
    QFETCH(bool, deviceLines);
    QFETCH(bool, windowLines);

    QTemporaryDir scratch; // the virtual wheel base's flash
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVANE_INSTANCE_KEY", "QuorvaneDiagnosticsTest_" + scratch.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("QT_LOGGING_RULES");
    if (!rules.isEmpty())
        environment.insert("QT_LOGGING_RULES", rules);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QUORVANE_CONFIG_PATH),
                  QStringList{"--simulate", "--sim-flash", scratch.filePath("flash")} + arguments);

    QByteArray output;
    for (int i = 0; i < 200 && !output.contains("window shown"); ++i) {
        process.waitForReadyRead(100);
        output += process.readAll();
    }
    process.kill();
    process.waitForFinished(5000);

    QVERIFY2(output.contains("window shown"), output.constData());
    QCOMPARE(output.contains("opened quorvane successfully"), deviceLines);
    QCOMPARE(output.contains("included firmware version file"), windowLines);
    // Qt's notices (the offscreen platform has one per window) once each.
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines)
        QVERIFY2(line.startsWith("quorvane.") || lines.count(line) == 1 || line.isEmpty(),
                 output.constData());
}

QTEST_GUILESS_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"

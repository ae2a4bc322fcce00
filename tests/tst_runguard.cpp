#include "runguard.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <csignal>

namespace {
QString uniqueKey()
{
    return QStringLiteral("QuorvaneTest_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// quorvane-config on the virtual wheel base under its own instance key.
struct ToolProcess
{
    QTemporaryDir scratch; // the virtual wheel base's flash, away from the user's
    QProcess process;

    // tempDir: the copy's temporary folder, where Qt keeps the guard's key files.
    explicit ToolProcess(const QString &key, const QString &tempDir = QString(),
                         const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_INSTANCE_KEY", key);
        if (!tempDir.isEmpty())
            environment.insert("TMPDIR", tempDir);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(
            QStringLiteral(QUORVANE_CONFIG_PATH),
            QStringList{"--simulate", "--sim-flash", scratch.filePath("flash"), "--verbose"} +
                arguments);
    }
    ~ToolProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Up once the device is open (--verbose prints it): the guard is held by then.
    bool waitUntilUp() { return waitFor("opened quorvane successfully"); }
    bool waitFor(const QByteArray &line)
    {
        for (int i = 0; i < 200 && process.state() != QProcess::NotRunning; ++i) {
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            if (output.contains(line))
                return true;
        }
        return false;
    }
    QByteArray output;
};
} // namespace

// One copy of the tool at a time.
class RunGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void keysAreSha1OfKeyAndSalt();
    void secondGuardIsRefusedUntilTheFirstIsGone();
    void secondStartExitsQuietly();
    void secondStartBringsTheWindowForward();
    void startAfterACrashSucceeds();
    void startAfterACrashAndACleanedTempFolderSucceeds();
};

void RunGuardTest::keysAreSha1OfKeyAndSalt()
{
    QCOMPARE(RunGuard::deriveKey("OVQuorvane_Configuration_Tool", "_memLockKey"),
             QString("f2210e88c14785231092671c93ab9e1e3cba062d"));
    QCOMPARE(RunGuard::deriveKey("OVQuorvane_Configuration_Tool", "_sharedmemKey"),
             QString("9209a1d0e4a90f9fa710e1709c521ecb3b06e1c0"));
}

void RunGuardTest::secondGuardIsRefusedUntilTheFirstIsGone()
{
    const QString key = uniqueKey();
    auto first = std::make_unique<RunGuard>(key);
    QVERIFY(first->tryToRun());
    QVERIFY(!first->isAnotherRunning()); // its own segment does not count
    {
        RunGuard second(key);
        QVERIFY(second.isAnotherRunning());
        QVERIFY(!second.tryToRun());
    }
    first.reset();
    RunGuard third(key);
    QVERIFY(third.tryToRun());
}

void RunGuardTest::secondStartExitsQuietly()
{
    const QString key = uniqueKey();
    ToolProcess first(key);
    QVERIFY(first.waitUntilUp());

    ToolProcess second(key);
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(second.process.readAllStandardOutput(), QByteArray()); // never opened the device
    QCOMPARE(first.process.state(), QProcess::Running);
}

// The first copy waits hidden, as started with the desktop session.
void RunGuardTest::secondStartBringsTheWindowForward()
{
    const QString key = uniqueKey();
    ToolProcess first(key, QString(), {"--hidden"});
    QVERIFY(first.waitFor("started hidden"));

    ToolProcess autostarted(key, QString(), {"--hidden"});
    QVERIFY(autostarted.process.waitForFinished(10000));
    QCOMPARE(autostarted.process.exitCode(), 0);
    ToolProcess second(key);
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(second.process.readAllStandardOutput(), QByteArray());
    QVERIFY(first.waitFor("window brought forward for a second start"));
    QCOMPARE(first.output.count("window brought forward"), 1); // not for the --hidden one
    QCOMPARE(first.process.state(), QProcess::Running);
}

void RunGuardTest::startAfterACrashSucceeds()
{
    const QString key = uniqueKey();
    {
        ToolProcess crashed(key);
        QVERIFY(crashed.waitUntilUp());
        ::kill(pid_t(crashed.process.processId()), SIGKILL);
        QVERIFY(crashed.process.waitForFinished(5000));
    }
    ToolProcess next(key);
    QVERIFY(next.waitUntilUp());
    QTest::qWait(300);
    QCOMPARE(next.process.state(), QProcess::Running);
}

// A tmp cleaner (or a new login with another TMPDIR) removes the killed
// copy's key file while its segment lives on. The next copy's new key file
// commonly gets the freed inode, hence the same system key as the old segment.
void RunGuardTest::startAfterACrashAndACleanedTempFolderSucceeds()
{
    QTemporaryDir tempDir;
    const QString key = uniqueKey();
    {
        ToolProcess crashed(key, tempDir.path());
        QVERIFY(crashed.waitUntilUp());
        ::kill(pid_t(crashed.process.processId()), SIGKILL);
        QVERIFY(crashed.process.waitForFinished(5000));
    }
    const QStringList keyFiles =
        QDir(tempDir.path()).entryList({"qipc_sharedmemory_*"}, QDir::Files | QDir::System);
    QCOMPARE(keyFiles.size(), 1);
    QVERIFY(QFile::remove(tempDir.filePath(keyFiles.first())));

    ToolProcess next(key, tempDir.path());
    QVERIFY(next.waitUntilUp());
    QTest::qWait(300);
    QCOMPARE(next.process.state(), QProcess::Running);

    // ... and it still keeps a second copy out.
    ToolProcess second(key, tempDir.path());
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(second.process.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(RunGuardTest)
#include "tst_runguard.moc"

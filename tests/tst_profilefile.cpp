/*
 * Checks the profile file through writeProfileFile, readProfileFile and profileFileText. A written
 * record must read back byte for byte, the text must keep a fixed key order, hand-written or
 * damaged files must read in a defined way, one read must stop at 499 profiles, and a failed write
 * must keep the old file. The helpers build records from newProfileRecord with a name and optional
 * changes, and they compare whole records as raw bytes. Most tests write into one shared temporary
 * folder, each under a file name built from its data tag.
 */
#include "profilefields.h"
#include "profilefile.h"
#include "profiletransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Lets ProfileRecord travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(ProfileRecord)

namespace {
// Starts from newProfileRecord's defaults, so each row states only what differs; change runs after
// the name is set.
ProfileRecord profile(const QString &name, const std::function<void(ProfileRecord &)> &change = {})
{
    ProfileRecord record;
    newProfileRecord(record);
    setProfileName(record, name);
    if (change)
        change(record);
    return record;
}

QByteArray bytesOf(const ProfileRecord &record)
{
    // Every byte of the struct, so a comparison also catches fields that no test names.
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // A QVERIFY in a helper returns only from the helper, and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Profiles named P1 to Pcount, so the last name a read returns shows how far it got.
std::vector<ProfileRecord> numbered(int count)
{
    std::vector<ProfileRecord> profiles;
    for (int i = 1; i <= count; ++i)
        profiles.push_back(profile(QStringLiteral("P%1").arg(i)));
    return profiles;
}
} // namespace

// The profile file: what export writes, what import reads back, and what a
// failed write leaves behind.
class ProfileFileTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTripRestoresEveryByte_data();
    void roundTripRestoresEveryByte();
    void fileHoldsTheKnownKeysInOrder();
    void handWrittenFiles_data();
    void handWrittenFiles();
    void oneImportReadsAtMost499();
    void failedWriteLeavesThePreviousFile();

private:
    QTemporaryDir dir;
};

void ProfileFileTest::roundTripRestoresEveryByte_data()
{
    QTest::addColumn<ProfileRecord>("record");
    QTest::addColumn<QString>("name"); // as the window shows it after the import
    QTest::newRow("new profile") << profile("New Profile") << "New Profile";
    // 200 in an int8_t field is stored as -56, while the fields assigned without a cast take 200
    // directly; 0 and 1 check the low end.
    QTest::newRow("gains at 200 and 0") << profile("Gains", [](ProfileRecord &p) {
        p.dxdampinggain = int8_t(200);
        p.dxfrictiongain = int8_t(200);
        p.dxsinegain = 200;
        p.dxsquaregain = 0;
        p.dxsawtoothgain = 200;
        p.dxtrianglegain = 1;
        p.overallstrength = 100;
    }) << "Gains";
    QTest::newRow("negative bumpstops, extremes") << profile("Extremes", [](ProfileRecord &p) {
        // A negative bumpstop range and values at or near the top of their fields must survive the
        // text form.
        p.bumbstoprange = -100;
        p.steeringrange = 65535;
        p.kelva_peakingnotchfilter = 0x0FFFFFFE;
        p.kelva_damping = 10000;
        p.kelva_friction = 65535;
        p.kelva_inertia = 10000;
        p.kelva_reconfilter1 = 10;
        p.kelva_torquebandwidth = 11;
    }) << "Extremes";
    QTest::newRow("lowest bumpstop") << profile("Low", [](ProfileRecord &p) {
        // The lowest values the test sets, so the sign must come back intact.
        p.bumbstoprange = -32768;
        p.overallstrength = -128;
    }) << "Low";
    // Names QSettings would otherwise read as a list, a typed value, with
    // quotes cut off, or with an escape running into the next letter.
    QTest::newRow("comma, semicolon, equals") << profile("a,b; c=d #e") << "a,b; c=d #e";
    QTest::newRow("quotes and backslash") << profile("\"q\" \\x41\\") << "\"q\" \\x41\\";
    QTest::newRow("leading at sign") << profile("@Variant(x)") << "@Variant(x)";
    QTest::newRow("outer spaces") << profile("  spaced  ") << "  spaced  ";
    // The literal is split so \xE9 is not read together with the following hex letters as one
    // escape.
    const QString cafe = QString::fromLatin1("caf\xE9"
                                             "bad");
    QTest::newRow("non-ASCII then hex letter") << profile(cafe) << cafe;
    const QString latin1 = QString::fromLatin1("\xC0\xE9\xEE\xF5\xFC \xF1 \xDF\xFF \xB1\xBD\xA9");
    QTest::newRow("Latin-1 byte for byte") << profile(latin1) << latin1;
    // The record holds Latin-1: what it cannot is a question mark before the file.
    QTest::newRow("beyond Latin-1")
        << profile(QString::fromUtf8("\xCE\xA9mega \xCE\xA9 Stra\xC3\x9F"
                                     "e 1234"))
        << QString::fromLatin1("?mega ? Stra\xDF"
                               "e 1234");
    // An empty name must still make a profile that reads back.
    QTest::newRow("empty name") << profile(QString()) << QString();
}

void ProfileFileTest::roundTripRestoresEveryByte()
{
    QFETCH(ProfileRecord, record);
    QFETCH(QString, name);
    // The data tag names the file, so each row writes its own file in the shared folder.
    const QString path = dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
    QString error;
    // First goes ahead, so the record under test is the second entry, not just the first the
    // reader sees.
    QVERIFY2(writeProfileFile(path, {profile("First"), record}, error), qPrintable(error));

    const ProfileFileContents read = readProfileFile(path);
    QCOMPARE(int(read.profiles.size()), 2);
    QCOMPARE(profileName(read.profiles[1]), name);
    QCOMPARE(bytesOf(read.profiles[1]).toHex(), bytesOf(record).toHex());
    // Two profiles in, two out, with nothing more left in the file.
    QVERIFY(!read.moreInFile);
}

void ProfileFileTest::fileHoldsTheKnownKeysInOrder()
{
    // Checks the exact text without going through a file.
    const QByteArray text = profileFileText({profile("Road car", [](ProfileRecord &p) {
        p.dxdampinggain = int8_t(200);
        p.bumbstoprange = -5;
    })});
    // Keys run ProfileN\key in one fixed order, with the name quoted and numbers as signed
    // decimals: the 200 put into dxdampinggain comes out as -56.
    const QByteArray expected = "[Quorvane_Profiles_V1]\n"
                                "Profile1\\name=\"Road car\"\n"
                                "Profile1\\steeringrange=900\n"
                                "Profile1\\bumbstoprange=-5\n"
                                "Profile1\\overallstrength=60\n"
                                "Profile1\\kelva_reconfilter1=0\n"
                                "Profile1\\kelva_torquebandwidth=6\n"
                                "Profile1\\kelva_peakingnotchfilter=0\n"
                                "Profile1\\kelva_damping=0\n"
                                "Profile1\\kelva_friction=0\n"
                                "Profile1\\kelva_inertia=0\n"
                                "Profile1\\dxdampinggain=-56\n"
                                "Profile1\\dxfrictiongain=100\n"
                                "Profile1\\dxsinegain=100\n"
                                "Profile1\\dxsquaregain=100\n"
                                "Profile1\\dxsawtoothgain=100\n"
                                "Profile1\\dxtrianglegain=100\n";
#ifdef Q_OS_WIN
    // On Windows every line ends in CR LF.
    QCOMPARE(text, QByteArray(expected).replace("\n", "\r\n"));
#else
    QCOMPARE(text, expected);
#endif
    // Only the safe profile: an empty group, still a profile file.
    QVERIFY(profileFileText({}).startsWith("[Quorvane_Profiles_V1]"));
}

void ProfileFileTest::handWrittenFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");      // of the last profile read
    QTest::addColumn<QByteArray>("record"); // its bytes but the name, as hex; empty: not checked

    // A file with only names imports to newProfileRecord's values, except steeringrange,
    // overallstrength and kelva_torquebandwidth, which come out 0 when their keys are missing.
    ProfileRecord defaults = profile(QString());
    defaults.steeringrange = 0;
    defaults.overallstrength = 0;
    defaults.kelva_torquebandwidth = 0;
    // Blanks the name so the hex covers every other byte; names are checked on their own.
    const auto without = [](ProfileRecord p) {
        std::memset(p.name, 0, sizeof p.name);
        return bytesOf(p).toHex();
    };

    QTest::newRow("only names: the import defaults")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=A\nProfile2\\name=B\n") << 2 << "B"
        << without(defaults);
    ProfileRecord garbled = defaults;
    // 70000 keeps its low 16 bits: 70000 - 65536 = 4464. lots reads 0, 200 becomes -56 in int8_t,
    // and 12.5 for kelva_inertia reads 0 like any non-number.
    garbled.steeringrange = 70000 - 65536;
    garbled.dxsinegain = 0;
    garbled.dxdampinggain = int8_t(200);
    QTest::newRow("non-numbers read 0, numbers cut to the field")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=X\nProfile1\\steeringrange=70000\n"
                      "Profile1\\dxsinegain=lots\nProfile1\\dxdampinggain=200\n"
                      "Profile1\\kelva_inertia=12.5\n")
        << 1 << "X" << without(garbled);
    // 26 letters of U+00E9, two UTF-8 bytes each, must read as 24 one-byte Latin-1 letters.
    QTest::newRow("long non-ASCII name cut at 24 characters")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=")
               .append(QString(26, QChar(0xE9)).toUtf8())
               .append('\n')
        << 1 << QString(24, QChar(0xE9)) << QByteArray();
    // \x escapes in a quoted name are decoded, and the one past Latin-1 reads as a question mark.
    QTest::newRow("escaped name of an older file")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=\"Stra\\xdf\\x65 \\x3a9\"\n") << 1
        << QString::fromLatin1("Stra\xDF"
                               "e ?")
        << QByteArray();
    QTest::newRow("unquoted name with commas")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\name=Rain, wet\n") << 1 << "Rain, wet"
        << QByteArray();
    // Reading stops at the first missing ProfileN\name, so a gap at 1 loses Profile2 too.
    QTest::newRow("Profile1 missing, Profile2 present")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile2\\name=B\n") << 0 << QString()
        << QByteArray();
    QTest::newRow("Profile1 without a name")
        << QByteArray("[Quorvane_Profiles_V1]\nProfile1\\steeringrange=900\nProfile2\\name=B\n")
        << 0 << QString() << QByteArray();
    // A different group header means no profiles.
    QTest::newRow("other group") << QByteArray("[Profiles]\nProfile1\\name=A\n") << 0 << QString()
                                 << QByteArray();
    // The length of 14 is given because the literal holds a NUL byte.
    QTest::newRow("not INI at all")
        << QByteArray("\x00\xff\x89PNG\r\n\x1a\n[[[=\\", 14) << 0 << QString() << QByteArray();
}

void ProfileFileTest::handWrittenFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QByteArray, record);
    const QString path = dir.filePath(QStringLiteral("hand %1.ini").arg(QTest::currentDataTag()));
    writeText(path, text);

    const ProfileFileContents read = readProfileFile(path);
    QCOMPARE(int(read.profiles.size()), count);
    // With nothing read there is no last profile to check.
    if (count == 0)
        return;
    ProfileRecord last = read.profiles.back();
    QCOMPARE(profileName(last), name);
    // The name must end within kProfileNameCapacity, whatever length the file gave.
    QVERIFY(std::strlen(last.name) <= size_t(kProfileNameCapacity));
    // Rows with an empty record check only the name.
    if (!record.isEmpty()) {
        std::memset(last.name, 0, sizeof last.name);
        QCOMPARE(bytesOf(last).toHex(), record);
    }
}

void ProfileFileTest::oneImportReadsAtMost499()
{
    QString error;
    const QString exact = dir.filePath("499.ini"), over = dir.filePath("501.ini");
    QVERIFY(writeProfileFile(exact, numbered(499), error));
    // Writing 501 succeeds, because the cap applies only to reading.
    QVERIFY(writeProfileFile(over, numbered(501), error));

    ProfileFileContents read = readProfileFile(exact);
    QCOMPARE(int(read.profiles.size()), 499);
    QVERIFY(!read.moreInFile);
    // Reading stops after P499, and moreInFile tells the caller the file held more.
    read = readProfileFile(over);
    QCOMPARE(int(read.profiles.size()), 499);
    QCOMPARE(profileName(read.profiles.back()), QString("P499"));
    QVERIFY(read.moreInFile);

    QVERIFY(readProfileFile(dir.filePath("missing.ini")).profiles.empty());
    // A folder path reads as empty, just like a missing file.
    QVERIFY(readProfileFile(dir.path()).profiles.empty()); // a folder
}

void ProfileFileTest::failedWriteLeavesThePreviousFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("quorvaneprofiles.ini");
    QString error;
    QVERIFY(writeProfileFile(path, numbered(3), error));
    // The expected text of the same three profiles, equal to what the file now holds; its size
    // also sets the limit below.
    const QByteArray before = profileFileText(numbered(3));

    // Beneath a plain file: no folder can be made there, whoever runs the test.
    writeText(folder.filePath("plainfile"), "x");
    QVERIFY(
        !writeProfileFile(folder.filePath("plainfile/quorvaneprofiles.ini"), numbered(1), error));
    // The error names the file it could not write.
    QVERIFY2(error.contains("quorvaneprofiles.ini"), qPrintable(error));

#ifdef Q_OS_UNIX
    // A full disk, as a file size limit: the write stops short and Qt says nothing.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // A limit equal to the current file's size leaves no room for 40 profiles, so the write stops
    // partway.
    small.rlim_cur = rlim_t(before.size());
    setrlimit(RLIMIT_FSIZE, &small);
    error.clear();
    const bool written = writeProfileFile(path, numbered(40), error);
    // The limit and handler are restored before any check, because a failing QVERIFY returns at
    // once and would leave them set for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    // The error gives the path with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
#endif

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old file must be intact byte for byte, and the folder must hold no leftover file from
    // either failed write.
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({"plainfile", "quorvaneprofiles.ini"}));
}

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "tst_profilefile.moc"

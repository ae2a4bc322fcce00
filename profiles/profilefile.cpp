#include "profilefile.h"

#include "inisafety.h"
#include "profilefields.h"
#include "profiletransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <type_traits>

namespace {
const char kTopGroup[] = "Quorvane_Profiles_V1";

// Far more than 499 profiles take; anything larger is not a profile file
// and is not read into memory.
constexpr qint64 kLargestProfileFile = qint64(8) * 1024 * 1024;

#ifdef Q_OS_WIN
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

bool isHexDigit(ushort ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A string value as QSettings reads it back exactly: quoted, so commas,
// semicolons and outer spaces stay part of it; everything outside printable
// ASCII as \x escapes (a hex digit right after one is escaped too, or it
// would extend the number); a leading @ doubled, or QSettings would take the
// value for one of its typed values.
QByteArray iniString(const QString &text)
{
    QByteArray out = "\"";
    if (text.startsWith(QLatin1Char('@')))
        out += '@';
    bool afterHexEscape = false;
    for (const QChar c : text) {
        const ushort ch = c.unicode();
        if (ch < 0x20 || ch >= 0x7F || (afterHexEscape && isHexDigit(ch))) {
            out += "\\x" + QByteArray::number(ch, 16);
            afterHexEscape = true;
            continue;
        }
        afterHexEscape = false;
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += char(ch);
    }
    return out + '"';
}

struct ProfileLines
{
    QByteArray prefix; // "Profile1\"
    QByteArray text;
    void add(const char *key, const QByteArray &value)
    {
        text += prefix + key + '=' + value + kLineEnd;
    }
    void add(const char *key, qint64 value) { add(key, QByteArray::number(value)); }
};

// Cut to the field's width, as the record stores it; no range checks.
template <typename Field> Field truncated(qint64 value)
{
    using Unsigned = std::make_unsigned_t<Field>;
    return Field(Unsigned(value));
}

qint64 number(const QSettings &settings, const char *key, qint64 missing)
{
    return settings.value(QLatin1String(key), missing).toLongLong();
}

QString nameValue(const QSettings &settings)
{
    const QVariant value = settings.value(QStringLiteral("name"), QString());
    // An unquoted name with commas reads as a list; put it back together.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

ProfileRecord readProfile(const QSettings &s)
{
    ProfileRecord record;
    newProfileRecord(record); // the spring gain is not in the file and keeps its default
    setProfileName(record, nameValue(s));
    record.steeringrange = truncated<uint16_t>(number(s, "steeringrange", 0));
    record.bumbstoprange = truncated<int16_t>(number(s, "bumbstoprange", 0));
    record.overallstrength = truncated<int8_t>(number(s, "overallstrength", 0));
    record.kelva_reconfilter1 = truncated<uint8_t>(number(s, "kelva_reconfilter1", 0));
    record.kelva_torquebandwidth = truncated<uint8_t>(number(s, "kelva_torquebandwidth", 0));
    record.kelva_peakingnotchfilter = truncated<uint32_t>(number(s, "kelva_peakingnotchfilter", 0));
    record.kelva_damping = truncated<uint16_t>(number(s, "kelva_damping", 0));
    record.kelva_friction = truncated<uint16_t>(number(s, "kelva_friction", 0));
    record.kelva_inertia = truncated<uint16_t>(number(s, "kelva_inertia", 0));
    record.dxdampinggain = truncated<int8_t>(number(s, "dxdampinggain", 100));
    record.dxfrictiongain = truncated<int8_t>(number(s, "dxfrictiongain", 100));
    record.dxsinegain = truncated<uint8_t>(number(s, "dxsinegain", 100));
    record.dxsquaregain = truncated<uint8_t>(number(s, "dxsquaregain", 100));
    record.dxsawtoothgain = truncated<uint8_t>(number(s, "dxsawtoothgain", 100));
    record.dxtrianglegain = truncated<uint8_t>(number(s, "dxtrianglegain", 100));
    return record;
}
} // namespace

QByteArray profileFileText(const std::vector<ProfileRecord> &profiles)
{
    QByteArray text = QByteArray("[") + kTopGroup + ']' + kLineEnd;
    int number = 0;
    for (const ProfileRecord &p : profiles) {
        ProfileLines lines{"Profile" + QByteArray::number(++number) + '\\', {}};
        lines.add("name", iniString(profileName(p)));
        lines.add("steeringrange", p.steeringrange);
        lines.add("bumbstoprange", p.bumbstoprange);
        lines.add("overallstrength", p.overallstrength);
        lines.add("kelva_reconfilter1", p.kelva_reconfilter1);
        lines.add("kelva_torquebandwidth", p.kelva_torquebandwidth);
        lines.add("kelva_peakingnotchfilter", p.kelva_peakingnotchfilter);
        lines.add("kelva_damping", p.kelva_damping);
        lines.add("kelva_friction", p.kelva_friction);
        lines.add("kelva_inertia", p.kelva_inertia);
        // Signed 8-bit, as the file has always held them: 200 % reads -56.
        lines.add("dxdampinggain", p.dxdampinggain);
        lines.add("dxfrictiongain", p.dxfrictiongain);
        lines.add("dxsinegain", p.dxsinegain);
        lines.add("dxsquaregain", p.dxsquaregain);
        lines.add("dxsawtoothgain", p.dxsawtoothgain);
        lines.add("dxtrianglegain", p.dxtrianglegain);
        text += lines.text;
    }
    return text;
}

bool writeProfileFile(const QString &path, const std::vector<ProfileRecord> &profiles,
                      QString &error)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(shownPath, file.errorString());
        return false;
    }
    const QByteArray bytes = profileFileText(profiles);
    // A short write on a full disk can pass for a whole one; the size tells.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("not all of it could be written");
        file.cancelWriting();
        error = QStringLiteral("cannot write %1: %2").arg(shownPath, reason);
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(shownPath, file.errorString());
        return false;
    }
    return true;
}

ProfileFileContents readProfileFile(const QString &path)
{
    ProfileFileContents contents;
    if (!iniFileSafeToRead(path, kLargestProfileFile))
        return contents;

    QSettings settings(path, QSettings::IniFormat);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Names typed into the file by hand are UTF-8, as Qt 6 reads them too;
    // what the tool writes is escaped ASCII and reads the same either way.
    settings.setIniCodec("UTF-8");
#endif
    settings.beginGroup(QLatin1String(kTopGroup));
    for (int number = 1;; ++number) {
        settings.beginGroup(QStringLiteral("Profile%1").arg(number));
        const bool present = settings.contains(QStringLiteral("name"));
        if (present && number > kMaxProfilesPerImport)
            contents.moreInFile = true;
        if (!present || contents.moreInFile) {
            settings.endGroup();
            break;
        }
        contents.profiles.push_back(readProfile(settings));
        settings.endGroup();
    }
    settings.endGroup();
    return contents;
}

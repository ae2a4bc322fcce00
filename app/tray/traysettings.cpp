/*
 * Keeps the tray companion's settings in an INI file and manages its autostart entry for the
 * desktop session. loadTraySettings and saveTraySettings both walk kAllNoticeKinds through
 * noticeKey, so each notice kind is read and written under the same key, and a missing key reads
 * as true. Autostart has no setting of its own: setAutostart writes or removes the desktop entry
 * file, and autostartEnabled only checks that the file is there. The program path is escaped
 * twice, with Exec quoting first and desktop string escapes second, and in that order.
 */
#include "traysettings.h"

#include "inisafety.h"
#include "toolpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Maps each notice kind to its INI key. The switch has no default, so the fallback key is reached
// only for a value outside the four enumerators.
const char *noticeKey(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::GameProfile:
        return "notify/gameProfile";
    case NoticeKind::Estop:
        return "notify/estop";
    case NoticeKind::DriveFault:
        return "notify/driveFault";
    case NoticeKind::Connection:
        return "notify/connection";
    }
    return "notify/unknown";
}

// Returns a pointer into the given settings so setWants can write through a single switch. An
// unlisted value gives null, and setWants then ignores it.
bool *noticeFlag(TraySettings &settings, NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::GameProfile:
        return &settings.noticeGameProfile;
    case NoticeKind::Estop:
        return &settings.noticeEstop;
    case NoticeKind::DriveFault:
        return &settings.noticeDriveFault;
    case NoticeKind::Connection:
        return &settings.noticeConnection;
    }
    return nullptr;
}

// Load and save walk this array in this order. A kind left out of it would be neither read nor
// written and would keep its default.
constexpr NoticeKind kAllNoticeKinds[] = {NoticeKind::GameProfile, NoticeKind::Estop,
                                          NoticeKind::DriveFault, NoticeKind::Connection};

// Inside double quotes of an Exec key these four are escaped with a
// backslash; '%' starts a field code anywhere.
QString quotedExecArgument(const QString &argument)
{
    // Example: the path a"b%c comes out as "a\"b%%c". The double quote gets a backslash, the
    // percent sign is doubled, and the whole result is wrapped in double quotes.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A string value of a desktop entry: its own escapes come on top of the
// Exec quoting, and a line break would end the key.
QString desktopStringValue(const QString &value)
{
    // Applied on top of quotedExecArgument's output. For example, a path with one backslash gets
    // two from the Exec quoting and then four here.
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}
} // namespace

// Reads the field for the kind. An unlisted value counts as wanted, which matches the true that
// load uses for missing keys.
bool TraySettings::wants(NoticeKind kind) const
{
    switch (kind) {
    case NoticeKind::GameProfile:
        return noticeGameProfile;
    case NoticeKind::Estop:
        return noticeEstop;
    case NoticeKind::DriveFault:
        return noticeDriveFault;
    case NoticeKind::Connection:
        return noticeConnection;
    }
    return true;
}

void TraySettings::setWants(NoticeKind kind, bool on)
{
    if (bool *flag = noticeFlag(*this, kind))
        *flag = on;
}

QString traySettingsPath()
{
    return toolConfigDir() + QStringLiteral("/tray.ini");
}

TraySettings loadTraySettings(const QString &path)
{
    TraySettings settings;
    // A missing file, or one that iniFileSafeToRead rejects, gives the defaults (shown at start,
    // close notice not yet given, every notice on) rather than an error.
    if (!QFileInfo::exists(path) || !iniFileSafeToRead(path))
        return settings;
    const QSettings file(path, QSettings::IniFormat);
    settings.startHidden = file.value(QStringLiteral("startHidden"), false).toBool();
    settings.closeNoticeShown = file.value(QStringLiteral("closeNoticeShown"), false).toBool();
    // A key that is absent from the file reads as true, so a file without a given notice key
    // leaves that notice on.
    for (const NoticeKind kind : kAllNoticeKinds)
        settings.setWants(kind, file.value(QLatin1String(noticeKey(kind)), true).toBool());
    return settings;
}

bool saveTraySettings(const TraySettings &settings, const QString &path)
{
    // The parent folder is made first. Its result is not checked, so a folder that cannot be made
    // shows only as a non-NoError status after sync.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("startHidden"), settings.startHidden);
    file.setValue(QStringLiteral("closeNoticeShown"), settings.closeNoticeShown);
    for (const NoticeKind kind : kAllNoticeKinds)
        file.setValue(QLatin1String(noticeKey(kind)), settings.wants(kind));
    // sync writes now, so the status returned belongs to this save.
    file.sync();
    return file.status() == QSettings::NoError;
}

QString autostartEntryPath()
{
    // GenericConfigLocation is the user's configuration folder, and its autostart subfolder is
    // where desktop sessions look for entries.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/quorvane-config.desktop");
}

QString autostartEntryText(const QString &program)
{
    // %1 takes the escaped path. QString::arg does not rescan what it inserts, so the doubled
    // percent signs stay as written.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorvane Configuration Tool\n"
                          "Comment=Switches game profiles and warns of wheel base faults from "
                          "the tray\n"
                          "Exec=%1 --hidden\n"
                          "Icon=quorvane-config\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktopStringValue(quotedExecArgument(program)));
}

bool autostartEnabled(const QString &entryPath)
{
    // isFile, not exists: a folder at this path does not count as enabled.
    return QFileInfo(entryPath).isFile();
}

bool setAutostart(bool on, const QString &program, QString *error, const QString &entryPath)
{
    // Turning autostart off succeeds when there is no entry, so calling it twice does no harm.
    if (!on) {
        if (!QFileInfo::exists(entryPath) || QFile::remove(entryPath))
            return true;
        *error = QStringLiteral("Cannot remove %1").arg(QDir::toNativeSeparators(entryPath));
        return false;
    }
    QDir().mkpath(QFileInfo(entryPath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry whole.
    QSaveFile file(entryPath);
    // All three failures give the same message. error is written without a null check, so callers
    // must pass a valid pointer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write(autostartEntryText(program).toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(entryPath));
        return false;
    }
    return true;
}

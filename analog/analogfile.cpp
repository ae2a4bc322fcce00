/*
 * Reads and writes the analog axis settings as an INI file through QSettings, with one key per
 * axis and field. Writing builds the whole file in a scratch directory, reads those bytes back,
 * and hands them to QSaveFile, so the target is replaced only by a complete copy. Reading first
 * passes the path and the one-megabyte cap to iniFileSafeToRead. It then needs the first axis's
 * pin key and fills a local AnalogSettings, which replaces the caller's only after every axis has
 * been read.
 */
#include "analogfile.h"

#include "inisafety.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {
const QString kGroup = QStringLiteral("Quorvane_Analog_Axis_Settings_V1");
// Indexed by axis number, so the order must match AnalogSettings::axes; key(2, "pin") gives
// "brakepin".
const char *const kAxisPrefixes[kAnalogAxisCount] = {"y",      "z",      "brake", "throttle",
                                                     "clutch", "rudder", "hat"};
// A real file is well under a kilobyte; anything this large is not one, and
// is not read into memory.
constexpr qint64 kLargestFile = qint64(1024) * 1024;

QString key(int axis, const char *field)
{
    return QLatin1String(kAxisPrefixes[axis]) + QLatin1String(field);
}

// A missing or non-numeric value reads as 0 rather than failing the whole read.
qint64 integerValue(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

// The file as QSettings writes it, built in a scratch file: its own sync
// cannot tell a failed write from a damaged old file, and clearing the old
// file in place would leave nothing behind when the write fails.
bool formatFile(const AnalogSettings &settings, QByteArray &bytes, QString *problem)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        if (problem)
            *problem = scratch.errorString();
        return false;
    }
    // The draft gets the usual file name inside a fresh directory, and both go away when `scratch`
    // leaves scope.
    const QString draft = scratch.filePath(defaultAnalogFileName());
    {
        // Kept in its own scope so the QSettings object is gone before the draft is opened for
        // reading.
        QSettings ini(draft, QSettings::IniFormat);
        ini.beginGroup(kGroup);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            const AnalogAxisEntry &entry = settings.axes[axis];
            ini.setValue(key(axis, "pin"), int(entry.pin));
            ini.setValue(key(axis, "invert"), entry.invert != 0);
            ini.setValue(key(axis, "min"), int(entry.min));
            ini.setValue(key(axis, "max"), int(entry.max));
        }
        ini.endGroup();
        // Forces the write now, so status() reports how the write went rather than how an earlier
        // one did.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            if (problem)
                *problem = QStringLiteral("could not prepare the file");
            return false;
        }
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = written.errorString();
        return false;
    }
    bytes = written.readAll();
    return true;
}
} // namespace

bool writeAnalogSettingsFile(const QString &path, const AnalogSettings &settings, QString *problem)
{
    QByteArray bytes;
    if (!formatFile(settings, bytes, problem))
        return false;
    QSaveFile file(path);
    // If any step fails, the QSaveFile is never committed, its temporary copy is dropped and the
    // old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    return true;
}

bool readAnalogSettingsFile(const QString &path, AnalogSettings &settings)
{
    if (!iniFileSafeToRead(path, kLargestFile))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    // A file without the first axis's pin key is not taken for an analog settings file.
    if (!ini.contains(key(0, "pin")))
        return false;
    AnalogSettings read;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        AnalogAxisEntry &entry = read.axes[axis];
        // Masking keeps the low bits: a pin of 257 reads as 1, and a max of 70000 reads as 4464.
        entry.pin = uint8_t(integerValue(ini.value(key(axis, "pin"))) & 0xFF);
        entry.invert = ini.value(key(axis, "invert")).toBool() ? 1 : 0;
        entry.min = uint16_t(integerValue(ini.value(key(axis, "min"))) & 0xFFFF);
        entry.max = uint16_t(integerValue(ini.value(key(axis, "max"))) & 0xFFFF);
    }
    // The caller's settings change only here, after every axis was read.
    settings = read;
    return true;
}

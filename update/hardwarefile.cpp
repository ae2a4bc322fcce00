/*
 * Writes the hardware settings block to an INI group and reads it back. The file holds each field
 * by name, for a person to read, and the whole struct as one hex string. Reading restores the
 * struct only from the hex string, and only when it decodes to exactly the struct's size.
 */
#include "hardwarefile.h"

#include "inisafety.h"

#include <QFile>
#include <QSettings>
#include <cstring>

namespace {
const QString kGroup = QStringLiteral("Quorvane_Hardware_Settings");
const QString kBlockKey = QStringLiteral("block");
} // namespace

bool writeHardwareFile(const QString &path, const HardwareSettings &hardware, QString &problem)
{
    // Removing the old file first means no key from an earlier file survives in the group.
    QFile::remove(path);
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(QStringLiteral("encoderCpr"), hardware.encoderCpr);
    file.setValue(QStringLiteral("indexingMode"), hardware.indexingMode);
    file.setValue(QStringLiteral("centeringSpringEnabled"), hardware.centeringSpringEnabled);
    file.setValue(QStringLiteral("centeringSpringStrength"), hardware.centeringSpringStrength);
    file.setValue(QStringLiteral("bumpstopEnabled"), hardware.bumpstopEnabled);
    file.setValue(QStringLiteral("bumpstopDamping"), hardware.bumpstopDamping);
    file.setValue(QStringLiteral("bumpstopRampRange"), hardware.bumpstopRampRange);
    file.setValue(QStringLiteral("bumpstopMaxStrength"), hardware.bumpstopMaxStrength);
    file.setValue(QStringLiteral("audibleBeeps"), hardware.audibleBeeps);
    file.setValue(QStringLiteral("maxMotorCurrentMa"), hardware.maxMotorCurrentMa);
    file.setValue(QStringLiteral("torqueConstant"), hardware.torqueConstant);
    file.setValue(QStringLiteral("torqueConstantDivisor"), hardware.torqueConstantDivisor);
    // These are the struct's raw bytes, padding included. The hex string has two characters per
    // byte, so its length is twice sizeof hardware.
    const QByteArray block(reinterpret_cast<const char *>(&hardware), sizeof hardware);
    file.setValue(kBlockKey, QString::fromLatin1(block.toHex()));
    file.endGroup();
    // sync() writes the file now, so status() reports a write failure here rather than when the
    // QSettings object is destroyed.
    file.sync();
    if (file.status() != QSettings::NoError) {
        problem = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool readHardwareFile(const QString &path, HardwareSettings &hardware, QString &problem)
{
    if (!QFile::exists(path)) {
        problem = QStringLiteral("there is no %1").arg(path);
        return false;
    }
    if (!iniFileSafeToRead(path)) {
        problem = QStringLiteral("%1 holds no hardware settings block").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    // A missing key yields an empty string, which decodes to an empty block and fails the size
    // check.
    const QString hex = file.value(kGroup + QLatin1Char('/') + kBlockKey).toString();
    const QByteArray block = QByteArray::fromHex(hex.toLatin1());
    // QByteArray::fromHex skips characters that are not hex digits. Re-encoding and comparing with
    // the lowercased text therefore rejects any string holding such characters, even if its digits
    // happen to give the right size.
    if (file.status() != QSettings::NoError || block.size() != int(sizeof hardware) ||
        block.toHex() != hex.toLatin1().toLower()) {
        problem = QStringLiteral("%1 holds no hardware settings block").arg(path);
        return false;
    }
    // The struct is overwritten only after every check has passed, so on failure the caller's
    // settings stay as they were.
    std::memcpy(&hardware, block.constData(), sizeof hardware);
    return true;
}

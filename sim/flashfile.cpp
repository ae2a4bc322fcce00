/*
 * Stores the virtual wheel base's flash in a file: the serialized settings image, followed by a
 * two-byte qChecksum of it. The file is read back only when its size, checksum and deserialization
 * all pass.
 */
#include "flashfile.h"

#include "toolpaths.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Files over 1 MiB are refused before they are read.
constexpr qint64 kLargestImage = 1 << 20;
}

QString defaultFlashFilePath()
{
    return toolDataDir() + QStringLiteral("/virtual-wheel-base.flash");
}

bool loadFlashFile(const QString &path, SettingsImage &image, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("no saved settings in %1").arg(path);
        return false;
    }
    if (file.size() > kLargestImage) {
        problem = QStringLiteral("%1 is too large to be saved settings").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The image, then a checksum of it.
    const QByteArray payload = bytes.left(bytes.size() - 2);
    // QDataStream reads the trailer big-endian by default, which matches how saveFlashFile writes
    // it.
    QDataStream trailer(bytes.right(2));
    quint16 checksum = 0;
    trailer >> checksum;
    if (bytes.size() < 2 || checksum != qChecksum(payload.constData(), uint(payload.size())) ||
        !SettingsImage::deserialize(payload, image)) {
        problem = QStringLiteral("the saved settings in %1 are damaged").arg(path);
        return false;
    }
    return true;
}

bool saveFlashFile(const QString &path, const SettingsImage &image, QString &problem)
{
    // The folder is created first, so a first save into a fresh data directory succeeds. QSaveFile
    // writes to a temporary file, and commit replaces the old file with it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray payload = image.serialize();
    QByteArray trailer;
    QDataStream(&trailer, QIODevice::WriteOnly)
        << qChecksum(payload.constData(), uint(payload.size()));
    file.write(payload + trailer);
    if (!file.commit()) {
        problem = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

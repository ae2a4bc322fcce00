/*
 * Finds, loads and checksums the firmware image. loadFirmwareImage accepts only a readable,
 * non-empty file whose size fits 32 bits and reads it whole; imageChecksum gives its zlib CRC-32.
 */
#include "firmwareimage.h"

#include "toolpaths.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <zlib.h>

const char kFirmwareImageName[] = "Quorvane-firmware.bootloadable";

QString shippedFirmwareImage()
{
    return findShippedFile(QLatin1String(kFirmwareImageName));
}

bool loadFirmwareImage(const QString &path, QByteArray &image, QString &problem)
{
    if (path.isEmpty()) {
        problem = QStringLiteral("no firmware image given");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Checked before reading: the verify report carries the length in 32 bits.
    const qint64 size = file.size();
    if (size <= 0) {
        problem = QStringLiteral("%1 is empty").arg(path);
        return false;
    }
    if (size > qint64(std::numeric_limits<uint32_t>::max())) {
        problem = QStringLiteral("%1 is larger than 4 GiB").arg(path);
        return false;
    }
    QByteArray bytes = file.readAll();
    // A short read, such as a file that shrank after size() was taken, is caught by comparing with
    // that size.
    if (bytes.size() != size) {
        problem = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    image = std::move(bytes);
    return true;
}

uint32_t imageChecksum(const QByteArray &image)
{
    // crc32 with a null buffer returns the starting value, so an empty image skips the loop and
    // gives 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; feed it in pieces that fit.
    const char *data = image.constData();
    qint64 left = image.size();
    while (left > 0) {
        // An image of exactly the uInt maximum in bytes goes in one piece; one byte more takes
        // two.
        const uInt piece = uInt(std::min<qint64>(left, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        left -= piece;
    }
    return uint32_t(crc);
}

#pragma once

#include "chunking.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The firmware image: an opaque byte string sent as it is, in chunks.

// The name the image ships under, beside the program.
extern const char kFirmwareImageName[]; // "Quorvane-firmware.bootloadable"

// The shipped image, or an empty string when the tool ships none.
QString shippedFirmwareImage();

// The whole image when it can be flashed: it exists, reads, is not empty and
// its length fits the 32-bit length of the verify report. Otherwise false,
// with the reason for diagnostics in `problem`.
bool loadFirmwareImage(const QString &path, QByteArray &image, QString &problem);

// IEEE 802.3 CRC-32 of the whole image (zlib's), the value the boot loader
// must report back; 0 for an empty image.
uint32_t imageChecksum(const QByteArray &image);

/*
 * Picks the version number for the demo's firmware update and writes the virtual wheel base's own
 * image of that version to a temporary file that the caller owns; the file is deleted when the
 * returned object is destroyed.
 */
#include "demoimage.h"

#include "virtualwheelbase.h"

#include <QDir>
#include <QLoggingCategory>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

FirmwareVersion demoImageVersion(const FirmwareVersion &running, const FirmwareVersion &shipped)
{
    FirmwareVersion next = running;
    // The build stays at 255 rather than wrapping: running 1.2.255 gives 1.2.255, and running
    // 1.2.7 gives 1.2.8.
    next.build = qMin(255, next.build + 1);
    // The image carries a byte for each number.
    const auto fits = [](int part) { return part >= 0 && part <= 255; };
    if (!fits(shipped.major) || !fits(shipped.minor) || !fits(shipped.build))
        return next;
    const auto order = [](const FirmwareVersion &v) { return std::tie(v.major, v.minor, v.build); };
    // Compares major, then minor, then build, so a shipped 1.3.0 wins over 1.2.8.
    return order(shipped) > order(next) ? shipped : next;
}

std::unique_ptr<QTemporaryFile> writeDemoUpdateImage(const VirtualWheelBase &wheelBase,
                                                     const FirmwareVersion &shipped)
{
    const FirmwareVersion version = demoImageVersion(wheelBase.firmwareVersion(), shipped);
    auto file = std::make_unique<QTemporaryFile>(
        QDir::tempPath() + QStringLiteral("/quorvane-demo-XXXXXX.bootloadable"));
    const QByteArray image = VirtualWheelBase::firmwareImage(version);
    if (!file->open() || file->write(image) != image.size() || !file->flush()) {
        qCWarning(lcSim).noquote()
            << "cannot write the demo firmware image:" << file->errorString();
        return nullptr;
    }
    file->close();
    return file;
}

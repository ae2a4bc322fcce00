#include "demoimage.h"

#include "virtualwheelbase.h"

#include <QDir>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

std::unique_ptr<QTemporaryFile> writeDemoUpdateImage(const VirtualWheelBase &wheelBase)
{
    FirmwareVersion version = wheelBase.firmwareVersion();
    version.build = uint8_t(qMin(255, version.build + 1));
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

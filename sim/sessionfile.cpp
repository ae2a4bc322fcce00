#include "sessionfile.h"

#include "toolpaths.h"
#include "virtualwheelbase.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {
constexpr quint32 kSessionMagic = 0x51565331; // "QVS1"
constexpr qint64 kLargestSession = 1 << 20;

quint16 flashChecksum(const VirtualWheelBase &wheelBase)
{
    const QByteArray flash = wheelBase.settings.flash.serialize();
    return qChecksum(flash.constData(), uint(flash.size()));
}
} // namespace

QString defaultSessionFilePath()
{
    return toolDataDir() + QStringLiteral("/virtual-wheel-base.session");
}

QByteArray sessionBytes(const VirtualWheelBase &wheelBase)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kSessionMagic << flashChecksum(wheelBase) << wheelBase.settings.activeProfile
        << wheelBase.settings.unsaved() << wheelBase.settings.working.serialize();
    return bytes;
}

QByteArray resumeSession(VirtualWheelBase &wheelBase, const QString &path)
{
    QFile file(path);
    if (file.size() <= kLargestSession && file.open(QIODevice::ReadOnly)) {
        QDataStream in(file.readAll());
        quint32 magic = 0;
        quint16 checksum = 0;
        uint16_t active = 0;
        bool unsaved = false;
        QByteArray working;
        in >> magic >> checksum >> active >> unsaved >> working;
        SettingsImage image;
        if (in.status() == QDataStream::Ok && magic == kSessionMagic &&
            checksum == flashChecksum(wheelBase) && SettingsImage::deserialize(working, image) &&
            active < image.profileCount) {
            SettingsStore &settings = wheelBase.settings;
            settings.working = image;
            settings.activeProfile = active;
            if (unsaved)
                settings.noteChange();
            else
                settings.clearUnsavedFlag();
        }
    }
    return sessionBytes(wheelBase);
}

void saveSessionIfChanged(const VirtualWheelBase &wheelBase, const QString &path,
                          const QByteArray &atStart)
{
    const QByteArray bytes = sessionBytes(wheelBase);
    if (bytes == atStart)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.size() != bytes.size() || !file.commit())
        qCWarning(lcSim).noquote() << "virtual wheel base: cannot keep its state in" << path;
}

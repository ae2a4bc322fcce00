/*
 * Keeps a virtual wheel base's working settings, active profile, unsaved flag and drive state in a
 * QDataStream file between runs. sessionBytes builds a session from the live wheel base, and
 * writeSession stores it through QSaveFile, so the file is only replaced when every step succeeds.
 * resumeSession reads the file back and takes the settings only while the stored flash checksum
 * matches the current flash; it takes the drive state either way. The caller keeps the bytes
 * resumeSession returns and hands them to saveSessionIfChanged, so a run that changes nothing
 * writes nothing. resumeDriveState and keepDriveState work on the drive part only and carry the
 * stored settings bytes over as read.
 */
#include "sessionfile.h"

#include "toolpaths.h"
#include "virtualwheelbase.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {
constexpr quint32 kSettingsOnlyMagic = 0x51565331; // "QVS1": written by earlier versions
constexpr quint32 kSessionMagic = 0x51565332;      // "QVS2": the drive's state follows
// Files above 1 << 20 = 1048576 bytes are refused before opening, so a stray large file is never
// read whole into memory.
constexpr qint64 kLargestSession = 1 << 20;

// Firmware state that is kept between runs but is not part of the settings. Its defaults are
// written whenever a session has no drive state.
struct DriveState
{
    bool estopPressed = false;
    quint32 driveFaults = 0;
    qint32 operatingMode = kOperationalMode;
};

// A session as the file holds it. An empty `working` keeps no settings.
struct Session
{
    // The qChecksum of the flash image at the time of writing. resumeSession drops the working
    // settings when the current flash gives a different sum.
    quint16 flashChecksum = 0;
    uint16_t activeProfile = 0;
    bool unsaved = false;
    QByteArray working;
    // Empty when the file carries the settings-only magic or its drive fields could not be read;
    // then no drive state is applied.
    std::optional<DriveState> drive;
};

quint16 flashChecksum(const VirtualWheelBase &wheelBase)
{
    const QByteArray flash = wheelBase.settings.flash.serialize();
    return qChecksum(flash.constData(), uint(flash.size()));
}

DriveState driveStateOf(const VirtualWheelBase &wheelBase)
{
    const VirtualWheelBase::Firmware &firmware = wheelBase.firmware;
    return {firmware.estopPressed, firmware.driveFaults, firmware.operatingMode};
}

QByteArray bytesOf(const Session &session)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Always writes the session magic and the drive fields. An absent drive state goes out as the
    // DriveState defaults, so a settings-only file that is read and rewritten gains a default
    // drive section.
    const DriveState drive = session.drive.value_or(DriveState());
    out << kSessionMagic << session.flashChecksum << session.activeProfile << session.unsaved
        << session.working << drive.estopPressed << drive.driveFaults << drive.operatingMode;
    return bytes;
}

std::optional<Session> readSession(const QString &path)
{
    QFile file(path);
    // QFile::size returns 0 for a file that does not exist, so a missing file passes the size
    // check and then fails at open.
    if (file.size() > kLargestSession || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(file.readAll());
    quint32 magic = 0;
    Session session;
    in >> magic >> session.flashChecksum >> session.activeProfile >> session.unsaved >>
        session.working;
    // Both magics share the layout up to the working image, so it is checked before the drive
    // fields are read.
    if (in.status() != QDataStream::Ok || (magic != kSessionMagic && magic != kSettingsOnlyMagic))
        return std::nullopt;
    DriveState drive;
    in >> drive.estopPressed >> drive.driveFaults >> drive.operatingMode;
    // A settings-only file, or one that ends right after the working image, still yields its
    // settings with no drive state.
    if (magic == kSessionMagic && in.status() == QDataStream::Ok)
        session.drive = drive;
    return session;
}

void applyDriveState(VirtualWheelBase &wheelBase, const DriveState &drive)
{
    wheelBase.setOperatingMode(drive.operatingMode);
    wheelBase.pressEstop(drive.estopPressed);
    // The saved faults are stored after both calls, so they end up exactly as kept, whatever those
    // calls do to them.
    wheelBase.firmware.driveFaults = drive.driveFaults;
}

void writeSession(const QByteArray &bytes, const QString &path)
{
    // The data directory may not exist on the first run. Any failure here shows up as the open
    // below failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Each step is checked, including the size after flush. Only commit replaces the file, so on
    // any failure the previous session stays and a warning is logged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.size() != bytes.size() || !file.commit())
        qCWarning(lcSim).noquote() << "virtual wheel base: cannot keep its state in" << path;
}
} // namespace

QString defaultSessionFilePath()
{
    return toolDataDir() + QStringLiteral("/virtual-wheel-base.session");
}

QByteArray sessionBytes(const VirtualWheelBase &wheelBase)
{
    return bytesOf({flashChecksum(wheelBase), wheelBase.settings.activeProfile,
                    wheelBase.settings.unsaved(), wheelBase.settings.working.serialize(),
                    driveStateOf(wheelBase)});
}

QByteArray resumeSession(VirtualWheelBase &wheelBase, const QString &path)
{
    if (const std::optional<Session> session = readSession(path)) {
        SettingsImage image;
        // The settings are taken only when the flash sum still matches, the bytes parse as an
        // image and the stored profile lies inside it. Otherwise the wheel base keeps the settings
        // it started with.
        if (session->flashChecksum == flashChecksum(wheelBase) &&
            SettingsImage::deserialize(session->working, image) &&
            session->activeProfile < image.profileCount) {
            SettingsStore &settings = wheelBase.settings;
            settings.working = image;
            settings.activeProfile = session->activeProfile;
            // noteChange raises the flag only if working really differs from flash, so a session
            // marked unsaved whose changes equal flash comes back clean.
            if (session->unsaved)
                settings.noteChange();
            else
                settings.clearUnsavedFlag();
        }
        // Not kept in flash: it holds whatever became of the settings since.
        if (session->drive)
            applyDriveState(wheelBase, *session->drive);
    }
    // The baseline is the state after resuming, not the file's bytes, so a run that changes
    // nothing writes nothing, even when the file held settings that were not taken.
    return sessionBytes(wheelBase);
}

void saveSessionIfChanged(const VirtualWheelBase &wheelBase, const QString &path,
                          const QByteArray &atStart)
{
    const QByteArray bytes = sessionBytes(wheelBase);
    // Compared whole, so a change to the settings, the profile, the flag or the drive state
    // triggers the write.
    if (bytes != atStart)
        writeSession(bytes, path);
}

void resumeDriveState(VirtualWheelBase &wheelBase, const QString &path)
{
    const std::optional<Session> session = readSession(path);
    if (session && session->drive)
        applyDriveState(wheelBase, *session->drive);
}

void keepDriveState(const VirtualWheelBase &wheelBase, const QString &path)
{
    // A missing or unreadable file becomes an empty session. Its empty working image never
    // deserializes, so resumeSession would take only the drive state from it.
    Session session = readSession(path).value_or(Session());
    const DriveState drive = driveStateOf(wheelBase);
    const DriveState kept = session.drive.value_or(DriveState());
    // Writes only when the drive state changed or the file had none; the settings bytes go back
    // exactly as they were read.
    if (session.drive && kept.estopPressed == drive.estopPressed &&
        kept.driveFaults == drive.driveFaults && kept.operatingMode == drive.operatingMode)
        return;
    session.drive = drive;
    writeSession(bytesOf(session), path);
}

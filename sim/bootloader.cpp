// The boot loader of the virtual wheel base: what runs after command 99 until
// the application is started again. It enumerates under the next product id,
// erases the program flash, collects the image chunk by chunk and checks it.

#include "flashfile.h"
#include "inisafety.h"
#include "virtualwheelbase.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <cstring>
#include <limits>
#include <zlib.h>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace {
// Images made for the virtual wheel base start with this, then the version.
constexpr char kImageMagic[8] = {'Q', 'V', 'W', 'B', '-', 'F', 'W', '1'};
// The header holds the 8-byte magic, the version bytes at 8, 9 and 10, then zeros up to 16. The
// payload follows.
constexpr int kImageHeaderSize = 16;
// A generated image is 16 + 24576 = 24592 bytes.
constexpr int kImagePayloadSize = 24 * 1024;
// This is the most payload bytes a DataChunk may carry after its 4 leading bytes. A zero or larger
// length is ignored.
constexpr size_t kLargestChunk = 55;

// The value is little-endian, with the byte at `at` least significant: 01 02 00 00 reads as
// 0x0201.
uint32_t readU32(const OutputReport &report, size_t at)
{
    return uint32_t(report[at]) | uint32_t(report[at + 1]) << 8 | uint32_t(report[at + 2]) << 16 |
           uint32_t(report[at + 3]) << 24;
}

// This is zlib's CRC-32 over the whole buffer, started from crc32(0, Z_NULL, 0); an empty buffer
// gives 0.
uint32_t checksumOf(const QByteArray &bytes)
{
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                          uInt(bytes.size())));
}

// Every program key lives in this group; setFirmwareVersion writes it and keepProgramIn reads it.
const QString kProgramGroup = QStringLiteral("Program");
} // namespace

FirmwareVersion VirtualWheelBase::firmwareVersion() const
{
    return {firmware.fwMajor, firmware.fwMinor, firmware.fwBuild};
}

// Each part is truncated to a byte in the model, so 300 becomes 44. The file keeps the untruncated
// numbers, and keepProgramIn rejects any above 255 on the way back.
void VirtualWheelBase::setFirmwareVersion(const FirmwareVersion &version)
{
    // The status report holds a byte for each.
    firmware.fwMajor = uint8_t(version.major);
    firmware.fwMinor = uint8_t(version.minor);
    firmware.fwBuild = uint8_t(version.build);
    if (programFilePath.isEmpty())
        return;
    // QSettings reads the old file before it writes; one it must not read goes.
    if (QFileInfo::exists(programFilePath) && !iniFileSafeToRead(programFilePath))
        QFile::remove(programFilePath);
    QSettings file(programFilePath, QSettings::IniFormat);
    file.beginGroup(kProgramGroup);
    file.setValue(QStringLiteral("major"), version.major);
    file.setValue(QStringLiteral("minor"), version.minor);
    file.setValue(QStringLiteral("build"), version.build);
    file.endGroup();
    // sync writes now so that status() can report a failure here. A failure is only logged.
    file.sync();
    if (file.status() != QSettings::NoError)
        qCWarning(lcSim).noquote() << "virtual wheel base: cannot write" << programFilePath;
}

// The path is remembered even when nothing is read from it, so later setFirmwareVersion calls
// write there.
void VirtualWheelBase::keepProgramIn(const QString &path)
{
    programFilePath = path;
    if (!iniFileSafeToRead(path))
        return; // no file yet, or none QSettings may read: the firmware the model starts with
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kProgramGroup);
    bool ok[3] = {};
    const uint values[3] = {file.value(QStringLiteral("major")).toUInt(&ok[0]),
                            file.value(QStringLiteral("minor")).toUInt(&ok[1]),
                            file.value(QStringLiteral("build")).toUInt(&ok[2])};
    file.endGroup();
    // Nothing usable (no file yet): the firmware the model starts with.
    for (int i = 0; i < 3; ++i) {
        // All three values must parse and fit in a byte, or none is applied: major 1, minor 300,
        // build 2 keeps the starting firmware.
        if (!ok[i] || values[i] > 255)
            return;
    }
    firmware.fwMajor = uint8_t(values[0]);
    firmware.fwMinor = uint8_t(values[1]);
    firmware.fwBuild = uint8_t(values[2]);
}

// The result has the same directory and complete base name with the extension swapped:
// dir/wheel.v2.flash gives dir/wheel.v2.program, and a bare wheel.flash gives ./wheel.program.
QString VirtualWheelBase::programFileFor(const QString &flashPath)
{
    const QFileInfo flash(flashPath);
    return flash.path() + QLatin1Char('/') + flash.completeBaseName() + QStringLiteral(".program");
}

// Builds an image that firmwareImageVersion accepts: the magic and the version go in the header,
// and a payload follows from a linear congruential generator seeded from the version. The same
// version always gives the same bytes.
QByteArray VirtualWheelBase::firmwareImage(const FirmwareVersion &version)
{
    QByteArray image(kImageHeaderSize + kImagePayloadSize, '\0');
    std::memcpy(image.data(), kImageMagic, sizeof kImageMagic);
    image[8] = char(version.major);
    image[9] = char(version.minor);
    image[10] = char(version.build);
    // Something that looks like code rather than a run of zeros.
    uint32_t state =
        0x2545F491u ^ (uint32_t(version.major) << 16 | version.minor << 8 | version.build);
    for (int i = kImageHeaderSize; i < image.size(); ++i) {
        // Only the top byte of each step is kept.
        state = state * 1664525u + 1013904223u;
        image[i] = char(state >> 24);
    }
    return image;
}

// Any buffer of at least 16 bytes that starts with the magic is accepted; the payload is not
// looked at. On false, version is left unchanged.
bool VirtualWheelBase::firmwareImageVersion(const QByteArray &image, FirmwareVersion &version)
{
    if (image.size() < kImageHeaderSize ||
        std::memcmp(image.constData(), kImageMagic, sizeof kImageMagic) != 0)
        return false;
    version = {uint8_t(image[8]), uint8_t(image[9]), uint8_t(image[10])};
    return true;
}

// Leaves a single factory-default profile as both the active and the default profile, but carries
// the hardware block over from the current flash. The result is saved only when a flash file is
// set, and a save failure is only logged.
void VirtualWheelBase::clearSettingsForNewFirmware()
{
    SettingsImage image = SettingsStore::factoryDefaults();
    image.profiles.resize(1);
    image.profileCount = 1;
    image.defaultProfile = 0;
    image.hardware = settings.flash.hardware;
    settings.flash = image;
    settings.activeProfile = 0;
    QString problem;
    if (!flashFilePath.isEmpty() && !saveFlashFile(flashFilePath, settings.flash, problem))
        qCWarning(lcSim).noquote() << "virtual wheel base:" << problem;
}

// -1 marks the erase and checksum-ready times as unset. Each time test checks for this before
// comparing with the clock.
void VirtualWheelBase::clearBootloaderSession()
{
    erasedAtMs = -1;
    bootloaderImage.clear();
    chunksTaken = 0;
    checksumReadyAtMs = -1;
    computedChecksum = 0;
}

// Each visit to the boot loader starts from a clean upload state. With NeverAppears, qint64's
// maximum makes the reappear time unreachable; AppearsLate delays it by kLateBootloaderMs.
void VirtualWheelBase::enterBootloader()
{
    clearBootloaderSession();
    reenumerate(true);
    if (bootloaderFault == BootloaderFault::NeverAppears)
        reappearAtMs = std::numeric_limits<qint64>::max();
    else if (bootloaderFault == BootloaderFault::AppearsLate)
        reappearAtMs = clock.nowMs() + kLateBootloaderMs;
}

// Only DataChunk reports are refused, and only once kFaultAfterChunks chunks have been taken.
// length > 1 makes data[1] readable.
bool VirtualWheelBase::bootloaderRefuses(const uint8_t *data, size_t length) const
{
    return bootloaderFault == BootloaderFault::ChunkWriteFails && length > 1 &&
           data[0] == kBootloaderReportId && data[1] == BootloaderCommand::DataChunk &&
           chunksTaken >= kFaultAfterChunks;
}

// The checksum is reported only from kChecksumReadyMs after a Verify onward. Before that, or under
// NoChecksum, the value is 0.
void VirtualWheelBase::replyWithBootloaderStatus()
{
    const bool ready = checksumReadyAtMs >= 0 && clock.nowMs() >= checksumReadyAtMs &&
                       bootloaderFault != BootloaderFault::NoChecksum;
    BootloaderStatus status;
    status.uploadCheckValue = ready ? computedChecksum : 0;
    ReplyReport reply = {};
    std::memcpy(reply.data(), &status, sizeof status);
    sendReply(reply.data(), reply.size());
}

// report[1] is the command. Only RequestStatus sends a reply; unknown commands are ignored.
void VirtualWheelBase::handleBootloaderCommand(const OutputReport &report)
{
    switch (report[1]) {
    case BootloaderCommand::RequestStatus:
        replyWithBootloaderStatus();
        break;
    case BootloaderCommand::UnlockAndErase:
        // Erasing marks the program lost at once. Chunks are taken only from kEraseMs after this
        // moment.
        erasedAtMs = clock.nowMs();
        programIntact = false;
        bootloaderImage.clear();
        checksumReadyAtMs = -1;
        break;
    case BootloaderCommand::DataChunk: {
        const size_t length = report[3];
        // Nothing is programmed before the erase has finished.
        if (erasedAtMs < 0 || clock.nowMs() < erasedAtMs + kEraseMs || length == 0 ||
            length > kLargestChunk)
            break;
        // A first-chunk flag of 1 starts the image over, so a repeated upload does not append to
        // an earlier one.
        if (report[2] == 1)
            bootloaderImage.clear();
        bootloaderImage.append(reinterpret_cast<const char *>(report.data() + 4), int(length));
        ++chunksTaken;
        if (bootloaderFault == BootloaderFault::UnplugDuringUpload &&
            chunksTaken == kFaultAfterChunks)
            unplug();
        break;
    }
    case BootloaderCommand::Verify: {
        // The expected CRC sits at bytes 2 to 5 and the length at bytes 6 to 9. The image counts
        // as intact only after an erase, with both matching and neither checksum fault set.
        const uint32_t expected = readU32(report, 2);
        const uint32_t length = readU32(report, 6);
        const uint32_t actual = checksumOf(bootloaderImage);
        programIntact = erasedAtMs >= 0 && actual == expected &&
                        length == uint32_t(bootloaderImage.size()) &&
                        bootloaderFault != BootloaderFault::WrongChecksum &&
                        bootloaderFault != BootloaderFault::NoChecksum;
        computedChecksum = actual;
        // WrongChecksum reports the CRC plus one, or 1 when that wraps to 0, so the wrong value
        // never looks like the 0 of not ready.
        if (bootloaderFault == BootloaderFault::WrongChecksum)
            computedChecksum = actual + 1 == 0 ? 1 : actual + 1;
        checksumReadyAtMs = clock.nowMs() + kChecksumReadyMs;
        break;
    }
    case BootloaderCommand::StartApplication:
        // An erased flash without a verified image leaves nothing to start.
        if (!programIntact)
            break;
        // Without an erase in this session the old program starts unchanged. After a verified
        // upload, an image carrying the magic sets the firmware version, and the settings may be
        // cleared.
        if (erasedAtMs >= 0) {
            FirmwareVersion version;
            if (firmwareImageVersion(bootloaderImage, version))
                setFirmwareVersion(version);
            if (updateClearsSettings)
                clearSettingsForNewFirmware();
        }
        // A restart: what was not saved is gone.
        settings.reload();
        // Re-enumerates with false, the opposite of the true that enterBootloader passes.
        reenumerate(false);
        break;
    default:
        break;
    }
}

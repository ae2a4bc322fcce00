/*
 * Holds the simulated firmware's two settings images, the working copy that commands edit and the
 * flash copy it is saved to or reloaded from, and turns an image into bytes and back. serialize
 * writes a QDataStream header of magic, profile count and default profile, then the hardware,
 * analog and profile structs as raw bytes. deserialize accepts only bytes of exactly that shape.
 * SettingsStore's edit methods check indexes against the working image and keep activeProfile and
 * defaultProfile below profileCount. The unsaved flag changes in save and reload and in the
 * header's inline methods, never through the profile edits here.
 */
#include "settingsstore.h"

#include "profilefields.h"
#include "profiletransfer.h"

#include <QDataStream>
#include <QIODevice>
#include <cstring>

namespace {
ProfileRecord factoryProfile(const char *name, uint16_t range, int8_t strength)
{
    ProfileRecord record;
    // Starting from newProfileRecord's blank record gives every field not set here its new-profile
    // value.
    newProfileRecord(record);
    record.steeringrange = range;
    record.overallstrength = strength;
    setProfileName(record, QString::fromLatin1(name));
    return record;
}

template <typename T> bool sameBytes(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr quint32 kFlashMagic = 0x51564631; // "QVF1"
} // namespace

bool SettingsImage::sameSettingsAs(const SettingsImage &other) const
{
    if (profileCount != other.profileCount || defaultProfile != other.defaultProfile ||
        !sameBytes(hardware, other.hardware) || !sameBytes(analog, other.analog))
        return false;
    // Only slots below profileCount count; slots written ahead of the count are ignored. A slot
    // missing on both sides matches, while one missing on a single side does not.
    for (size_t i = 0; i < profileCount; ++i) {
        const bool here = i < profiles.size(), there = i < other.profiles.size();
        if (here != there || (here && !sameBytes(profiles[i], other.profiles[i])))
            return false;
    }
    return true;
}

QByteArray SettingsImage::serialize() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes the count and the default in its big-endian order, but the structs that
    // follow go out raw in their in-memory layout.
    out << kFlashMagic << profileCount << defaultProfile;
    out.writeRawData(reinterpret_cast<const char *>(&hardware), sizeof hardware);
    out.writeRawData(reinterpret_cast<const char *>(&analog), sizeof analog);
    // Only the first profileCount slots are written, so slots held ahead of the count are not
    // saved. If fewer slots exist than the count, the image comes out short and deserialize
    // refuses it.
    for (size_t i = 0; i < profileCount && i < profiles.size(); ++i)
        out.writeRawData(reinterpret_cast<const char *>(&profiles[i]), sizeof(ProfileRecord));
    return bytes;
}

bool SettingsImage::deserialize(const QByteArray &bytes, SettingsImage &image)
{
    QDataStream in(bytes);
    quint32 magic = 0;
    SettingsImage read;
    in >> magic >> read.profileCount >> read.defaultProfile;
    // Refuses a count of 0, a count above kProfileSlots, or a default profile at or past the
    // count.
    if (in.status() != QDataStream::Ok || magic != kFlashMagic || read.profileCount == 0 ||
        read.profileCount > SettingsStore::kProfileSlots ||
        read.defaultProfile >= read.profileCount)
        return false;
    // The rest must match exactly. For 4 profiles that is sizeof hardware + sizeof analog + 4 *
    // sizeof(ProfileRecord); extra or missing bytes reject the whole image.
    const qint64 expected = qint64(sizeof read.hardware + sizeof read.analog) +
                            qint64(read.profileCount) * qint64(sizeof(ProfileRecord));
    if (bytes.size() - in.device()->pos() != expected)
        return false;
    in.readRawData(reinterpret_cast<char *>(&read.hardware), sizeof read.hardware);
    in.readRawData(reinterpret_cast<char *>(&read.analog), sizeof read.analog);
    read.profiles.resize(read.profileCount);
    for (ProfileRecord &record : read.profiles)
        in.readRawData(reinterpret_cast<char *>(&record), sizeof record);
    if (in.status() != QDataStream::Ok)
        return false;
    // `image` is only assigned here, so every failure leaves it untouched.
    image = std::move(read);
    return true;
}

// working is declared before flash, so it is built first, and flash starts as a copy of the
// factory image with nothing unsaved.
SettingsStore::SettingsStore() : working(factoryDefaults()), flash(working)
{
    activeProfile = working.defaultProfile;
}

void SettingsStore::save()
{
    flash = working;
    unsavedFlag = false;
}

void SettingsStore::reload()
{
    working = flash;
    unsavedFlag = false;
    // Slots past the flash count vanish on reload, so an active profile among them falls back to
    // the flash default.
    if (activeProfile >= working.profileCount)
        activeProfile = working.defaultProfile;
}

bool SettingsStore::writeProfile(uint16_t index, const ProfileRecord &record)
{
    // Slot 0 and any index at or past kProfileSlots are refused. Writing past the vector grows it
    // with blank records: writing slot 6 with 4 slots held makes slots 4 and 5 blank and slot 6
    // the record. profileCount stays as it is until setProfileCount.
    if (index == 0 || index >= kProfileSlots)
        return false;
    if (index >= working.profiles.size()) {
        ProfileRecord blank;
        newProfileRecord(blank);
        working.profiles.resize(size_t(index) + 1, blank);
    }
    working.profiles[index] = record;
    return true;
}

const ProfileRecord *SettingsStore::profile(uint16_t index) const
{
    return index < working.profiles.size() ? &working.profiles[index] : nullptr;
}

bool SettingsStore::setProfileCount(uint16_t count)
{
    if (count == 0 || count > kProfileSlots)
        return false;
    ProfileRecord blank;
    newProfileRecord(blank);
    // Shrinking drops the profiles past the new end; growing keeps those
    // written ahead of the count and fills the rest with "New Profile".
    if (count < working.profileCount || count > working.profiles.size())
        working.profiles.resize(count, blank);
    working.profileCount = count;
    // The active profile falls back to 0 here, whereas reload falls back to the default.
    if (activeProfile >= count)
        activeProfile = 0;
    if (working.defaultProfile >= count)
        working.defaultProfile = 0;
    return true;
}

bool SettingsStore::activate(uint16_t index)
{
    if (index >= working.profileCount)
        return false;
    activeProfile = index;
    return true;
}

bool SettingsStore::setDefault(uint16_t index)
{
    if (index >= working.profileCount)
        return false;
    working.defaultProfile = index;
    return true;
}

SettingsImage SettingsStore::factoryDefaults()
{
    SettingsImage image;
    image.profiles = {
        factoryProfile("Safe profile", 900, 20),
        factoryProfile("Road car", 900, 60),
        factoryProfile("GT3", 540, 75),
        factoryProfile("Drift", 1080, 50),
    };
    image.profileCount = uint16_t(image.profiles.size());
    // Index 1, the second entry, is the default, and the constructor also makes it the active
    // profile.
    image.defaultProfile = 1;

    HardwareSettings &hw = image.hardware;
    hw.encoderCpr = 40000;
    hw.indexingMode = 1;
    hw.centeringSpringStrength = 50;
    hw.centeringSpringEnabled = 0;
    hw.bumpstopEnabled = 1;
    hw.bumpstopDamping = 50;
    hw.bumpstopRampRange = 10;
    hw.bumpstopMaxStrength = 80;
    hw.audibleBeeps = 1;
    hw.maxMotorCurrentMa = 10000;
    hw.torqueConstant = 1230;
    hw.torqueConstantDivisor = 1000;

    // Pedals on their usual inputs, the rest unrouted, default dead zones.
    const uint8_t pins[kAnalogAxisCount] = {0, 0, 1, 2, 4, 0, 0};
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        image.analog.axes[axis] = AnalogAxisEntry{pins[axis], 0, 100, 65435};
    return image;
}

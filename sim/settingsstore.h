#pragma once

#include "wirerecords.h"

#include <QByteArray>
#include <vector>

// What the firmware keeps of its settings: a working copy that commands
// change and games use, and the flash copy it starts from. They differ until
// a save or a reload, which is what the status reports as unsaved settings.
struct SettingsImage
{
    // One slot per profile number. Slots past profileCount hold what was
    // written there ahead of the count (a new profile arrives before the count
    // that includes it).
    std::vector<ProfileRecord> profiles;
    uint16_t profileCount = 0;
    uint16_t defaultProfile = 0;
    HardwareSettings hardware;
    AnalogSettings analog;

    bool sameSettingsAs(const SettingsImage &other) const;

    // The flash image as bytes, and back; no value for bytes that are not one.
    QByteArray serialize() const;
    static bool deserialize(const QByteArray &bytes, SettingsImage &image);
};

class SettingsStore
{
public:
    SettingsStore();

    SettingsImage working;
    SettingsImage flash;
    uint16_t activeProfile = 0;

    // The firmware's unsaved-settings flag: raised by a change that leaves the
    // working copy different from flash, lowered by save, reload, or the
    // tool's word that nothing changed.
    bool unsaved() const { return unsavedFlag; }
    void noteChange() { unsavedFlag = !working.sameSettingsAs(flash); }
    void clearUnsavedFlag() { unsavedFlag = false; }
    void save();
    void reload();

    // Profile 0 is read-only; writes past the slot limit are ignored.
    bool writeProfile(uint16_t index, const ProfileRecord &record);
    // The record in a slot; none past the slots.
    const ProfileRecord *profile(uint16_t index) const;
    bool setProfileCount(uint16_t count);
    bool activate(uint16_t index);
    bool setDefault(uint16_t index);

    static SettingsImage factoryDefaults();
    static constexpr int kProfileSlots = 1000;

private:
    bool unsavedFlag = false;
};

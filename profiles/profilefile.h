#pragma once

#include "wirerecords.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The profile file: user profiles (never the safe profile 0) in Qt's INI
// format, section [Quorvane_Profiles_V1], one group Profile1, Profile2, ...
// per profile. Files of every earlier version of the tool read the same way.

// One import reads at most this many profiles.
constexpr int kMaxProfilesPerImport = 499;

// The file's bytes for these profiles, numbered from Profile1 in list order.
QByteArray profileFileText(const std::vector<ProfileRecord> &profiles);

// Replaces the file at `path` in one step. On failure (folder missing or not
// writable, disk full) the previous file is left whole, nothing else is
// left behind, and `error` says why.
bool writeProfileFile(const QString &path, const std::vector<ProfileRecord> &profiles,
                      QString &error);

struct ProfileFileContents
{
    std::vector<ProfileRecord> profiles; // Profile1, Profile2, ... to the first without a name
    bool moreInFile = false;             // profiles past kMaxProfilesPerImport were left out
};

// The file's profiles as import takes them: every key missing from a group
// takes its import default, a value that is no number reads as 0, and
// numbers are cut to their field's width. A missing, unreadable or foreign
// file reads as no profiles. Files are read through QSettings, which caches
// what it read by path, size and modification time: a file rewritten within
// the same millisecond at the same size reads as before.
ProfileFileContents readProfileFile(const QString &path);

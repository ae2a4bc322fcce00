#pragma once

#include "traystatus.h"

#include <QString>

// The companion's own choices, kept beside the game profiles in the tool's
// settings folder.
struct TraySettings
{
    bool startHidden = false;
    bool closeNoticeShown = false; // "still running" was said after the first close
    bool noticeGameProfile = true;
    bool noticeEstop = true;
    bool noticeDriveFault = true;
    bool noticeConnection = true;

    bool wants(NoticeKind kind) const;
    void setWants(NoticeKind kind, bool on);
};

QString traySettingsPath();
// Defaults for a missing or unreadable file.
TraySettings loadTraySettings(const QString &path = traySettingsPath());
bool saveTraySettings(const TraySettings &settings, const QString &path = traySettingsPath());

// Starting with the desktop session is the autostart entry itself: the file
// says whether it is on, so nothing else can disagree with it.
QString autostartEntryPath();
// A desktop entry that starts the program hidden. The path is quoted as the
// desktop entry format asks, so blanks, quotes or a '$' in it stay part of
// the path and are never read as arguments or by a shell.
QString autostartEntryText(const QString &program);
bool autostartEnabled(const QString &entryPath = autostartEntryPath());
// Writes or removes the entry. False, with the reason, when it could not.
bool setAutostart(bool on, const QString &program, QString *error,
                  const QString &entryPath = autostartEntryPath());

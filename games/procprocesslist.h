#pragma once

#include "processlist.h"

#include <QByteArray>
#include <QString>
#include <unistd.h>

// The process list of Linux, read from /proc (or a folder laid out like it).
class ProcProcessList : public ProcessList
{
public:
    // `owner`: the user whose programs programNames() lists.
    explicit ProcProcessList(QString procRoot = QStringLiteral("/proc"),
                             uid_t programOwner = ::getuid())
        : root(std::move(procRoot)), owner(programOwner)
    {
    }
    QStringList executableNames() override;
    QStringList programNames() override;

private:
    QStringList names(bool ownProgramsOnly);

    QString root;
    uid_t owner;
};

// Linux keeps at most this many bytes of a process name (/proc/PID/comm).
constexpr int kProcNameLimit = 15;

// A process's name from its comm line. A name of kProcNameLimit bytes may be
// cut short; then the executable's path (/proc/PID/exe) or, for a program
// run under Wine, its first argument (a Windows path in /proc/PID/cmdline)
// gives the whole name when it begins with the cut one.
QString procExecutableName(const QByteArray &comm, const QByteArray &exePath,
                           const QByteArray &firstArgument);

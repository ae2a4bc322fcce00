/*
 * Lists process names on Linux by scanning the numeric entries under a /proc-like root. Each name
 * comes from comm. When comm is at the kernel's length limit, the exe link and the first cmdline
 * argument are read to recover the whole name. For programNames, processes of other users and
 * those without an exe link are skipped.
 */
#include "procprocesslist.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray lastPathPart(QByteArray path)
{
    // The kernel appends " (deleted)" to an exe link whose file was removed; it is cut first. Both
    // separators count, so a Windows-style argument works too.
    static const QByteArray deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(slash + 1);
}

// The start of a small /proc file; empty when it cannot be read.
QByteArray readFileStart(const QByteArray &path)
{
    char bytes[4096];
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // A single read of at most 4096 bytes; anything beyond that is cut off.
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    return got > 0 ? QByteArray(bytes, int(got)) : QByteArray();
}

QByteArray readLinkTarget(const QByteArray &path)
{
    char target[4096];
    // readlink adds no terminating NUL, so the returned count sets the length.
    const ssize_t got = ::readlink(path.constData(), target, sizeof target);
    return got > 0 ? QByteArray(target, int(got)) : QByteArray();
}

bool isProcessId(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The real user id on the Uid line of /proc/PID/status; -1 without one.
long long procRealUserId(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        // The Uid line lists the real, effective, saved and filesystem ids, and the first is the
        // real one. Example: "Uid:\t1000\t1000\t1000\t1000" gives 1000.
        const long long id = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
        return ok && id >= 0 ? id : -1;
    }
    return -1;
}
} // namespace

QString procExecutableName(const QByteArray &comm, const QByteArray &exePath,
                           const QByteArray &firstArgument)
{
    QByteArray name = comm;
    if (name.endsWith('\n'))
        name.chop(1);
    // Example: comm "averylonggamena" (15 bytes) with exe "/usr/bin/averylonggamename" becomes
    // "averylonggamename". A candidate that does not begin with the cut name is ignored.
    if (name.size() >= kProcNameLimit) {
        for (const QByteArray &candidate : {lastPathPart(exePath), lastPathPart(firstArgument)}) {
            if (candidate.size() > name.size() && candidate.startsWith(name)) {
                name = candidate;
                break;
            }
        }
    }
    return QString::fromUtf8(name);
}

QStringList ProcProcessList::executableNames()
{
    return names(false);
}

QStringList ProcProcessList::programNames()
{
    return names(true);
}

QStringList ProcProcessList::names(bool ownProgramsOnly)
{
    QStringList names;
    const QByteArray rootPath = root.toLocal8Bit();
    DIR *dir = ::opendir(rootPath.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isProcessId(entry->d_name))
            continue;
        const QByteArray process = rootPath + '/' + entry->d_name + '/';
        const QByteArray comm = readFileStart(process + "comm");
        if (comm.isEmpty())
            continue; // gone meanwhile
        QByteArray exePath, firstArgument;
        if (ownProgramsOnly) {
            // Kernel threads have no executable, and other users' programs
            // are not this user's games.
            if (procRealUserId(readFileStart(process + "status")) != owner)
                continue;
            exePath = readLinkTarget(process + "exe");
            if (exePath.isEmpty())
                continue;
        }
        // Only a name that may be cut costs the extra reads.
        if (comm.size() - (comm.endsWith('\n') ? 1 : 0) >= kProcNameLimit) {
            if (exePath.isEmpty())
                exePath = readLinkTarget(process + "exe");
            const QByteArray commandLine = readFileStart(process + "cmdline");
            // cmdline arguments are NUL-separated, so the part before the first NUL is the program
            // path; with no NUL, indexOf gives -1 and left keeps everything.
            firstArgument = commandLine.left(commandLine.indexOf('\0'));
        }
        names << procExecutableName(comm, exePath, firstArgument);
    }
    ::closedir(dir);
    return names;
}

#ifndef Q_OS_WIN
std::unique_ptr<ProcessList> makeSystemProcessList()
{
    return std::make_unique<ProcProcessList>();
}
#endif

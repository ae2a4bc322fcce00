// The process list of Windows, from a Tool Help snapshot. Compiled on Windows only.

#include "processlist.h"

#ifdef Q_OS_WIN
// tlhelp32.h compiles only after windows.h: keep the order.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

namespace {
class ToolHelpProcessList : public ProcessList
{
public:
    QStringList executableNames() override
    {
        QStringList names;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return names;
        PROCESSENTRY32W entry;
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry))
            names << QString::fromWCharArray(entry.szExeFile);
        CloseHandle(snapshot);
        return names;
    }
};
} // namespace

std::unique_ptr<ProcessList> makeSystemProcessList()
{
    return std::make_unique<ToolHelpProcessList>();
}
#endif

/*
 * Picks the process list the watchers read: the installed one when set, otherwise a system list
 * made on first use and kept from then on. PretendProcessList appends its own names after the
 * underlying list's.
 */
#include "processlist.h"

namespace {
ProcessList *installedList = nullptr;
} // namespace

ProcessList &processList()
{
    if (installedList)
        return *installedList;
    static const std::unique_ptr<ProcessList> system = makeSystemProcessList();
    return *system;
}

void setProcessList(ProcessList *list)
{
    installedList = list;
}

QStringList PretendProcessList::executableNames()
{
    QStringList names = underlying ? underlying->executableNames() : QStringList();
    return names + pretend;
}

QStringList PretendProcessList::programNames()
{
    QStringList names = underlying ? underlying->programNames() : QStringList();
    return names + pretend;
}

#pragma once

#include <QStringList>
#include <memory>

// The running processes' executable names: the one seam between the game
// watcher and the operating system.
class ProcessList
{
public:
    virtual ~ProcessList() = default;
    // One name per process, in no particular order; names repeat.
    virtual QStringList executableNames() = 0;
    // The names of this user's own programs, those started from an executable
    // file: what "Add game..." offers. A list that cannot tell whose a process
    // is offers them all.
    virtual QStringList programNames() { return executableNames(); }
};

// The operating system's list: /proc on Linux, the Tool Help snapshot on Windows.
std::unique_ptr<ProcessList> makeSystemProcessList();

// The list the game watchers read: the system's, unless one was installed.
ProcessList &processList();
// Installs a list (the demo's, a test's); nullptr goes back to the system's.
void setProcessList(ProcessList *list);

// A list with names added by hand, on top of another list or of nothing:
// the demo's "pretend a game runs", and the tests' fake process list.
class PretendProcessList : public ProcessList
{
public:
    explicit PretendProcessList(ProcessList *realList = nullptr) : underlying(realList) {}

    void setPretendNames(const QStringList &names) { pretend = names; }
    const QStringList &pretendNames() const { return pretend; }
    QStringList executableNames() override;
    QStringList programNames() override;

private:
    ProcessList *underlying;
    QStringList pretend;
};

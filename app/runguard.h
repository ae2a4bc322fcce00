#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Lets one copy of the tool run at a time. The shared segment lives while
// the guard does; a copy that finds it leaves quietly.
class RunGuard
{
public:
    explicit RunGuard(const QString &key);
    ~RunGuard();
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

    bool isAnotherRunning();
    bool tryToRun();
    void release();

    // The SHA-1 of key + salt as 40 lower-case hex digits.
    static QString deriveKey(const QString &key, const QString &salt);

private:
    bool removeAbandonedSegment();

    const QString key;
    const QString memLockKey;
    const QString sharedmemKey;
    QSharedMemory sharedMem;
    QSystemSemaphore memLock;
};

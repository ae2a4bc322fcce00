#include "runguard.h"

#include <QCryptographicHash>

QString RunGuard::deriveKey(const QString &key, const QString &salt)
{
    const QByteArray data = key.toUtf8() + salt.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

RunGuard::RunGuard(const QString &instanceKey)
    : key(instanceKey), memLockKey(deriveKey(instanceKey, QStringLiteral("_memLockKey"))),
      sharedmemKey(deriveKey(instanceKey, QStringLiteral("_sharedmemKey"))),
      sharedMem(sharedmemKey), memLock(memLockKey, 1, QSystemSemaphore::Open)
{
    // Attaching and detaching once lets the system drop a segment left
    // behind by a copy that crashed.
    memLock.acquire();
    {
        QSharedMemory fix(sharedmemKey);
        fix.attach();
    }
    memLock.release();
}

RunGuard::~RunGuard()
{
    release();
}

bool RunGuard::isAnotherRunning()
{
    if (sharedMem.isAttached())
        return false;
    memLock.acquire();
    const bool attached = sharedMem.attach();
    if (attached)
        sharedMem.detach();
    memLock.release();
    return attached;
}

bool RunGuard::tryToRun()
{
    if (isAnotherRunning())
        return false;
    memLock.acquire();
    bool created = sharedMem.create(8);
    if (!created && sharedMem.error() == QSharedMemory::AlreadyExists)
        created = removeAbandonedSegment() && sharedMem.create(8);
    memLock.release();
    if (!created) {
        release();
        return false;
    }
    return true;
}

// A copy that was killed leaves its segment behind. Once its key file is gone
// too (a tmp cleaner, another TMPDIR), the clean-up in the constructor cannot
// find it, but a new key file on the freed inode yields the same system key.
// Attaching and detaching removes the segment when nobody else holds it; a
// live copy keeps it attached, and then the second create fails as it should.
bool RunGuard::removeAbandonedSegment()
{
    QSharedMemory abandoned(sharedmemKey);
    if (!abandoned.attach())
        return false;
    abandoned.detach();
    return true;
}

void RunGuard::release()
{
    memLock.acquire();
    if (sharedMem.isAttached())
        sharedMem.detach();
    memLock.release();
}

#include "scratchfile.h"

#include <QFile>
#include <QTemporaryDir>

QString writeScratchFile(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static QString previous;
    static quint64 count = 0;
    // A new name every time: QSettings keeps what it read by path, size and
    // time, and would take a file rewritten within a millisecond for the last one.
    if (!previous.isEmpty())
        QFile::remove(previous);
    previous = folder.filePath(QStringLiteral("input-%1").arg(++count));
    QFile file(previous);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(previous));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    return previous;
}

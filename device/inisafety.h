#pragma once

#include <QByteArray>
#include <QString>

// QSettings reads an INI value that starts with "@Variant(" or "@DateTime("
// as an object serialized by QDataStream, and a crafted one makes it ask for
// more memory than there is, which ends the program. The tool's files never
// hold such a value (a name that starts with '@' is written with it doubled),
// so a file that does is not one of them and must not reach QSettings.

// True when the text holds "@Variant(" or "@DateTime(" as QSettings would
// read it, after its escapes, quotes and line continuations, and not after
// another '@'. Errs on the side of true: it does not look at where values
// begin.
bool iniTextMayHoldSerializedValue(const QByteArray &text);

// Far larger than any settings file the tool writes.
constexpr qint64 kLargestSettingsFile = qint64(1024) * 1024;

// The file is a regular file of at most maxBytes that QSettings may read.
bool iniFileSafeToRead(const QString &path, qint64 maxBytes = kLargestSettingsFile);

#include "inisafety.h"

#include <QFile>
#include <QFileInfo>
#include <QVector>

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The characters QSettings makes of the text, as far as they matter here:
// escapes decoded (\x and octal take every digit that follows and keep the
// low 16 bits), quotes and line continuations dropped.
QVector<ushort> decoded(const QByteArray &text)
{
    QVector<ushort> out;
    out.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"')
            continue;
        if (c != '\\' || i + 1 >= size) {
            out.append(uchar(c));
            continue;
        }
        const char kind = text[++i];
        if (kind == '\n')
            continue;
        if (kind == '\r') {
            if (i + 1 < size && text[i + 1] == '\n')
                ++i;
            continue;
        }
        uint value = 0;
        if ((kind == 'x' || kind == 'X') && i + 1 < size && hexDigit(text[i + 1]) >= 0) {
            while (i + 1 < size && hexDigit(text[i + 1]) >= 0)
                value = ((value << 4) + uint(hexDigit(text[++i]))) & 0xFFFF;
            out.append(ushort(value));
        } else if (isOctalDigit(kind)) {
            value = uint(kind - '0');
            while (i + 1 < size && isOctalDigit(text[i + 1]))
                value = ((value << 3) + uint(text[++i] - '0')) & 0xFFFF;
            out.append(ushort(value));
        } else {
            // Other escapes stand for one character; which one does not matter
            // here unless it is the escaped character itself.
            out.append(uchar(kind));
        }
    }
    return out;
}

bool startsWith(const QVector<ushort> &chars, int at, const char *word)
{
    for (int k = 0; word[k]; ++k) {
        if (at + k >= chars.size() || chars[at + k] != ushort(uchar(word[k])))
            return false;
    }
    return true;
}
} // namespace

bool iniTextMayHoldSerializedValue(const QByteArray &text)
{
    const QVector<ushort> chars = decoded(text);
    for (int at = 0; at < chars.size(); ++at) {
        // "@@..." is the escaped form of a string that starts with '@'.
        if (chars[at] != '@' || (at > 0 && chars[at - 1] == '@'))
            continue;
        if (startsWith(chars, at, "@Variant(") || startsWith(chars, at, "@DateTime("))
            return true;
    }
    return false;
}

bool iniFileSafeToRead(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // Only regular files: reading a pipe or a device could block for ever.
    if (!info.isFile() || info.size() > maxBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !iniTextMayHoldSerializedValue(file.read(maxBytes + 1));
}

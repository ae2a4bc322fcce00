/*
 * Parses and prints the USB ids in their "VID:PID" hexadecimal form.
 */
#include "deviceids.h"

#include <QStringList>

namespace {
std::optional<uint16_t> parseHexId(QString part)
{
    part = part.trimmed();
    if (part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        part = part.mid(2);
    // With at most four hex digits the value always fits 16 bits, so the cast below cannot
    // truncate; "0x" alone leaves nothing and is refused.
    if (part.isEmpty() || part.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint value = part.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}
} // namespace

std::optional<DeviceIds> parseDeviceIds(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto vendor = parseHexId(parts[0]);
    const auto product = parseHexId(parts[1]);
    // The boot loader takes the next product id, so the last one cannot be ours.
    if (!vendor || !product || *product == 0xFFFF)
        return std::nullopt;
    return DeviceIds{*vendor, *product};
}

QString formatDeviceIds(uint16_t vendorId, uint16_t productId)
{
    // Each id is padded to four lowercase hex digits, so 0x1209 and 0x5171 print as "1209:5171".
    return QStringLiteral("%1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

/*
 * Turns a LinkHealth measurement into the link figures in three forms: a list of named values,
 * aligned plain text built from that list, and a JSON object with numeric fields for scripts. The
 * text and the list share their wording, since linkHealthText formats what linkFigures returns.
 * The JSON is built separately from the same fields and leaves out the round-trip and bus-counter
 * keys while those are not known.
 */
#include "linkreport.h"

namespace {
// Below 10 ms it keeps one decimal, from there on whole milliseconds: 2500 us gives "2.5 ms",
// 12400 us gives "12 ms".
QString milliseconds(qint64 us)
{
    return QStringLiteral("%1 ms").arg(us / 1000.0, 0, 'f', us < 10000 ? 1 : 0);
}
} // namespace

QVector<LinkFigure> linkFigures(const LinkHealth &health)
{
    QVector<LinkFigure> figures;
    figures.append({QStringLiteral("Report rate"),
                    health.streaming ? QStringLiteral("%1 Hz").arg(qRound(health.reportRateHz))
                                     : QStringLiteral("no reports in the last 2 s")});
    QString gaps = QString::number(health.gaps);
    // The longest gap is named only when there was one, so no gaps reads just "0".
    if (health.gaps > 0)
        gaps += QStringLiteral(", the longest %1").arg(milliseconds(health.longestGapUs));
    // Added only when nonzero, after the count and the longest gap.
    if (health.queueOverflows > 0)
        gaps += QStringLiteral(" (%1 while the tool was busy)").arg(health.queueOverflows);
    figures.append({QStringLiteral("Gaps over 2 ms in the last minute"), gaps});
    figures.append({QStringLiteral("Stalls over 10 ms"), QString::number(health.stalls)});
    // The two arg calls are chained: the first fills %1 and %2 with the millisecond texts, the
    // second fills %3 with the reply count.
    figures.append({QStringLiteral("Reply round trip"),
                    health.roundTrips > 0
                        ? QStringLiteral("%1 median, %2 at the 99th percentile (%3 replies)")
                              .arg(milliseconds(health.roundTripMedianUs),
                                   milliseconds(health.roundTripP99Us))
                              .arg(health.roundTrips)
                        : QStringLiteral("no replies in the last minute")});
    figures.append({QStringLiteral("Bus error counter"),
                    health.busErrorCounterKnown ? QString::number(health.busErrorCounter)
                                                : QStringLiteral("not known yet")});
    return figures;
}

QString linkHealthText(const LinkHealth &health)
{
    const QVector<LinkFigure> figures = linkFigures(health);
    // The widest name plus its colon sets the column: "Report rate" gives 12. A negative field
    // width pads on the right, so every value starts at the same column.
    int width = 0;
    for (const LinkFigure &figure : figures)
        width = qMax(width, int(figure.name.size()) + 1);
    QString text;
    for (const LinkFigure &figure : figures)
        text += QStringLiteral("%1 %2\n").arg(figure.name + QLatin1Char(':'), -width).arg(figure.value);
    return text;
}

QJsonObject linkHealthJson(const LinkHealth &health)
{
    // Times become milliseconds as doubles; counts stay as they are.
    QJsonObject json{
        {"streaming", health.streaming},
        {"reportRateHz", health.reportRateHz},
        {"gapsOver2ms", health.gaps},
        {"longestGapMs", health.longestGapUs / 1000.0},
        {"gapsWhileToolBusy", health.queueOverflows},
        {"stallsOver10ms", health.stalls},
        {"replies", health.roundTrips},
    };
    // With no replies the keys are left out rather than written as zero.
    if (health.roundTrips > 0) {
        json.insert(QStringLiteral("roundTripMedianMs"), health.roundTripMedianUs / 1000.0);
        json.insert(QStringLiteral("roundTripP99Ms"), health.roundTripP99Us / 1000.0);
    }
    // Left out until the counter is known, and widened to qint64 for the JSON value.
    if (health.busErrorCounterKnown)
        json.insert(QStringLiteral("busErrorCounter"), qint64(health.busErrorCounter));
    return json;
}

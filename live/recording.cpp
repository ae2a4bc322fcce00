/*
 * Writes an input trace as a CSV recording and reads one back. recordingOf takes the link's trace
 * from a start time and dates it by the wall clock. recordingCsv writes the header as comment
 * lines, then a column-name line, then one row per report, with only the enabled axes as columns.
 * readRecordingCsv finds fields by column name rather than position, checks every value against
 * its range and rebuilds the effects as a list of changes. saveRecording and loadRecording wrap
 * the two with file handling and a size limit.
 */
#include "recording.h"

#include "devicelink.h"
#include "settingtexts.h"
#include "toolversion.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <map>

namespace {
// The first line must match this exactly for a file to be read.
const char kTitleLine[] = "# Quorvane input recording";
// A file whose format line names another number is refused.
constexpr int kFormatVersion = 1;
// Times beyond this many seconds are refused, which keeps seconds * 1e6 well inside qint64.
constexpr double kLongestSeconds = 1e6;
// Profile names are cut to this many characters both when written and when read.
constexpr int kLongestProfileName = 100;

// An axis column is its display name in lower case plus the suffix. An index with no name gives
// only the suffix, since QStringList::value returns an empty string.
QByteArray axisColumn(int axis, const char *suffix)
{
    return analogAxisNames().value(axis).toLower().toLatin1() + suffix;
}

QString versionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(ToolVersion.major)
        .arg(ToolVersion.minor)
        .arg(ToolVersion.build);
}

// A report_flags value above this is refused when read.
constexpr quint64 kKnownReportFlags =
    TimedInput::AfterQueueOverflow | TimedInput::AfterReconnect | TimedInput::TimeUncertain;

// The header's values and the column names, as read.
struct Layout
{
    // Column index of each field, -1 while the column is absent.
    int time = -1;
    int wheel = -1;
    std::array<int, kAnalogAxisCount> axes;
    int buttons = -1;
    int effects = -1;
    int effectsChanged = -1;
    int flags = -1; // older files have none
    // How many names the column line held; each row must have exactly this many fields.
    int columns = 0;
    // Every axis starts absent, as the other indices do.
    Layout() { axes.fill(-1); }
};

// Always returns false, so a caller can set the message and fail in one statement.
bool problemAt(QString &problem, int line, const QString &what)
{
    problem = QStringLiteral("line %1: %2").arg(line).arg(what);
    return false;
}

// The problem with the names, or an empty text.
QString readColumns(const QByteArray &line, Layout &layout)
{
    const QList<QByteArray> names = line.split(',');
    // Names met so far: a repeated name is refused, so each field maps to a single column.
    std::map<QByteArray, int> seen;
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray name = names[i].trimmed();
        if (!seen.emplace(name, i).second)
            return QStringLiteral("the column %1 comes twice")
                .arg(QString::fromLatin1(name.left(40)));
        // Names not matched here, such as angle_deg, speed_deg_s and the _pct columns, are
        // accepted and ignored. They are derived from the raw columns.
        if (name == "time_s")
            layout.time = i;
        else if (name == "wheel_raw")
            layout.wheel = i;
        else if (name == "buttons")
            layout.buttons = i;
        else if (name == "effects")
            layout.effects = i;
        else if (name == "effects_changed")
            layout.effectsChanged = i;
        else if (name == "report_flags")
            layout.flags = i;
        for (int axis = 0; axis < kAnalogAxisCount; ++axis)
            if (name == axisColumn(axis, "_raw"))
                layout.axes[size_t(axis)] = i;
    }
    layout.columns = names.size();
    return QString();
}

// An absent column (index -1) reads as 0 and succeeds, so files without report_flags or the
// optional columns still load.
bool readNumber(const QList<QByteArray> &fields, int column, quint64 limit, quint64 &value)
{
    if (column < 0) {
        value = 0;
        return true;
    }
    bool ok = false;
    // Fails on text that is not a whole number, or on a value above the field's limit.
    value = fields[column].trimmed().toULongLong(&ok);
    return ok && value <= limit;
}
} // namespace

Recording recordingOf(const DeviceLink &link, const DeviceData &data, qint64 fromUs)
{
    Recording recording;
    recording.toolVersion = versionText();
    recording.trace = traceOf(link, data, fromUs);
    // An empty trace leaves started invalid, and the CSV then has no started line.
    if (!recording.trace.reports.empty()) {
        // The first report's age, by the link's clock, moves the wall clock back: a report 3 s old
        // dates the start 3000 ms before now.
        const qint64 agoUs = link.clock().nowUs() - recording.trace.reports.front().timeUs;
        recording.started = QDateTime::currentDateTimeUtc().addMSecs(-agoUs / 1000);
    }
    return recording;
}

QByteArray recordingCsv(const Recording &recording)
{
    const InputTrace &trace = recording.trace;
    const TraceContext &context = trace.context;
    QByteArray csv;
    // Each header line starts with '#', and the reader takes it as "key: value" until the column
    // line.
    csv += kTitleLine;
    csv += "\n# format: " + QByteArray::number(kFormatVersion);
    csv += "\n# tool: " + recording.toolVersion.toUtf8();
    // A name is one line, whatever a device sent.
    QString name = context.profileName.left(kLongestProfileName);
    name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    csv += "\n# profile: " + name.toUtf8();
    csv += "\n# steering range: " + QByteArray::number(context.steeringRange);
    // The period in microseconds becomes a whole rate: 1000 us gives 1000 Hz. The round trip can
    // lose a little: 1500 us is written as 667 Hz and read back as 1499 us.
    csv += "\n# sample rate: " + QByteArray::number(qRound64(1e6 / double(context.periodUs)));
    if (recording.started.isValid())
        csv += "\n# started: " + recording.started.toUTC().toString(Qt::ISODate).toLatin1();
    // Only enabled axes get columns, so the reader treats an axis as enabled exactly when its _raw
    // column is present.
    csv += "\ntime_s,wheel_raw,angle_deg,speed_deg_s";
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        if (context.axisEnabled[size_t(axis)])
            csv += ',' + axisColumn(axis, "_raw") + ',' + axisColumn(axis, "_pct");
    csv += ",buttons,effects,effects_changed,report_flags\n";

    // Times are written from the first report, so a file starts at 0.000000 s.
    const qint64 origin = trace.reports.empty() ? 0 : trace.reports.front().timeUs;
    // Index into the effects, moved forward with the reports. Both lists are oldest first, so the
    // walk passes each once.
    size_t effect = 0;
    for (size_t i = 0; i < trace.reports.size(); ++i) {
        const TimedInput &report = trace.reports[i];
        // Moves to the last effects state at or before this report.
        while (effect + 1 < trace.effects.size() &&
               trace.effects[effect + 1].timeUs <= report.timeUs)
            ++effect;
        // Until the first effects state, the effects are written as 0.
        const bool effectsKnown =
            !trace.effects.empty() && trace.effects[effect].timeUs <= report.timeUs;
        // Six decimals keep whole microseconds, so reading back with llround gives the same time
        // relative to the first report.
        csv += QByteArray::number(double(report.timeUs - origin) / 1e6, 'f', 6);
        csv += ',' + QByteArray::number(report.input.wheelPosition);
        csv += ',' + QByteArray::number(
                         wheelAngle(context.steeringRange, report.input.wheelPosition), 'f', 2);
        csv += ',';
        // An unknown speed leaves the field empty.
        if (const auto speed = wheelSpeedAt(trace, i))
            csv += QByteArray::number(*speed, 'f', 1);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            if (!context.axisEnabled[size_t(axis)])
                continue;
            const uint16_t value = report.input.axes[axis];
            csv += ',' + QByteArray::number(value) + ',' +
                   QByteArray::number(axisPercent(value), 'f', 2);
        }
        csv += ',' + QByteArray::number(report.input.buttons);
        csv += ',' + QByteArray::number(effectsKnown ? trace.effects[effect].inMemory : 0);
        csv += ',' + QByteArray::number(effectsKnown ? trace.effects[effect].recentlyChanged : 0);
        // Where lines break: opened again, the file draws what the view drew.
        csv += ',' + QByteArray::number(report.flags);
        csv += '\n';
    }
    return csv;
}

bool readRecordingCsv(const QByteArray &text, Recording &recording, QString &problem)
{
    // The file is read into a local copy that reaches the caller only at the end, so a failed read
    // leaves `recording` untouched.
    Recording read;
    TraceContext &context = read.trace.context;
    Layout layout;
    int lineNumber = 0;
    int from = 0;
    bool columnsRead = false;
    // Starts at -1, so a first report at time 0 still goes forward.
    qint64 previousUs = -1;
    // Hands out one line at a time, cutting a trailing \r from CRLF files. lineNumber counts from
    // 1 for the messages.
    const auto nextLine = [&](QByteArray &line) {
        if (from >= text.size())
            return false;
        int end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        line = text.mid(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        // A last line without \n moves `from` past the end, which ends the next call.
        from = end + 1;
        ++lineNumber;
        return true;
    };

    QByteArray line;
    if (!nextLine(line) || line != kTitleLine) {
        problem = QStringLiteral("it is not a Quorvane input recording (its first line is not "
                                 "\"%1\")")
                      .arg(QLatin1String(kTitleLine));
        return false;
    }
    while (nextLine(line)) {
        // Comment lines count only before the column line; after it, a '#' line is taken as a data
        // row.
        if (!columnsRead && line.startsWith('#')) {
            const int colon = line.indexOf(':');
            // A comment without a colon, like an unknown key below, is skipped.
            if (colon < 0)
                continue;
            // The key runs from after '#' to the colon: "# sample rate: 1000" gives "sample rate"
            // and "1000".
            const QByteArray key = line.mid(1, colon - 1).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            bool ok = true;
            if (key == "format") {
                // A value that is not a number fails too, because ok is then false.
                if (value.toInt(&ok) != kFormatVersion || !ok)
                    return problemAt(problem, lineNumber,
                                     QStringLiteral("format %1 is not one this version reads "
                                                    "(it reads format %2)")
                                         .arg(QString::fromLatin1(value.left(20)))
                                         .arg(kFormatVersion));
            } else if (key == "tool") {
                read.toolVersion = QString::fromUtf8(value.left(40));
            } else if (key == "profile") {
                context.profileName = QString::fromUtf8(value).left(kLongestProfileName);
            } else if (key == "steering range") {
                const uint range = value.toUInt(&ok);
                if (!ok || range > 65535)
                    return problemAt(
                        problem, lineNumber,
                        QStringLiteral("the steering range is not a number of degrees"));
                context.steeringRange = uint16_t(range);
            } else if (key == "sample rate") {
                const uint rate = value.toUInt(&ok);
                if (!ok || rate < 1 || rate > 100000)
                    return problemAt(problem, lineNumber,
                                     QStringLiteral("the sample rate is not 1 to 100000 Hz"));
                // Whole-microsecond division turns the rate back into a period: 1000 Hz gives 1000
                // us and 100000 Hz gives 10 us.
                context.periodUs = qMax<qint64>(1, 1000000 / rate);
            } else if (key == "started") {
                // An unreadable date leaves started invalid rather than failing the file.
                read.started = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
            }
            continue;
        }
        // The first line that is not a comment names the columns.
        if (!columnsRead) {
            const QString columnProblem = readColumns(line, layout);
            if (!columnProblem.isEmpty())
                return problemAt(problem, lineNumber, columnProblem);
            // Only time and wheel are required; every other column reads as 0 when absent.
            if (layout.time < 0 || layout.wheel < 0)
                return problemAt(problem, lineNumber,
                                 QStringLiteral("the columns time_s and wheel_raw are missing"));
            for (int axis = 0; axis < kAnalogAxisCount; ++axis)
                context.axisEnabled[size_t(axis)] = layout.axes[size_t(axis)] >= 0;
            columnsRead = true;
            continue;
        }
        // Text ending in \n gives one empty last line, and only that one is skipped. An empty line
        // elsewhere has one field against at least two columns, so it fails below.
        if (line.isEmpty() && from >= text.size())
            break; // the last line's end
        // Checked before the row is parsed, so the vector never grows past the limit.
        if (int(read.trace.reports.size()) >= kMostRecordingRows)
            return problemAt(problem, lineNumber,
                             QStringLiteral("more than %1 reports; a recording holds fewer")
                                 .arg(kMostRecordingRows));
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != layout.columns)
            return problemAt(problem, lineNumber,
                             QStringLiteral("%1 values where the columns want %2")
                                 .arg(fields.size())
                                 .arg(layout.columns));
        bool ok = false;
        const double seconds = fields[layout.time].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > kLongestSeconds)
            return problemAt(problem, lineNumber,
                             QStringLiteral("the time is not a number of seconds"));
        TimedInput report;
        // Rounded to the nearest microsecond: 1.5 s gives 1500000 us.
        report.timeUs = qint64(std::llround(seconds * 1e6));
        // Two rows that round to the same microsecond also fail, which keeps every report strictly
        // later than the one before.
        if (report.timeUs <= previousUs)
            return problemAt(problem, lineNumber, QStringLiteral("the time does not go forward"));
        previousUs = report.timeUs;
        quint64 value = 0;
        if (!readNumber(fields, layout.wheel, 65535, value))
            return problemAt(problem, lineNumber, QStringLiteral("wheel_raw is not 0 to 65535"));
        report.input.wheelPosition = uint16_t(value);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            if (!readNumber(fields, layout.axes[size_t(axis)], 65535, value))
                return problemAt(problem, lineNumber,
                                 QStringLiteral("%1 is not 0 to 65535")
                                     .arg(QString::fromLatin1(axisColumn(axis, "_raw"))));
            report.input.axes[axis] = uint16_t(value);
        }
        quint64 effects = 0, changed = 0;
        // The buttons are read into `value` and the two effect masks into their own variables.
        if (!readNumber(fields, layout.buttons, 0xFFFFFFFFu, value) ||
            !readNumber(fields, layout.effects, 0xFFFFFFFFu, effects) ||
            !readNumber(fields, layout.effectsChanged, 0xFFFFFFFFu, changed))
            return problemAt(problem, lineNumber,
                             QStringLiteral("buttons or effects are not a 32-bit number"));
        report.input.buttons = uint32_t(value);
        if (!readNumber(fields, layout.flags, kKnownReportFlags, value))
            return problemAt(problem, lineNumber,
                             QStringLiteral("report_flags is not 0 to %1").arg(kKnownReportFlags));
        report.flags = uint8_t(value);
        read.trace.reports.push_back(report);
        // The effects as changes, as the status replies come.
        std::vector<EffectsState> &states = read.trace.effects;
        // A state is added only when either mask differs from the last one. A file whose effects
        // change once gives two states, each timed at the row where it began.
        if (states.empty() || states.back().inMemory != effects ||
            states.back().recentlyChanged != changed)
            states.push_back({report.timeUs, uint32_t(effects), uint32_t(changed)});
    }
    // A file holding only the title and comments ends here.
    if (!columnsRead)
        return problemAt(problem, lineNumber,
                         QStringLiteral("the line naming the columns is missing"));
    if (read.trace.reports.empty()) {
        problem = QStringLiteral("it holds no reports");
        return false;
    }
    recording = std::move(read);
    return true;
}

bool saveRecording(const QString &path, const Recording &recording, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(recordingCsv(recording)) < 0 ||
        !file.commit()) {
        error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool loadRecording(const QString &path, Recording &recording, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Could not open %1: %2").arg(path, file.errorString());
        return false;
    }
    // The size is checked before reading, so an oversized file is never read into memory.
    if (file.size() > kLargestRecordingBytes) {
        error = QStringLiteral("Could not open %1: at %2 MB it is larger than a recording can be")
                    .arg(path)
                    .arg(file.size() / (qint64(1024) * 1024));
        return false;
    }
    // Reading is capped at one byte past the limit, whatever size the file reported.
    const QByteArray text = file.read(kLargestRecordingBytes + 1);
    QString problem;
    if (!readRecordingCsv(text, recording, problem)) {
        error = QStringLiteral("Could not open %1: %2").arg(path, problem);
        return false;
    }
    return true;
}

QString recordingFileName(const QDateTime &when)
{
    return QStringLiteral("quorvane-recording-%1.csv")
        .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

#include "inputtrace.h"

#include "analogcalibration.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profilefields.h"

#include <algorithm>
#include <cmath>

namespace {
// Without a steering range the angle is the share of the travel, -50 to 50.
constexpr uint16_t kUnknownRangeScale = 100;

// Reports missing before report i, or a new connection: a gap to count.
bool missingBefore(const std::vector<TimedInput> &reports, size_t i, qint64 periodUs)
{
    return i > 0 && ((reports[i].flags & TimedInput::AfterReconnect) ||
                     isReportGap(reports[i].timeUs - reports[i - 1].timeUs, periodUs));
}

// Whether a line may join report i to the one before: not over missing
// reports, nor where they may lie.
bool joinsPrevious(const std::vector<TimedInput> &reports, size_t i, qint64 periodUs)
{
    return i > 0 && !((reports[i].flags | reports[i - 1].flags) & TimedInput::TimeUncertain) &&
           !missingBefore(reports, i, periodUs);
}

size_t firstAtOrAfter(const std::vector<TimedInput> &reports, qint64 timeUs)
{
    return size_t(std::lower_bound(reports.begin(), reports.end(), timeUs,
                                   [](const TimedInput &r, qint64 t) { return r.timeUs < t; }) -
                  reports.begin());
}

void note(std::optional<double> &lowest, std::optional<double> &highest, double value)
{
    lowest = lowest ? std::min(*lowest, value) : value;
    highest = highest ? std::max(*highest, value) : value;
}

// The effects in force at some time within [fromUs, toUs).
void effectsWithin(const std::vector<EffectsState> &effects, size_t &at, qint64 fromUs, qint64 toUs,
                   uint32_t &inMemory, uint32_t &changed)
{
    while (at + 1 < effects.size() && effects[at + 1].timeUs <= fromUs)
        ++at;
    // effects[at] is in force at fromUs, or starts later.
    inMemory = changed = 0;
    for (size_t e = at; e < effects.size() && effects[e].timeUs < toUs; ++e) {
        inMemory |= effects[e].inMemory;
        changed |= effects[e].recentlyChanged;
    }
}
} // namespace

TraceContext traceContextOf(const DeviceLink &link, const DeviceData &data)
{
    TraceContext context;
    if (const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus)) {
        context.profileName = profileName(*active);
        context.steeringRange = active->steeringrange;
    }
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        context.axisEnabled[size_t(axis)] = data.analogSettings.axes[axis].pin != 0;
    context.periodUs = link.inputReports.periodUs();
    return context;
}

namespace {
// The first report of the speed window that ends at report i: as far back as
// the window reaches, not over missing reports.
size_t speedWindowStart(const InputTrace &trace, size_t i)
{
    const std::vector<TimedInput> &reports = trace.reports;
    size_t j = i;
    while (joinsPrevious(reports, j, trace.context.periodUs) &&
           reports[j - 1].timeUs >= reports[i].timeUs - kSpeedWindowUs)
        --j;
    return j;
}

std::optional<double> speedOver(const InputTrace &trace, size_t j, size_t i)
{
    const std::vector<TimedInput> &reports = trace.reports;
    // Over less than half the window one step of the encoder is too much of it.
    if (reports[i].timeUs - reports[j].timeUs < kSpeedWindowUs / 2)
        return std::nullopt;
    const uint16_t range = trace.context.steeringRange;
    const double turned = wheelAngle(range, reports[i].input.wheelPosition) -
                          wheelAngle(range, reports[j].input.wheelPosition);
    return turned * 1e6 / double(reports[i].timeUs - reports[j].timeUs);
}
} // namespace

std::optional<double> wheelSpeedAt(const InputTrace &trace, size_t i)
{
    return speedOver(trace, speedWindowStart(trace, i), i);
}

InputTrace traceOf(const DeviceLink &link, const DeviceData &data, qint64 fromUs)
{
    InputTrace trace;
    trace.context = traceContextOf(link, data);
    RingFollower follower;
    follower.startAt(link.inputReports, fromUs);
    follower.appendNew(link.inputReports, trace.reports);
    trace.effects = link.effectsHistory.since(fromUs, true);
    return trace;
}

void RingFollower::startAt(const InputReportRing &ring, qint64 fromUs)
{
    next = ring.firstAtOrAfter(fromUs);
}

void RingFollower::appendNew(const InputReportRing &ring, std::vector<TimedInput> &to)
{
    for (quint64 serial = std::max(next, ring.begin()); serial < ring.end(); ++serial)
        to.push_back(ring.at(serial));
    next = ring.end();
}

double wheelAngle(uint16_t steeringRange, uint16_t position)
{
    return wheelAngleDegrees(steeringRange ? steeringRange : kUnknownRangeScale, position);
}

double axisPercent(uint16_t value)
{
    return value * 100.0 / kAxisFullScale;
}

namespace {
using SeriesFlags = std::array<bool, SeriesCount>;

TraceColumns emptyColumns(int width)
{
    TraceColumns out;
    out.width = std::max(0, width);
    for (auto &series : out.series)
        series.assign(size_t(out.width), ColumnRange());
    out.buttons.assign(size_t(out.width), 0);
    out.gap.assign(size_t(out.width), 0);
    out.effects.assign(size_t(out.width), 0);
    out.effectsChanged.assign(size_t(out.width), 0);
    out.columnFigures.assign(size_t(out.width), SpanFigures());
    return out;
}

// Empties columns [from, to) to be filled again; `keepGaps`: where the
// missing time lies does not change with the pass, and reports after these
// columns may have marked it.
void clearColumns(TraceColumns &out, int from, int to, bool keepGaps = false)
{
    for (int c = std::max(0, from); c < std::min(to, out.width); ++c) {
        for (auto &series : out.series)
            series[size_t(c)] = ColumnRange();
        out.buttons[size_t(c)] = 0;
        if (!keepGaps)
            out.gap[size_t(c)] = 0;
        out.columnFigures[size_t(c)] = SpanFigures();
    }
}

// Which series report i has a value for.
SeriesFlags valuesAt(const InputTrace &trace, size_t i)
{
    SeriesFlags has = {};
    has[AngleSeries] = true;
    has[SpeedSeries] = wheelSpeedAt(trace, i).has_value();
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        has[size_t(FirstAxisSeries + axis)] = trace.context.axisEnabled[size_t(axis)];
    return has;
}

// The reports within [startUs, endUs) into the columns of [fromUs, toUs).
// `hadValue`: the series the report before them had a value for, where the
// line goes on from it (all false at the start of the span).
void fillColumns(const InputTrace &trace, qint64 fromUs, qint64 toUs, qint64 startUs, qint64 endUs,
                 SeriesFlags hadValue, TraceColumns &out)
{
    if (out.width == 0 || toUs <= fromUs)
        return;
    const qint64 span = toUs - fromUs;
    const auto column = [&](qint64 timeUs) {
        return int(std::clamp<qint64>((timeUs - fromUs) * out.width / span, 0, out.width - 1));
    };
    const std::vector<TimedInput> &reports = trace.reports;
    const TraceContext &context = trace.context;
    const size_t first = firstAtOrAfter(reports, std::max(fromUs, startUs));
    endUs = std::min(endUs, toUs);
    // The speed window's start only moves on as the reports do: found once,
    // then followed, rather than looked for again at every report.
    size_t speedFrom = first < reports.size() ? speedWindowStart(trace, first) : 0;
    for (size_t i = first; i < reports.size(); ++i) {
        const TimedInput &report = reports[i];
        if (report.timeUs >= endUs)
            break;
        const int c = column(report.timeUs);
        SpanFigures &figures = out.columnFigures[size_t(c)];
        const bool afterGap = !joinsPrevious(reports, i, context.periodUs);
        if (afterGap && i > 0) {
            // Every column the missing time touches, or may.
            for (int k = column(reports[i - 1].timeUs); k <= c; ++k)
                out.gap[size_t(k)] = 1;
        }
        if (missingBefore(reports, i, context.periodUs))
            ++figures.gaps;
        if (afterGap)
            hadValue.fill(false);

        std::array<std::optional<double>, SeriesCount> values;
        values[AngleSeries] = wheelAngle(context.steeringRange, report.input.wheelPosition);
        if (afterGap)
            speedFrom = i;
        while (reports[speedFrom].timeUs < report.timeUs - kSpeedWindowUs)
            ++speedFrom;
        values[SpeedSeries] = speedOver(trace, speedFrom, i);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            if (!context.axisEnabled[size_t(axis)])
                continue;
            const double percent = axisPercent(report.input.axes[axis]);
            values[size_t(FirstAxisSeries + axis)] = percent;
            note(figures.axisLowest[size_t(axis)], figures.axisHighest[size_t(axis)], percent);
        }
        if (values[SpeedSeries]) {
            const double speed = std::abs(*values[SpeedSeries]);
            figures.peakSpeed = std::max(figures.peakSpeed.value_or(0.0), speed);
        }
        for (size_t s = 0; s < SeriesCount; ++s) {
            if (!values[s]) {
                hadValue[s] = false;
                continue;
            }
            const float v = float(*values[s]);
            ColumnRange &range = out.series[s][size_t(c)];
            if (!range.hasData)
                range = {v, v, v, v, true, hadValue[s]};
            range.low = std::min(range.low, v);
            range.high = std::max(range.high, v);
            range.last = v;
            hadValue[s] = true;
        }
        out.buttons[size_t(c)] |= report.input.buttons;
    }
}

// The span's figures from its columns' own, and the effects in each column.
void finishColumns(const InputTrace &trace, qint64 fromUs, qint64 toUs, TraceColumns &out)
{
    SpanFigures &span = out.figures;
    span = SpanFigures();
    for (const SpanFigures &column : out.columnFigures) {
        if (column.peakSpeed)
            span.peakSpeed = std::max(span.peakSpeed.value_or(0.0), *column.peakSpeed);
        for (size_t axis = 0; axis < size_t(kAnalogAxisCount); ++axis)
            if (column.axisLowest[axis]) {
                note(span.axisLowest[axis], span.axisHighest[axis], *column.axisLowest[axis]);
                note(span.axisLowest[axis], span.axisHighest[axis], *column.axisHighest[axis]);
            }
        span.gaps += column.gaps;
    }
    std::fill(out.effects.begin(), out.effects.end(), 0);
    std::fill(out.effectsChanged.begin(), out.effectsChanged.end(), 0);
    if (out.width == 0 || toUs <= fromUs)
        return;
    const qint64 width = out.width;
    size_t at = 0;
    for (int c = 0; c < out.width && !trace.effects.empty(); ++c) {
        const qint64 from = fromUs + (toUs - fromUs) * c / width;
        const qint64 to = fromUs + (toUs - fromUs) * (c + 1) / width;
        effectsWithin(trace.effects, at, from, to, out.effects[size_t(c)],
                      out.effectsChanged[size_t(c)]);
    }
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

TraceColumns traceColumns(const InputTrace &trace, qint64 fromUs, qint64 toUs, int width)
{
    TraceColumns out = emptyColumns(width);
    fillColumns(trace, fromUs, toUs, fromUs, toUs, SeriesFlags(), out);
    finishColumns(trace, fromUs, toUs, out);
    return out;
}

void AlignedColumns::forget()
{
    shown = nullptr;
}

const TraceColumns &AlignedColumns::of(const InputTrace &trace, qint64 fromUs, qint64 toUs,
                                       int width)
{
    width = std::max(1, width);
    const qint64 bucket = std::max<qint64>(1, (toUs - fromUs) / width);
    const qint64 lastBucket = floorDiv(toUs - 1, bucket);
    const qint64 firstBucket = lastBucket - width + 1;
    alignedFrom = firstBucket * bucket;
    alignedTo = (lastBucket + 1) * bucket;
    const std::vector<TimedInput> &reports = trace.reports;
    const TraceContext &context = trace.context;
    const bool sameShape =
        shown == &trace && bucket == bucketUs && width == columns.width &&
        context.steeringRange == shownContext.steeringRange &&
        context.axisEnabled == shownContext.axisEnabled &&
        // The period is measured all along and moves by a
        // microsecond or two: that keeps the columns.
        std::abs(context.periodUs - shownContext.periodUs) * 100 <= shownContext.periodUs;
    const qint64 shift = firstBucket - firstShownBucket;
    if (!sameShape || shift < 0 || shift >= width || reports.empty() ||
        reports.back().timeUs < newestTakenUs) {
        columns = emptyColumns(width);
        fillColumns(trace, alignedFrom, alignedTo, alignedFrom, alignedTo, SeriesFlags(), columns);
    } else {
        // The columns the span moved past go; the new ones start empty.
        const auto moveOn = [&](auto &column) {
            std::move(column.begin() + shift, column.end(), column.begin());
        };
        for (auto &series : columns.series)
            moveOn(series);
        moveOn(columns.buttons);
        moveOn(columns.gap);
        moveOn(columns.columnFigures);
        const int kept = width - int(shift);
        clearColumns(columns, kept, width);

        // The span's first report starts its lines afresh, as a whole pass
        // would: its column is taken again from the start of the span.
        const size_t first = firstAtOrAfter(reports, alignedFrom);
        const qint64 firstEnd = first < reports.size()
                                    ? (floorDiv(reports[first].timeUs, bucket) + 1) * bucket
                                    : alignedFrom;
        // The column the newest report taken fell in may have gained more.
        const qint64 resumeUs = std::max(floorDiv(newestTakenUs, bucket) * bucket, firstEnd);
        const int firstEndColumn = int((firstEnd - alignedFrom) / bucket);
        clearColumns(columns, 0, firstEndColumn, true);
        fillColumns(trace, alignedFrom, alignedTo, alignedFrom, firstEnd, SeriesFlags(), columns);
        const int resumeColumn = int((resumeUs - alignedFrom) / bucket);
        clearColumns(columns, resumeColumn, width);
        const size_t resumeAt = firstAtOrAfter(reports, resumeUs);
        SeriesFlags before = {};
        if (resumeAt > 0 && resumeAt < reports.size() &&
            reports[resumeAt - 1].timeUs >= alignedFrom)
            before = valuesAt(trace, resumeAt - 1);
        fillColumns(trace, alignedFrom, alignedTo, resumeUs, alignedTo, before, columns);
    }
    finishColumns(trace, alignedFrom, alignedTo, columns);
    if (!sameShape)
        shownContext = context;
    shown = &trace;
    bucketUs = bucket;
    firstShownBucket = firstBucket;
    newestTakenUs = reports.empty()
                        ? alignedFrom
                        : std::max(alignedFrom, std::min(reports.back().timeUs, alignedTo - 1));
    return columns;
}

std::optional<TraceReading> readingAt(const InputTrace &trace, qint64 timeUs)
{
    const std::vector<TimedInput> &reports = trace.reports;
    if (reports.empty())
        return std::nullopt;
    size_t i = firstAtOrAfter(reports, timeUs);
    if (i == reports.size() ||
        (i > 0 && timeUs - reports[i - 1].timeUs < reports[i].timeUs - timeUs))
        --i;
    const TimedInput &report = reports[i];
    if (isReportGap(std::abs(report.timeUs - timeUs), trace.context.periodUs))
        return std::nullopt;

    TraceReading reading;
    reading.timeUs = report.timeUs;
    reading.angle = wheelAngle(trace.context.steeringRange, report.input.wheelPosition);
    reading.speed = wheelSpeedAt(trace, i);
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        reading.axes[size_t(axis)] = axisPercent(report.input.axes[axis]);
    reading.buttons = report.input.buttons;
    for (const EffectsState &state : trace.effects) {
        if (state.timeUs > report.timeUs)
            break;
        reading.effects = state.inMemory;
        reading.effectsChanged = state.recentlyChanged;
    }
    return reading;
}

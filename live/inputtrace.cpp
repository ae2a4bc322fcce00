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
void effectsWithin(const std::vector<EffectsState> &effects, size_t &at, qint64 fromUs,
                   qint64 toUs, uint32_t &inMemory, uint32_t &changed)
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

std::optional<double> wheelSpeedAt(const InputTrace &trace, size_t i)
{
    const std::vector<TimedInput> &reports = trace.reports;
    const qint64 periodUs = trace.context.periodUs;
    size_t j = i;
    while (joinsPrevious(reports, j, periodUs) &&
           reports[j - 1].timeUs >= reports[i].timeUs - kSpeedWindowUs)
        --j;
    // Over less than half the window one step of the encoder is too much of it.
    if (reports[i].timeUs - reports[j].timeUs < kSpeedWindowUs / 2)
        return std::nullopt;
    const uint16_t range = trace.context.steeringRange;
    const double turned = wheelAngle(range, reports[i].input.wheelPosition) -
                          wheelAngle(range, reports[j].input.wheelPosition);
    return turned * 1e6 / double(reports[i].timeUs - reports[j].timeUs);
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

TraceColumns traceColumns(const InputTrace &trace, qint64 fromUs, qint64 toUs, int width)
{
    TraceColumns out;
    out.width = std::max(0, width);
    for (auto &series : out.series)
        series.assign(size_t(out.width), ColumnRange());
    out.buttons.assign(size_t(out.width), 0);
    out.gap.assign(size_t(out.width), 0);
    out.effects.assign(size_t(out.width), 0);
    out.effectsChanged.assign(size_t(out.width), 0);
    if (out.width == 0 || toUs <= fromUs)
        return out;

    const qint64 span = toUs - fromUs;
    const auto column = [&](qint64 timeUs) {
        return int(std::clamp<qint64>((timeUs - fromUs) * out.width / span, 0, out.width - 1));
    };
    const std::vector<TimedInput> &reports = trace.reports;
    const TraceContext &context = trace.context;
    std::array<bool, SeriesCount> hadValue = {};
    for (size_t i = firstAtOrAfter(reports, fromUs); i < reports.size(); ++i) {
        const TimedInput &report = reports[i];
        if (report.timeUs >= toUs)
            break;
        const int c = column(report.timeUs);
        const bool afterGap = !joinsPrevious(reports, i, context.periodUs);
        if (afterGap && i > 0) {
            // Every column the missing time touches, or may.
            for (int k = column(reports[i - 1].timeUs); k <= c; ++k)
                out.gap[size_t(k)] = 1;
        }
        if (missingBefore(reports, i, context.periodUs))
            ++out.figures.gaps;
        if (afterGap)
            hadValue.fill(false);

        std::array<std::optional<double>, SeriesCount> values;
        values[AngleSeries] = wheelAngle(context.steeringRange, report.input.wheelPosition);
        values[SpeedSeries] = wheelSpeedAt(trace, i);
        for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
            if (!context.axisEnabled[size_t(axis)])
                continue;
            const double percent = axisPercent(report.input.axes[axis]);
            values[size_t(FirstAxisSeries + axis)] = percent;
            note(out.figures.axisLowest[size_t(axis)], out.figures.axisHighest[size_t(axis)],
                 percent);
        }
        if (values[SpeedSeries]) {
            const double speed = std::abs(*values[SpeedSeries]);
            out.figures.peakSpeed = std::max(out.figures.peakSpeed.value_or(0.0), speed);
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

    size_t at = 0;
    for (int c = 0; c < out.width && !trace.effects.empty(); ++c) {
        const qint64 from = fromUs + span * c / out.width;
        const qint64 to = fromUs + span * (c + 1) / out.width;
        effectsWithin(trace.effects, at, from, to, out.effects[size_t(c)],
                      out.effectsChanged[size_t(c)]);
    }
    return out;
}

std::optional<TraceReading> readingAt(const InputTrace &trace, qint64 timeUs)
{
    const std::vector<TimedInput> &reports = trace.reports;
    if (reports.empty())
        return std::nullopt;
    size_t i = firstAtOrAfter(reports, timeUs);
    if (i == reports.size() || (i > 0 && timeUs - reports[i - 1].timeUs < reports[i].timeUs - timeUs))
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

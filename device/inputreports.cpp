#include "inputreports.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>

namespace {
// Reports read within this long of the first of a read were waiting in the
// queue already: emptying it takes microseconds.
constexpr qint64 kWaitingSpreadUs = 1000;
// Reads closer together than this say little about the period.
constexpr qint64 kShortestSampleUs = 5000;
constexpr size_t kFewestSampleReports = 4;
constexpr size_t kFewestSamples = 5;
constexpr qint64 kShortestPeriodUs = 50;
constexpr qint64 kLongestPeriodUs = 100000;
constexpr qint64 kGapUs = 2000;
} // namespace

bool isReportGap(qint64 intervalUs, qint64 periodUs)
{
    return intervalUs > std::max(kGapUs, 2 * periodUs);
}

// All bits zero is a report at time 0 with nothing pressed, which is what a
// default TimedInput holds; no entry is read before a report is written to it.
static_assert(std::is_trivially_copyable_v<TimedInput>);

InputReportRing::InputReportRing(int hostQueueDepth)
    : entries(static_cast<TimedInput *>(std::calloc(kCapacity, sizeof(TimedInput)))),
      queueDepth(hostQueueDepth)
{
    if (!entries)
        throw std::bad_alloc();
    readTimes.reserve(size_t(16 * queueDepth));
}

void InputReportRing::take(const WheelInputReport &input, qint64 readUs)
{
    TimedInput &entry = entries[takenEnd % kCapacity];
    entry.timeUs = readUs;
    entry.input = input;
    entry.flags = 0;
    ++takenEnd;
    lookedAt(readUs);
}

void InputReportRing::placeTaken()
{
    const size_t count = size_t(std::min<quint64>(takenEnd - placedEnd, kCapacity));
    if (count == 0)
        return;
    const quint64 first = takenEnd - count;
    auto entry = [&](size_t i) -> TimedInput & { return entries[(first + i) % kCapacity]; };
    readTimes.clear();
    for (size_t i = 0; i < count; ++i)
        readTimes.push_back(entry(i).timeUs);
    const qint64 readEnd = readTimes.back();

    const bool follows = placedEnd > 0 && !reconnected && first == placedEnd;
    const qint64 previous = follows ? at(placedEnd - 1).timeUs : 0;
    size_t waiting = 1;
    while (waiting < count && readTimes[waiting] <= readTimes[0] + kWaitingSpreadUs)
        ++waiting;
    const bool overflowed = follows && waiting >= size_t(queueDepth);

    std::vector<qint64> &times = readTimes; // replaced in place, each read time used before
    if (overflowed) {
        // The oldest reports, kept by the full queue, right after the previous one.
        for (size_t i = 0; i < waiting; ++i)
            times[i] = std::min(previous + qint64(i + 1) * period, times[i]);
    } else {
        // The newest arrived as it was read; the others a period apart before it.
        for (size_t i = count - 1; i-- > 0;)
            times[i] = std::min(times[i], times[i + 1] - period);
        // More reports than the time since the previous one holds at this
        // period: the period is too long for them, so spread them evenly.
        if (follows && times[0] <= previous) {
            const qint64 span = readEnd - previous;
            for (size_t i = 0; i < count; ++i)
                times[i] =
                    std::min(entry(i).timeUs, previous + span * qint64(i + 1) / qint64(count));
        }
        if (follows && previousReadEnd >= 0)
            learnPeriod(readEnd, count);
        // Reports are missing before these: those read with others, not as
        // they came, may lie on either side of the missing ones.
        if (follows && isReportGap(times[0] - previous, period)) {
            for (size_t i = 0; i < count; ++i) {
                const bool moved = times[i] < entry(i).timeUs - period / 2;
                // Read together with one that was: the wheel base may have
                // paused after these rather than before, so their read time
                // does not tell when they came either.
                const bool readWithMoved = i > 0 &&
                                           (entry(i - 1).flags & TimedInput::TimeUncertain) &&
                                           entry(i).timeUs - entry(i - 1).timeUs < period / 2;
                if (moved || readWithMoved)
                    entry(i).flags |= TimedInput::TimeUncertain;
            }
        }
    }
    qint64 before = follows ? previous : std::numeric_limits<qint64>::min() / 2;
    for (size_t i = 0; i < count; ++i) {
        before = std::max(times[i], before + 1);
        entry(i).timeUs = before;
    }

    if (placedEnd > 0 && reconnected)
        entry(0).flags |= TimedInput::AfterReconnect;
    if (overflowBefore)
        entry(0).flags |= TimedInput::AfterQueueOverflow;
    overflowBefore = false;
    if (overflowed) {
        if (waiting < count)
            entry(waiting).flags |= TimedInput::AfterQueueOverflow;
        else
            overflowBefore = true;
    }
    reconnected = false;
    previousReadEnd = readEnd;
    placedEnd = takenEnd;
}

void InputReportRing::learnPeriod(qint64 batchReadEndUs, size_t count)
{
    // A lone report after a wait tells of a gap, not of the period.
    const qint64 span = batchReadEndUs - previousReadEnd;
    if (span < kShortestSampleUs || count < kFewestSampleReports)
        return;
    periodSamples[nextSample] = {span, qint64(count)};
    nextSample = (nextSample + 1) % periodSamples.size();
    sampleCount = std::min(sampleCount + 1, periodSamples.size());
    if (sampleCount < kFewestSamples)
        return;
    // The reads that lacked no reports, by the median: a stall or a burst
    // now and then does not move it. Over them the whole time by the whole
    // count, as one read's count is short of its time by up to a report.
    std::array<qint64, std::tuple_size<decltype(periodSamples)>::value> ratios = {};
    for (size_t i = 0; i < sampleCount; ++i)
        ratios[i] = periodSamples[i].spanUs / periodSamples[i].count;
    const auto middle = ratios.begin() + sampleCount / 2;
    std::nth_element(ratios.begin(), middle, ratios.begin() + sampleCount);
    qint64 spans = 0, counts = 0;
    for (size_t i = 0; i < sampleCount; ++i) {
        if (periodSamples[i].spanUs * 10 <= *middle * 11 * periodSamples[i].count) {
            spans += periodSamples[i].spanUs;
            counts += periodSamples[i].count;
        }
    }
    period = std::clamp(spans / std::max<qint64>(1, counts), kShortestPeriodUs, kLongestPeriodUs);
}

quint64 InputReportRing::firstAtOrAfter(qint64 timeUs) const
{
    quint64 low = begin(), high = end();
    while (low < high) {
        const quint64 middle = low + (high - low) / 2;
        if (at(middle).timeUs < timeUs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

/*
 * Works out the LinkHealth figures from the report ring and the round-trip history at a given
 * time. These are whether reports still arrive, the rate over the last second, the gaps in the
 * last minute split into queue overflows and stalls, and the round-trip median and 99th
 * percentile. The DeviceLink overload adds the bus error counter from the last status.
 */
#include "linkhealth.h"

#include "devicelink.h"

#include <algorithm>

namespace {
constexpr qint64 kSecondUs = 1000000;
constexpr qint64 kStreamingWithinUs = 2 * kSecondUs;

void countGap(LinkHealth &health, qint64 intervalUs, uint8_t flags)
{
    health.longestGapUs = std::max(health.longestGapUs, intervalUs);
    ++health.gaps;
    if (flags & TimedInput::AfterQueueOverflow)
        ++health.queueOverflows;
    else if (intervalUs > LinkHealth::kStallUs)
        ++health.stalls;
}

// The p-th percentile, nearest rank.
qint64 percentile(const std::vector<qint64> &sorted, int p)
{
    // Rounds the rank up. With 200 times and p = 99, rank is (19800 + 99) / 100 = 198, giving
    // sorted[197]; the caller must pass a non-empty vector.
    const size_t rank = (sorted.size() * size_t(p) + 99) / 100;
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}
} // namespace

LinkHealth measureLinkHealth(const InputReportRing &reports, const RoundTripTimes &roundTrips,
                             qint64 nowUs)
{
    LinkHealth health;
    const qint64 lookedUs = reports.lastLookUs();
    if (!reports.empty() && lookedUs >= 0) {
        const quint64 newest = reports.end() - 1;
        health.streaming = nowUs - reports.at(newest).timeUs <= kStreamingWithinUs;
        if (health.streaming)
            health.reportRateHz =
                double(reports.end() - reports.firstAtOrAfter(lookedUs - kSecondUs + 1));

        const qint64 from = nowUs - LinkHealth::kWindowUs;
        quint64 serial = reports.firstAtOrAfter(from);
        if (serial > reports.begin())
            --serial; // the interval into the window counts
        // The loop starts one past the step-back, so each interval has a kept predecessor and the
        // oldest kept report measures none.
        for (++serial; serial < reports.end(); ++serial) {
            const TimedInput &report = reports.at(serial);
            const qint64 interval = report.timeUs - reports.at(serial - 1).timeUs;
            // A reconnect's interval spans the disconnection, not a device gap.
            if (!(report.flags & TimedInput::AfterReconnect) &&
                isReportGap(interval, reports.periodUs()))
                countGap(health, interval, report.flags);
        }
        // Reports that stopped coming, while the link still looks for them.
        const qint64 since = lookedUs - reports.at(newest).timeUs;
        // Flags 0 puts this gap among the stalls when it is over 10 ms.
        if (isReportGap(since, reports.periodUs()))
            countGap(health, since, 0);
    }

    std::vector<qint64> times;
    for (const RoundTrip &trip : roundTrips.since(nowUs - LinkHealth::kWindowUs))
        times.push_back(trip.roundTripUs);
    std::sort(times.begin(), times.end());
    health.roundTrips = int(times.size());
    if (!times.empty()) {
        health.roundTripMedianUs = percentile(times, 50);
        health.roundTripP99Us = percentile(times, 99);
    }
    return health;
}

LinkHealth measureLinkHealth(const DeviceLink &link)
{
    LinkHealth health = measureLinkHealth(link.inputReports, link.roundTrips, link.clock().nowUs());
    health.busErrorCounterKnown = link.statusReceived;
    health.busErrorCounter = link.deviceStatus.busErrorCounter;
    return health;
}

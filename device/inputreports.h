#pragma once

#include "wirerecords.h"

#include <QtGlobal>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// One joystick report as the tool keeps it: when the device sent it, as near
// as the tool can tell, and why the time before it holds no report when it
// is not the device's doing.
struct TimedInput
{
    enum Flag : uint8_t
    {
        AfterQueueOverflow = 1, // the tool read too late: the OS queue lost reports before this one
        AfterReconnect = 2,     // the first report of a new connection
        // Read with others at once from a queue that lacked reports: where
        // within the read interval the missing ones were is not known, so
        // neither is this one's time to the millisecond.
        TimeUncertain = 4,
    };
    qint64 timeUs = 0;
    WheelInputReport input;
    uint8_t flags = 0;
};

// Every joystick report the device link reads, with its time, for the last
// minute and more at 1 kHz.
//
// The OS hands reports over without a time, and the tool empties its queue
// once a frame, so the link tells the ring when it took each report and
// when it saw the queue empty; the ring then spreads the reports taken
// together back from the newest at the device's report period, which it
// learns as it goes. Reports that never came leave a gap of the right
// length; where within one read interval it lies is not known. A queue found
// full lost reports: those kept are the oldest (the OS drops new ones), so
// they follow the previous report and the gap comes after them.
class InputReportRing
{
public:
    static constexpr size_t kCapacity = size_t(1) << 16; // 65.5 s at 1 kHz
    static constexpr qint64 kNominalPeriodUs = 1000;     // until the period is learnt

    // Reserves the whole ring once, so reading reports allocates nothing.
    // Its pages are zero until a report is written to them, so the ring
    // takes memory as reports come: none while no wheel base streams, all
    // of it after a minute of one.
    explicit InputReportRing(int queueDepth);

    // --- the device link's side --------------------------------------------
    // A report taken from the OS queue at `readUs`.
    void take(const WheelInputReport &input, qint64 readUs);
    // The reads for now are over: times the reports taken since the last call.
    void placeTaken();
    // A new connection: its first report follows none of the old one's.
    void connectionStarted() { reconnected = true; }
    // The link looked at the OS queue at this time, whether or not it found reports.
    void lookedAt(qint64 nowUs) { lastLook = qMax(lastLook, nowUs); }

    // --- readers: only reports whose time is known --------------------------
    // Serial numbers count every report since the ring was made; the oldest
    // kept is end() - size().
    quint64 end() const { return placedEnd; }
    quint64 begin() const { return placedEnd - qMin<quint64>(placedEnd, kCapacity); }
    size_t size() const { return size_t(end() - begin()); }
    bool empty() const { return placedEnd == 0; }
    const TimedInput &at(quint64 serial) const { return entries[serial % kCapacity]; }
    // The first serial whose time is at or after `timeUs`.
    quint64 firstAtOrAfter(qint64 timeUs) const;
    // The learnt time between two reports.
    qint64 periodUs() const { return period; }
    // When the link last looked at the queue; -1 before it ever did.
    qint64 lastLookUs() const { return lastLook; }

private:
    void learnPeriod(qint64 batchReadEndUs, size_t count);

    struct Free
    {
        void operator()(TimedInput *memory) const { std::free(memory); }
    };
    std::unique_ptr<TimedInput[], Free> entries;
    std::vector<qint64> readTimes; // of the reports being placed
    int queueDepth;
    quint64 placedEnd = 0; // reports with a time
    quint64 takenEnd = 0;  // reports taken, timed or not
    qint64 period = kNominalPeriodUs;
    qint64 previousReadEnd = -1; // when the last report of the previous read was taken
    qint64 lastLook = -1;
    bool reconnected = true;
    bool overflowBefore = false; // the next report follows a queue that overflowed
    struct PeriodSample
    {
        qint64 spanUs;
        qint64 count;
    };
    std::array<PeriodSample, 15> periodSamples = {};
    size_t sampleCount = 0;
    size_t nextSample = 0;
};

// Whether the time between two reports holds missing ones: more than 2 ms,
// and more than two periods of a device that reports slower than 500 Hz.
bool isReportGap(qint64 intervalUs, qint64 periodUs);

// The last Capacity entries of a kind that carry a time (timeUs), oldest
// dropped first.
template <typename Entry, size_t Capacity> class LatestEntries
{
public:
    LatestEntries() { entries.reserve(Capacity); }
    void add(const Entry &entry)
    {
        if (entries.size() < Capacity) {
            entries.push_back(entry);
            return;
        }
        entries[next] = entry;
        next = (next + 1) % Capacity;
    }
    // Oldest first; with `withPrevious` the last one before `timeUs` too,
    // which is still in force at `timeUs`.
    std::vector<Entry> since(qint64 timeUs, bool withPrevious = false) const
    {
        std::vector<Entry> result;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry &entry = entries[(next + i) % entries.size()];
            if (entry.timeUs >= timeUs)
                result.push_back(entry);
            else if (withPrevious)
                result.assign(1, entry);
        }
        return result;
    }

private:
    std::vector<Entry> entries;
    size_t next = 0; // the oldest once full
};

// A reply's round trip: from the request's write to the reply's arrival.
struct RoundTrip
{
    qint64 timeUs;
    qint64 roundTripUs;
};
using RoundTripTimes = LatestEntries<RoundTrip, 512>;

// What a status reply said about the game's effects, and when.
struct EffectsState
{
    qint64 timeUs;
    uint32_t inMemory;
    uint32_t recentlyChanged;
};
using EffectsHistory = LatestEntries<EffectsState, 256>; // four minutes of status passes

#pragma once

#include "inputreports.h"
#include "wirerecords.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

class DeviceLink;
struct DeviceData;

// What the Live view draws and a recording holds: joystick reports with their
// times, the effects of the status replies among them, and what it takes to
// read them (the steering range, the axes in use). Pure functions over it.

struct TraceContext
{
    QString profileName;        // of the active profile; empty when not known
    uint16_t steeringRange = 0; // degrees lock to lock of the active profile; 0: not known
    std::array<bool, kAnalogAxisCount> axisEnabled = {};
    qint64 periodUs = InputReportRing::kNominalPeriodUs;
};

struct InputTrace
{
    TraceContext context;
    std::vector<TimedInput> reports;   // oldest first, strictly later each
    std::vector<EffectsState> effects; // oldest first; the first may be older than the reports
};

// The active profile, the axes in use and the report period as the link and
// the data hold them now.
TraceContext traceContextOf(const DeviceLink &link, const DeviceData &data);

// Copies the reports the ring gained since the last call to the end of a
// trace: the Live view's history and a recording follow the ring with it.
// Reports the ring dropped before they were copied are gone: a gap.
class RingFollower
{
public:
    // Starts with what the ring holds from `fromUs` on.
    void startAt(const InputReportRing &ring, qint64 fromUs);
    // Starts with the reports the ring takes from now on.
    void startAfterNewest(const InputReportRing &ring) { next = ring.end(); }
    void appendNew(const InputReportRing &ring, std::vector<TimedInput> &to);

private:
    quint64 next = 0;
};

// The wheel angle in degrees (0 steering range: the share of the travel,
// -50 to 50) and an axis value as the share of full scale in percent.
double wheelAngle(uint16_t steeringRange, uint16_t position);
double axisPercent(uint16_t value);

// The wheel's speed in degrees per second at report i, over the last 10 ms
// before it with no gap in between; nothing when that is less than 5 ms.
constexpr qint64 kSpeedWindowUs = 10000;
std::optional<double> wheelSpeedAt(const InputTrace &trace, size_t i);

// The trace of the link's reports from `fromUs` on, with the effects of the
// status replies from then (and the one in force then).
InputTrace traceOf(const DeviceLink &link, const DeviceData &data, qint64 fromUs);

// The reports within [fromUs, toUs) drawn into `width` pixel columns: for each
// series and column the lowest and highest value, whether the line joins the
// previous column, and which columns hold or cross a gap. Also the span's
// figures.
struct ColumnRange
{
    float low = 0;
    float high = 0;
    float first = 0; // the column's first value, where the line from the previous one ends
    float last = 0;
    bool hasData = false;
    bool joinsPrevious = false; // no gap between the previous column's last value and this
};

enum Series
{
    AngleSeries,
    SpeedSeries,
    FirstAxisSeries, // then one per analog axis, in the axis order
    SeriesCount = FirstAxisSeries + kAnalogAxisCount
};

struct SpanFigures
{
    std::optional<double> peakSpeed; // the highest speed either way, degrees per second
    std::array<std::optional<double>, kAnalogAxisCount> axisLowest; // percent
    std::array<std::optional<double>, kAnalogAxisCount> axisHighest;
    int gaps = 0;
};

struct TraceColumns
{
    int width = 0;
    std::array<std::vector<ColumnRange>, SeriesCount> series;
    std::vector<uint32_t> buttons;          // the buttons held at some time in each column
    std::vector<uint8_t> gap;               // 1: reports are missing in the column
    std::vector<uint32_t> effects;          // in memory, by the status replies in force
    std::vector<uint32_t> effectsChanged;   // recently changed
    std::vector<SpanFigures> columnFigures; // each column's own
    SpanFigures figures;                    // the span's, from the columns'
};

TraceColumns traceColumns(const InputTrace &trace, qint64 fromUs, qint64 toUs, int width);

// The columns of a trace that grows at its end, as the Live view's does,
// kept from one frame to the next: each column covers a whole multiple of
// its time from zero, so a span that moves on keeps the columns it had and
// takes only the new reports. What `of` returns is what traceColumns gives
// for [alignedFrom, alignedTo): the span moved to whole columns, within one
// column of what was asked (a report period measured within 1 % of the one
// the columns were taken with counts as the same).
class AlignedColumns
{
public:
    const TraceColumns &of(const InputTrace &trace, qint64 fromUs, qint64 toUs, int width);
    // The trace was cleared or refilled: the next call starts over.
    void forget();
    qint64 alignedFrom = 0;
    qint64 alignedTo = 0;

private:
    const InputTrace *shown = nullptr;
    TraceContext shownContext;
    qint64 bucketUs = 0;
    qint64 firstShownBucket = 0;
    qint64 newestTakenUs = 0; // the time of the newest report taken, within the span
    TraceColumns columns;
};

// Every series at one instant, for the cursor: the report nearest to it,
// unless it falls in a gap.
struct TraceReading
{
    qint64 timeUs = 0;
    double angle = 0;
    std::optional<double> speed;
    std::array<double, kAnalogAxisCount> axes = {}; // percent
    uint32_t buttons = 0;
    uint32_t effects = 0;
    uint32_t effectsChanged = 0;
};
std::optional<TraceReading> readingAt(const InputTrace &trace, qint64 timeUs);

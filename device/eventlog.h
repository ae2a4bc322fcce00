#pragma once

#include "wirerecords.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>

constexpr int kEventRingSize = 1000;
constexpr int kEventPageGapMs = 20;

// The tool's copy of the device's event ring.
struct EventRing
{
    std::array<uint16_t, kEventRingSize> codes = {};
    std::array<int32_t, kEventRingSize> parameters = {};
    uint16_t headIndex = 0; // the newest entry
};

class DeviceLink;

// One page of nine entries from `first` on, into `page`. A reply without code
// 0x50 or with a head index outside the ring fails, leaves `page` as it was
// and drops the connection.
bool getevents(DeviceLink &link, uint16_t first, EventLogPage &page);

constexpr int kEventPageCount = (kEventRingSize + kEventsPerPage - 1) / kEventsPerPage;

// Called after each page with the number of pages taken so far.
using EventLogProgress = std::function<void(int pagesDone)>;

// Every page of the ring, 20 ms apart. Stops at the first failed page.
bool downloadEventLog(DeviceLink &link, EventRing &ring,
                      const EventLogProgress &progress = nullptr);

struct EventEntry
{
    uint16_t code;
    int32_t parameter;
};

// The entries oldest first: from the one after the head round to the head,
// empty ones (code 0) left out.
QVector<EventEntry> eventsOldestFirst(const EventRing &ring);

// The text of an event code; empty when it has none.
QString eventText(uint16_t code);
// "State: Operational : 0", or "event 500 : -3" for a code without text.
QString eventLine(const EventEntry &entry);
QStringList decodeEventLog(const EventRing &ring);

/*
 * Downloads the device's event ring page by page and turns it into readable lines. getevents
 * fetches one page through requestWithReply and rejects a head index outside the ring.
 * downloadEventLog requests every page in turn into an EventRing, pausing between requests.
 * eventsOldestFirst walks that ring starting at the slot after the head and skips slots whose code
 * is 0. eventText and eventLine name each code through a fixed table and fall back to the number
 * when the code is not listed.
 */
#include "eventlog.h"

#include "devicelink.h"

#include <cstring>

namespace {
// One row of the code-to-text table; text points at a string literal.
struct EventName
{
    uint16_t code;
    const char *text;
};

// The bus between controller and drive is written "WL".
const EventName kEventNames[] = {
    {10, "Error in Disable WL Watchdog"},
    {11, "WL Watchdog disabled successfully"},
    {20, "Error in Enable WL Watchdog"},
    {21, "WL Watchdog enabled successfully"},
    {30, "Error initializing WLBus baudrate"},
    {31, "WLBus baudrate initialized successfully"},
    {32, "Error in initializing default WLBus baudrate"},
    {33, "Default WLBusbaudrate initializd successfully"},
    {40, "First-time drive initialization"},
    {41, "Drive initialization error 1"},
    {42, "Drive initialization error 2"},
    {43, "Got CPR from Drive"},
    {50, "Drive Firmware update"},
    {51, "Error updating drive firmware"},
    {52, "Drive firmware updated successfully"},
    {61, "Waiting for faults to clear"},
    {62, "Waiting for servo to be ready"},
    {70, "Read MMC value from Drive"},
    {71, "Read Motor Resistance value from Drive"},
    {72, "Error applying DRC data to Drive"},
    {73, "Successfully applied DRC data to Drive"},
    {100, "Quorvane Boot"},
    {101, "Flash settings data loaded"},
    {102, "Flash settings data was from too old version, resetting all to default"},
    {103, "Rewriting default read-only profile with new values"},
    {104, "Initial config has not been performed."},
    {105, "Initial config has been previously performed. Initializing Drive."},
    {110, "No settings found on flash"},
    {111, "Too old major version settings on flash"},
    {112, "Too old minor version settings on flash"},
    {113, "Too new major version settings on flash"},
    {114, "Too new minor version settings on flash"},
    {115, "Flash writing failed, code location"},
    {150, "State: System not configured "},
    {151, "State: Drive initialization was successful"},
    {152, "State: Waiting for index point"},
    {153, "State: Initializing Drive"},
    {154, "State: Before operational - calculating new constant values"},
    {155, "State: Operational"},
    {156, "State: Saving settings to flash"},
    {157, "State: Clearing all settings data"},
    {158, "State: Error saving data to flash"},
    {159, "State: Releasing WL Bus"},
    {160, "State: WL Bus released successfully"},
    {161, "State: Regaining WLBus"},
    {162, "State: Regaining WLBus failed"},
    {163, "State: Drive connection error"},
    {164, "State: Waiting for faults to clear"},
    {165, "State: Uploading Drive firmware"},
    {166, "State: Error uploading Drive firmware"},
    {167, "State: Applying DRC data to Drive"},
    {168, "State: Waiting for Drive to get ready"},
    {169, "State: Going to Quorvane bootloader"},
    {170, "State: Unknown/erroneous state"},
    {171, "State: Reconnect to drive timeout"},
    {172, "Paused after successfull drive initialization"},
    {200, "Command: Event log download request"},
    {201, "Command: Start event logging"},
    {202, "Command: Stop event logging"},
    {203, "Command: Start IRFFB mode"},
    {204, "Command: Stop IRFFB mode"},
    {205, "Command: Reload settings from flash"},
    {206, "Command: Set settings not changed"},
    {207, "Command: Request Profile number"},
    {208, "Command: Request hardware settings"},
    {209, "Command: Request analog input settings"},
    {210, "Command: Request KELVA settings data"},
    {211, "Command: Set hardware settings data"},
    {212, "Command: Set profile settings for profile"},
    {213, "Command: Set analog input settings data"},
    {214, "Command: Set KELVA setting values"},
    {215, "Command: Transferring KELVA settings data, bytes"},
    {216, "Command: Apply KELVA setting values"},
    {217, "Command: Applying KELVA config failed"},
    {218, "Command: Reset all flash data"},
    {219, "Command: Release WLBUS"},
    {220, "Command: Regain WLBUS"},
    {221, "Command: Set raw analog axis mode"},
    {222, "Command: Set calibrated analog axis mode"},
    {223, "Command: Initialize drive"},
    {224, "Command: Restart drive"},
    {225, "Command: Set initial config to done"},
    {226, "Command: Unset initial config done"},
    {227, "Command: Set wheel center here"},
    {228, "Command: Set temporary centering mode"},
    {229, "Command: Unset temporary centering mode"},
    {230, "Command: Activate profile number"},
    {231, "Command: Set number of profiles"},
    {232, "Command: Set default profile to"},
    {233, "Command: Read KELVA config values to current profile"},
    {234, "Command: Start bootloader"},
    {235, "Command: Disable all force generation"},
    {236, "Command: Enable force generation"},
    {237, "Command: Reset FFB state and empty effects"},
    {238, "Command: Set eventlog verbosity to level "},
    {239, "Command: Set Profile data is for 55 byte set index"},
    {240, "Command: Request profile data is for 55 byte set index"},
};
} // namespace

bool getevents(DeviceLink &link, uint16_t first, EventLogPage &page)
{
    // Bytes 2 and 3 carry the first slot wanted, low byte first, written by putU16.
    OutputReport request = makeReport(kOperatingReportId, Command::RequestEventLogPage);
    putU16(request, 2, first);
    // A missing, late or wrongly coded reply has already dropped the connection inside
    // requestWithReply.
    if (!link.requestWithReply(request, "getevents", Reply::EventLogPage))
        return false;
    EventLogPage received;
    // The page is copied from the start of the reply buffer, report id byte included, so the
    // EventLogPage layout must line up with the reply's bytes from byte 0.
    std::memcpy(&received, link.replyBuffer.data(), sizeof received);
    // A head outside the ring would send the walk outside it too.
    if (received.headIndex >= kEventRingSize) {
        // Dropping the connection makes later requests fail until a reopen, as with any other bad
        // reply.
        link.dropConnection();
        return false;
    }
    // The caller's page is overwritten only for a reply that passed the check.
    page = received;
    return true;
}

bool downloadEventLog(DeviceLink &link, EventRing &ring, const EventLogProgress &progress)
{
    EventLogPage page;
    // With a ring of 100 slots and pages of 30, requests start at 0, 30, 60 and 90, and the last
    // page fills only 10 slots.
    for (int first = 0; first < kEventRingSize; first += kEventsPerPage) {
        // No pause comes before the first request; each later request waits kEventPageGapMs first.
        if (first > 0)
            link.clock().sleepMs(kEventPageGapMs);
        // A failed page returns at once, leaving the ring partly filled with the pages already
        // copied.
        if (!getevents(link, uint16_t(first), page))
            return false;
        // The bound on first + i keeps a last, partial page from writing past the ring's end.
        for (int i = 0; i < kEventsPerPage && first + i < kEventRingSize; ++i) {
            ring.codes[size_t(first + i)] = page.codes[i];
            ring.parameters[size_t(first + i)] = page.parameters[i];
        }
        // Every page carries the head, and the value from the last page received is the one kept.
        ring.headIndex = page.headIndex;
        if (progress)
            progress(first / kEventsPerPage + 1);
    }
    return true;
}

QVector<EventEntry> eventsOldestFirst(const EventRing &ring)
{
    QVector<EventEntry> entries;
    // A head outside the ring yields no entries instead of an out-of-range walk.
    if (ring.headIndex >= kEventRingSize)
        return entries;
    // The walk starts at the slot after the head; with a ring of 8 and head 5, it visits slots 6,
    // 7, 0, 1, 2, 3, 4 and 5.
    int index = (ring.headIndex + 1) % kEventRingSize;
    for (int walked = 0; walked < kEventRingSize; ++walked) {
        // Slots with code 0 are skipped, so the result can hold fewer entries than the ring has
        // slots.
        if (ring.codes[size_t(index)] != 0)
            entries.append({ring.codes[size_t(index)], ring.parameters[size_t(index)]});
        index = (index + 1) % kEventRingSize;
    }
    return entries;
}

QString eventText(uint16_t code)
{
    // This is a linear search over the table; a code not in it gives an empty string.
    for (const EventName &name : kEventNames) {
        if (name.code == code)
            return QString::fromLatin1(name.text);
    }
    return QString();
}

QString eventLine(const EventEntry &entry)
{
    QString text = eventText(entry.code);
    // Unknown codes still show their number: code 300 with parameter 7 reads "event 300 : 7".
    if (text.isEmpty())
        text = QStringLiteral("event %1").arg(entry.code);
    return text + QStringLiteral(" : ") + QString::number(entry.parameter);
}

QStringList decodeEventLog(const EventRing &ring)
{
    QStringList lines;
    for (const EventEntry &entry : eventsOldestFirst(ring))
        lines << eventLine(entry);
    return lines;
}

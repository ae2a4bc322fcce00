// The event log: the pages as the device sends them, the download that walks
// the ring, and the decoding of whatever ring comes of it.

#include "devicelink.h"
#include "eventlog.h"
#include "scriptedport.h"
#include "settingsreport.h"

#include <algorithm>
#include <cstring>

namespace {
void decode(const EventRing &ring)
{
    decodeEventLog(ring);
    eventLogJson(ring);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();

    // The decoder on its own takes any ring, not only one a download can fill.
    EventRing raw;
    size_t offset = 0;
    auto take = [&](void *into, size_t bytes) {
        const size_t count = std::min(bytes, size - offset);
        std::memcpy(into, data + offset, count);
        offset += count;
    };
    take(&raw.headIndex, sizeof raw.headIndex);
    take(raw.codes.data(), sizeof raw.codes);
    take(raw.parameters.data(), sizeof raw.parameters);
    decode(raw);

    // The pages: the script starts over when it ends, so a few pages fill the ring.
    ScriptedLink scripted(data, size, true);
    scripted.link.connected = scripted.link.openDevice();
    EventRing downloaded;
    if (downloadEventLog(scripted.link, downloaded))
        decode(downloaded);
    return 0;
}

/*
 * ScriptedHidPort feeds the device link reports decoded from a fuzz input. Each write, or a direct
 * releaseNextBatch, decodes the next batch into a queue capped at kInputQueueDepth, and each read
 * takes the front report. One read position, next, runs across all batches and wraps to the start
 * when looping. A read on an empty queue advances the shared virtual clock instead of waiting, so
 * the link's timeouts expire.
 */
#include "scriptedport.h"

#include "devicelink.h"
#include "protocol.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

// Only the handle's address matters: open allocates one per call and close deletes it.
struct HidDeviceHandle
{
    int unused;
};

namespace {
// Report lengths are taken modulo 65, giving 0 to 64 bytes.
constexpr size_t kLargestReport = 64;
// A length byte of this value queues a failed read instead of a report.
constexpr uint8_t kFailingRead = 0xFF;
} // namespace

ScriptedHidPort::ScriptedHidPort(const uint8_t *script, size_t scriptSize,
                                 VirtualClock &sharedClock, bool loops)
    : data(script), size(scriptSize), clock(sharedClock), looping(loops)
{
}

HidDeviceHandle *ScriptedHidPort::open(uint16_t, uint16_t)
{
    return new HidDeviceHandle{0};
}

void ScriptedHidPort::close(HidDeviceHandle *device)
{
    delete device;
}

bool ScriptedHidPort::takeByte(uint8_t &byte)
{
    // An empty input returns false even when looping, so data[0] is never read from it.
    if (next >= size) {
        if (!looping || size == 0)
            return false;
        next = 0;
    }
    byte = data[next++];
    return true;
}

bool ScriptedHidPort::releaseNextBatch()
{
    if (next >= size && !looping)
        return false;
    uint8_t flags = 0;
    if (!takeByte(flags))
        return false;
    // The top bit makes the write that released this batch return -1. The low three bits give 0 to
    // 7 reports.
    nextWriteFails = flags & 0x80;
    for (int count = flags & 7; count > 0; --count) {
        uint8_t length = 0;
        if (!takeByte(length))
            break;
        Report report;
        report.fails = length == kFailingRead;
        if (!report.fails) {
            // Bytes past the end of the input read as zero.
            const size_t reportLength = length % (kLargestReport + 1);
            if (reportLength == 0)
                continue;
            uint8_t byte = 0;
            for (size_t taken = 0; taken < reportLength; ++taken)
                report.bytes.push_back(takeByte(byte) ? byte : 0);
        }
        // Reports past the queue depth are dropped, but their bytes are still consumed from the
        // input.
        if (queue.size() < size_t(kInputQueueDepth))
            queue.push_back(std::move(report));
    }
    return true;
}

int ScriptedHidPort::write(HidDeviceHandle *device, const uint8_t *, size_t length)
{
    if (!device)
        return -1;
    // Every write releases a batch. Once the input is used up nothing is queued and the write
    // succeeds.
    releaseNextBatch();
    if (nextWriteFails) {
        nextWriteFails = false;
        return -1;
    }
    return int(length);
}

int ScriptedHidPort::read(HidDeviceHandle *device, uint8_t *buffer, size_t length)
{
    return readTimeout(device, buffer, length, 1);
}

int ScriptedHidPort::readTimeout(HidDeviceHandle *device, uint8_t *buffer, size_t length,
                                 int milliseconds)
{
    if (!device)
        return -1;
    if (queue.empty()) {
        // At least one millisecond passes even for a zero or negative timeout, so every polling
        // loop moves time on.
        clock.advance(std::max(1, milliseconds));
        return 0;
    }
    const Report report = std::move(queue.front());
    queue.pop_front();
    if (report.fails)
        return -1;
    // As hid_read: the report cut to the buffer.
    const size_t count = std::min(length, report.bytes.size());
    std::memcpy(buffer, report.bytes.data(), count);
    return int(count);
}

ScriptedLink::ScriptedLink(const uint8_t *data, size_t size, bool looping)
    : port(data, size, clock, looping)
{
}

void silenceQtMessages()
{
    // The handler drops every message type.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

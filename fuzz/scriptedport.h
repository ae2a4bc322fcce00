#pragma once

#include "devicelink.h"
#include "hidport.h"
#include "virtualclock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A HID device that sends whatever a fuzz input says, for the targets that
// read the device through the device link. The input is a list of batches;
// each write (or releaseNextBatch) puts the next batch into the input queue:
//
//   batch  := flags:u8 report{flags & 7}
//             flags & 0x80: the write that releases the batch fails
//   report := length:u8 byte{length % 65}
//             length 0xFF: the read fails (-1); a zero length sends nothing
//
// With `looping`, the batches start over when the input ends, so a short
// input can answer a long download. An empty read lets a millisecond of
// virtual time pass (a timed read, its whole time), so every wait of the
// device link ends.
class ScriptedHidPort : public HidPort
{
public:
    ScriptedHidPort(const uint8_t *data, size_t size, VirtualClock &clock, bool looping);

    int init() override { return 0; }
    int exit() override { return 0; }
    HidDeviceHandle *open(uint16_t vendorId, uint16_t productId) override;
    void close(HidDeviceHandle *device) override;
    int setNonblocking(HidDeviceHandle *, int) override { return 0; }
    int write(HidDeviceHandle *device, const uint8_t *data, size_t length) override;
    int read(HidDeviceHandle *device, uint8_t *data, size_t length) override;
    int readTimeout(HidDeviceHandle *device, uint8_t *data, size_t length,
                    int milliseconds) override;

    // Queues the next batch; false once the input has no more.
    bool releaseNextBatch();

private:
    struct Report
    {
        bool fails = false;
        std::vector<uint8_t> bytes;
    };
    bool takeByte(uint8_t &byte);

    const uint8_t *data;
    size_t size;
    size_t next = 0;
    VirtualClock &clock;
    bool looping;
    bool nextWriteFails = false;
    std::deque<Report> queue;
};

// A device link of its own on a scripted device and a virtual clock, fresh
// for one input.
struct ScriptedLink
{
    VirtualClock clock;
    ScriptedHidPort port;
    DeviceLink link{port, clock};

    ScriptedLink(const uint8_t *data, size_t size, bool looping = false);
    ScriptedLink(const ScriptedLink &) = delete;
    ScriptedLink &operator=(const ScriptedLink &) = delete;
};

// Qt's messages go nowhere: the device link's diagnostic lines would
// drown the fuzzer's own output and slow it down.
void silenceQtMessages();

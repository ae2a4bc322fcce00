// The firmware upload against the virtual wheel base.
//
// chunksOnWallClock: the chunk stream with its real 5 ms spacing, as the demo
// and quorvane-cli --simulate run it. B_per_s is the upload rate (the same
// as bytes_per_second, which counts in KiB); 55 bytes every 5 ms bounds it at
// 11,000 B/s, and the difference is what the waits and our own work cost.
//
// wholeUploadVirtualTime: erase, chunks, verify and checksum polls on the
// virtual clock. protocol_s is the time the upload takes on the device by
// its prescribed waits; the measured time is our own cost for all of it.

#include "bootloadercommands.h"
#include "devicelink.h"
#include "firmwareupload.h"
#include "simhidport.h"
#include "updatemode.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {
constexpr FirmwareVersion kNewVersion{0, 9, 3};

// A virtual wheel base on the given clock, opened in operating mode; it
// re-enumerates at once.
struct Rig
{
    VirtualWheelBase wheelBase;
    SimHidPort port;
    DeviceLink link;

    Rig(Clock &clock, VirtualClock *virtualClock)
        : wheelBase(clock), port(wheelBase, virtualClock), link(port, clock)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=false"));
        wheelBase.reenumerateDelayMs = 0;
        wheelBase.setJoystickRateHz(0);
        link.openDevice();
    }
    ~Rig() { link.closeDevice(); }
};

void chunksOnWallClock(benchmark::State &state)
{
    SteadyClock clock;
    Rig rig(clock, nullptr);
    const QByteArray image = VirtualWheelBase::firmwareImage(kNewVersion);
    // Entering update mode takes 5 s and the erase 10 s: once, outside the timing.
    if (!enterUpdateMode(rig.link) || !bootloaderUnlockAndErase(rig.link)) {
        state.SkipWithError("no boot loader");
        return;
    }
    clock.sleepMs(VirtualWheelBase::kEraseMs);
    for (auto _ : state) {
        if (sendImageChunks(rig.link, image, {}) != UploadOutcome::Done)
            state.SkipWithError("chunk not sent");
        rig.wheelBase.clearReceivedReports();
    }
    state.SetBytesProcessed(state.iterations() * image.size());
    // The same rate in decimal bytes, to set against the 11,000 B/s bound.
    state.counters["B_per_s"] =
        benchmark::Counter(double(image.size()), benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::OneK::kIs1000);
    const auto chunks = (image.size() + 54) / 55; // whole chunks of 55 bytes
    state.counters["chunks"] = double(chunks);
}

void wholeUploadVirtualTime(benchmark::State &state)
{
    const QByteArray image = VirtualWheelBase::firmwareImage(kNewVersion);
    double protocolMs = 0;
    for (auto _ : state) {
        VirtualClock clock;
        Rig rig(clock, &clock);
        if (!enterUpdateMode(rig.link)) {
            state.SkipWithError("no boot loader");
            break;
        }
        const qint64 start = clock.nowMs();
        if (uploadFirmware(rig.link, image, {}) != UploadOutcome::Done)
            state.SkipWithError("upload failed");
        protocolMs = double(clock.nowMs() - start);
    }
    state.counters["image_bytes"] = double(image.size());
    state.counters["protocol_s"] = protocolMs / 1000.0;
}
} // namespace

BENCHMARK(chunksOnWallClock)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(wholeUploadVirtualTime)->Unit(benchmark::kMillisecond);

// With an application, as in the window and quorvane-cli: the waits between
// chunks run the event loop, which is what the upload costs there.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

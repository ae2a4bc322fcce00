// The device link's own cost per request against the virtual wheel base at
// zero latency. Each request is measured twice: through the device link, and
// as the bare report exchange with the virtual wheel base (what any host
// would pay to the model). The difference is our overhead; a real USB
// full-speed HID round trip takes 1-2 ms.

#include "commands.h"
#include "devicelink.h"
#include "driveconfig.h"
#include "eventlog.h"
#include "profiletransfer.h"
#include "simhidport.h"
#include "status.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {
struct Rig
{
    VirtualClock clock;
    VirtualWheelBase wheelBase{clock};
    SimHidPort port{wheelBase, &clock};
    DeviceLink link{port, clock};

    explicit Rig(int joystickHz = 0)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=false"));
        wheelBase.setJoystickRateHz(joystickHz);
        link.openDevice();
    }
    ~Rig() { link.closeDevice(); }
};

void statusRoundTrip(benchmark::State &state)
{
    Rig rig;
    for (auto _ : state) {
        if (!askQuorvaneStatusNew(rig.link))
            state.SkipWithError("status request failed");
        rig.wheelBase.clearReceivedReports();
    }
}

void statusExchangeModelOnly(benchmark::State &state)
{
    Rig rig;
    HidDeviceHandle *handle = rig.port.open(rig.link.ids().vendorId, rig.link.ids().productId);
    const OutputReport request = makeReport(kOperatingReportId, Command::RequestStatus);
    ReplyReport reply;
    for (auto _ : state) {
        rig.port.read(handle, reply.data(), reply.size()); // the empty drain read
        rig.port.write(handle, request.data(), request.size());
        benchmark::DoNotOptimize(rig.port.read(handle, reply.data(), reply.size()));
        rig.wheelBase.clearReceivedReports();
    }
    rig.port.close(handle);
}

void commandSend(benchmark::State &state)
{
    Rig rig;
    for (auto _ : state) {
        if (!activateProfile(rig.link, 0))
            state.SkipWithError("command failed");
        rig.wheelBase.clearReceivedReports();
    }
}

void commandSendModelOnly(benchmark::State &state)
{
    Rig rig;
    HidDeviceHandle *handle = rig.port.open(rig.link.ids().vendorId, rig.link.ids().productId);
    OutputReport request = makeReport(kOperatingReportId, Command::ActivateProfile);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.port.write(handle, request.data(), request.size()));
        rig.wheelBase.clearReceivedReports();
    }
    rig.port.close(handle);
}

// A status request to a device that takes 2 ms to answer, on the wall clock:
// the wall time is the device's, the CPU time is what the wait costs us.
void statusRoundTripAt2msLatency(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=false"));
    SteadyClock clock;
    VirtualWheelBase wheelBase{clock};
    SimHidPort port{wheelBase};
    DeviceLink link{port, clock};
    wheelBase.setJoystickRateHz(0);
    wheelBase.setReplyLatencyMs(2);
    link.openDevice();
    for (auto _ : state) {
        if (!askQuorvaneStatusNew(link))
            state.SkipWithError("status request failed");
        wheelBase.clearReceivedReports();
    }
    link.closeDevice();
}

// One wheel display frame: 40 joystick reports have queued up at 1 kHz.
// Each is read with its own call, as hidapi hands them over; per_report is
// the frame's time shared out over them, the virtual wheel base's making
// and queueing of the report included.
void wheelReadFrame(benchmark::State &state)
{
    Rig rig(1000);
    const quint64 before = rig.link.inputReports.end();
    for (auto _ : state) {
        rig.clock.advance(40);
        if (!rig.link.readWheelInput())
            state.SkipWithError("wheel read failed");
    }
    const double reports = double(rig.link.inputReports.end() - before);
    state.counters["reports_per_frame"] =
        benchmark::Counter(reports, benchmark::Counter::kAvgIterations);
    state.counters["per_report"] =
        benchmark::Counter(reports, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The waits the protocol prescribes (25 ms between profile halves, 20 ms
// between event pages, 10 ms between drive configuration chunks and 200 ms
// for the drive's restart) run on the virtual clock: the time measured is
// ours, the prescribed wait is reported beside it as protocol_wait_ms.
template <typename Transfer>
void measureWithProtocolWaits(benchmark::State &state, Transfer transfer)
{
    Rig rig;
    const qint64 start = rig.clock.nowMs();
    for (auto _ : state) {
        if (!transfer(rig.link))
            state.SkipWithError("transfer failed");
        rig.wheelBase.clearReceivedReports();
    }
    state.counters["protocol_wait_ms"] =
        benchmark::Counter(double(rig.clock.nowMs() - start), benchmark::Counter::kAvgIterations);
}

void profileRead(benchmark::State &state)
{
    ProfileRecord record;
    measureWithProtocolWaits(state,
                             [&](DeviceLink &link) { return getProfileData(link, 1, record); });
}

void eventLogDownload(benchmark::State &state)
{
    EventRing ring;
    measureWithProtocolWaits(state, [&](DeviceLink &link) { return downloadEventLog(link, ring); });
}

// A drive configuration file of state.range(0) bytes: the smallest that
// takes two chunks, and the largest the device takes.
void driveConfigUpload(benchmark::State &state)
{
    const QByteArray data(int(state.range(0)), 'd');
    measureWithProtocolWaits(state,
                             [&](DeviceLink &link) { return uploadDriveConfig(link, data); });
    state.SetBytesProcessed(state.iterations() * data.size());
}

void eventLogDecode(benchmark::State &state)
{
    EventRing ring;
    for (int i = 0; i < kEventRingSize; ++i) {
        ring.codes[size_t(i)] = uint16_t(100 + i % 300);
        ring.parameters[size_t(i)] = i;
    }
    ring.headIndex = 499;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeEventLog(ring));
}
} // namespace

BENCHMARK(profileRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(eventLogDownload)->Unit(benchmark::kMicrosecond);
BENCHMARK(eventLogDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(driveConfigUpload)->Arg(56)->Arg(kMaxDriveConfigBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusRoundTripAt2msLatency)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusExchangeModelOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(commandSend)->Unit(benchmark::kMicrosecond);
BENCHMARK(commandSendModelOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(wheelReadFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

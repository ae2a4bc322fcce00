// The profile file and the long profile sequences. The file's write and read
// are our own cost; import and reorder are mostly the waits the device
// prescribes between reports, which run on the virtual clock and are
// reported beside the time as protocol_wait_ms (the window blocks that long).

#include "devicedata.h"
#include "devicelink.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "profiletransfer.h"
#include "simhidport.h"
#include "status.h"
#include "virtualclock.h"
#include "virtualwheelbase.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Builds `count` identical copies of one record filled by newProfileRecord; a count of zero gives
// an empty vector.
std::vector<ProfileRecord> someProfiles(int count)
{
    ProfileRecord record;
    newProfileRecord(record);
    return std::vector<ProfileRecord>(size_t(count), record);
}

// A device with `profiles` profiles, all read into the profile list.
struct Rig
{
    // The clock is declared first because members are built in declaration order, and the wheel
    // base, port and link each take it when they are built.
    VirtualClock clock;
    VirtualWheelBase wheelBase{clock};
    SimHidPort port{wheelBase, &clock};
    DeviceLink link{port, clock};
    DeviceData data;

    // The profile count is set on the virtual device before the link opens, so the status request
    // and readAllProfiles that follow find that many profiles and fill data.profileList with them.
    explicit Rig(int profiles)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=false"));
        wheelBase.setJoystickRateHz(0);
        wheelBase.settings.setProfileCount(uint16_t(profiles));
        link.openDevice();
        askQuorvaneStatusNew(link);
        readAllProfiles(link, data.profileList);
    }
    // The body runs before any member is destroyed, so the link closes while its port and wheel
    // base still exist.
    ~Rig() { link.closeDevice(); }
};

void profileFileWrite499(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::vector<ProfileRecord> profiles = someProfiles(kMaxProfilesPerImport);
    QString error;
    for (auto _ : state) {
        if (!writeProfileFile(dir.filePath("p.ini"), profiles, error))
            state.SkipWithError("write failed");
    }
}

void profileFileRead499(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    writeProfileFile(dir.filePath("p.ini"), someProfiles(kMaxProfilesPerImport), error);
    for (auto _ : state)
        benchmark::DoNotOptimize(readProfileFile(dir.filePath("p.ini")));
}

void import499(benchmark::State &state)
{
    const std::vector<ProfileRecord> profiles = someProfiles(kMaxProfilesPerImport);
    qint64 waited = 0;
    for (auto _ : state) {
        // Building the rig opens the device and reads its profiles. That is kept out of the
        // timing, and the start time is taken before timing resumes, so `waited` holds only the
        // import's virtual time.
        state.PauseTiming();
        Rig rig(1);
        const qint64 start = rig.clock.nowMs();
        state.ResumeTiming();
        if (importProfiles(rig.link, rig.data, profiles).added != kMaxProfilesPerImport)
            state.SkipWithError("import failed");
        waited += rig.clock.nowMs() - start;
    }
    // kAvgIterations divides the sum by the iteration count: with three iterations waiting 9000 ms
    // in all, the counter shows 3000.
    state.counters["protocol_wait_ms"] =
        benchmark::Counter(double(waited), benchmark::Counter::kAvgIterations);
}

void reorder499(benchmark::State &state)
{
    qint64 waited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig(kMaxProfiles);
        std::vector<const ProfileRecord *> order;
        // Walks from the last index down to 1, so index 0 is left out: with profiles 0 to 3, the
        // order is 3, 2, 1.
        for (size_t index = rig.data.profileList.size() - 1; index > 0; --index)
            order.push_back(rig.data.profileList[index].get());
        const qint64 start = rig.clock.nowMs();
        state.ResumeTiming();
        if (reorderProfiles(rig.link, rig.data, order) != ProfileAction::Done)
            state.SkipWithError("reorder failed");
        waited += rig.clock.nowMs() - start;
    }
    state.counters["protocol_wait_ms"] =
        benchmark::Counter(double(waited), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(profileFileWrite499)->Unit(benchmark::kMillisecond);
BENCHMARK(profileFileRead499)->Unit(benchmark::kMillisecond);
// Three fixed iterations, because each one builds a whole device and runs the full protocol.
BENCHMARK(import499)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reorder499)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();

// What one poll of the game watcher costs with 500 processes running: the
// watcher's matching on a ready-made list, reading a /proc tree of 500
// processes (a tenth with names long enough to be cut, which costs two more
// reads each), and both together. Plus the machine's own /proc for scale.
// The watcher polls every 2 s; a few milliseconds of CPU per poll is the budget.

#include "gamewatcher.h"
#include "processlist.h"
#include "procprocesslist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int kProcesses = 500;
constexpr int kRules = 20;

// A device that is always ready and already on the game's profile, so each
// poll does the whole look-up and sends nothing.
class ReadySelector : public ProfileSelector
{
public:
    bool ready() override { return true; }
    QStringList profileNames() override { return names; }
    int activeProfile() override { return active; }
    void selectProfile(int index) override { active = index; }

    QStringList names{"Safe profile", "Road car", "GT3", "Drift"};
    int active = 1;
};

QVector<GameRule> someRules()
{
    QVector<GameRule> rules;
    for (int i = 0; i < kRules; ++i)
        rules.append({QStringLiteral("RacingGame%1.exe").arg(i), QStringLiteral("GT3")});
    return rules;
}

QString processName(int i)
{
    // One in ten as long as Linux cuts; one of them a linked game under Wine.
    if (i == 7)
        return QStringLiteral("RacingGame3.exe");
    return i % 10 == 0 ? QStringLiteral("long-process-name-%1").arg(i)
                       : QStringLiteral("proc%1").arg(i);
}

// A /proc laid out as Linux lays it out: PID/comm, PID/exe, PID/cmdline.
bool writeProcTree(const QString &root)
{
    for (int i = 0; i < kProcesses; ++i) {
        const QString pid = QString::number(1000 + i);
        const QString name = processName(i);
        if (!QDir(root).mkpath(pid))
            return false;
        QFile comm(root + '/' + pid + "/comm");
        QFile cmdline(root + '/' + pid + "/cmdline");
        if (!comm.open(QIODevice::WriteOnly) || !cmdline.open(QIODevice::WriteOnly))
            return false;
        comm.write(name.left(kProcNameLimit).toUtf8() + '\n');
        cmdline.write(QByteArray("C:\\Games\\") + name.toUtf8() + '\0');
        QFile::link(QStringLiteral("/usr/bin/") + name, root + '/' + pid + "/exe");
    }
    return true;
}

void watcherPollOnAList(benchmark::State &state)
{
    PretendProcessList processes;
    QStringList names;
    for (int i = 0; i < kProcesses; ++i)
        names << processName(i);
    processes.setPretendNames(names);
    ReadySelector selector;
    GameWatcher watcher(selector, &processes);
    watcher.setRules(someRules());
    watcher.poll();
    for (auto _ : state)
        benchmark::DoNotOptimize(watcher.poll());
    state.counters["processes"] = kProcesses;
}

void readProcTree(benchmark::State &state)
{
    QTemporaryDir root;
    if (!writeProcTree(root.path())) {
        state.SkipWithError("could not write the /proc tree");
        return;
    }
    ProcProcessList processes(root.path());
    int found = 0;
    for (auto _ : state)
        found = processes.executableNames().size();
    state.counters["processes"] = found;
}

void watcherPollOnProcTree(benchmark::State &state)
{
    QTemporaryDir root;
    if (!writeProcTree(root.path())) {
        state.SkipWithError("could not write the /proc tree");
        return;
    }
    ProcProcessList processes(root.path());
    ReadySelector selector;
    GameWatcher watcher(selector, &processes);
    watcher.setRules(someRules());
    watcher.poll();
    if (watcher.status().state != GameWatchStatus::InForce)
        state.SkipWithError("the linked game was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(watcher.poll());
    state.counters["processes"] = kProcesses;
}

void readThisMachinesProc(benchmark::State &state)
{
    ProcProcessList processes;
    int found = 0;
    for (auto _ : state)
        found = processes.executableNames().size();
    state.counters["processes"] = found;
}
} // namespace

BENCHMARK(watcherPollOnAList)->Unit(benchmark::kMicrosecond);
BENCHMARK(readProcTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(watcherPollOnProcTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(readThisMachinesProc)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

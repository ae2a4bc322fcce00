#pragma once

#include "cli.h"

#include <QString>
#include <functional>

class DeviceLink;
class QTextStream;
struct DeviceData;

// quorvane-cli's game profile commands: `games [add EXE PROFILE | remove EXE]`
// edit the rules file the window uses; `watch [--once]` runs the game
// watcher without the window.

// An empty string when the arguments fit, else the usage error.
QString checkGamesArguments(const QStringList &arguments);
QString checkWatchArguments(const QStringList &arguments);

// The list marks rules whose profile the wheel base lacks ("profileMissing"
// in JSON) when one answers; without one it lists them unmarked.
int gamesCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                 QTextStream &err);
// Runs the watcher on the device link until stopped; see runGameWatch.
int watchCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                 QTextStream &err);

// How long watch waits for a lost wheel base before it gives up. One that
// was not there at the start is awaited without a limit.
constexpr int kWatchDeviceGraceMs = 10000;

// Runs the watcher over the device link until stopped (or one pass with
// `once`), opening the wheel base when it appears. `select` makes a profile
// active. 0 when stopped, 1 when the wheel base was lost for
// kWatchDeviceGraceMs (or, with `once`, is not there or not ready).
int runGameWatch(DeviceLink &link, DeviceData &data, bool once,
                 const std::function<void(int index)> &select, QTextStream &out, QTextStream &err);

// Asks a running watch to end after its current pass; safe in a signal handler.
void requestWatchStop();

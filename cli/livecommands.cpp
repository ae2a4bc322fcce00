/*
 * Implements the record and link commands and the check of record's file path, on top of one
 * shared read loop. readReportsFor drives the device: it reads wheel input about every 20 ms, asks
 * for a new status once a second and calls back after each read, and it stops early with false
 * when the device is lost. recordCommand follows the link's input report ring from the moment it
 * starts, copies each new report into a Recording in that callback, then adds the effects history
 * and saves the result to the given file. linkCommand reads for kLinkSeconds with no callback and
 * then measures the link's health from what those reads left on the link.
 */
#include "livecommands.h"

#include "blocktransfer.h"
#include "commandsupport.h"
#include "devicedata.h"
#include "devicelink.h"
#include "linkreport.h"
#include "recording.h"
#include "status.h"
#include "supportreport.h"

#include <QTextStream>
#include <functional>

namespace {
// Headless there is nothing to paint, so reports are read more often than
// the window's 40 ms; the status is asked every second as the window does.
constexpr int kReadEveryMs = 20;
constexpr int kStatusEveryMs = 1000;

// Reads for `ms`, calling `afterRead` after each read with the time so far.
// False when the wheel base was lost.
bool readReportsFor(DeviceLink &link, qint64 ms, const std::function<void(qint64)> &afterRead)
{
    Clock &clock = link.clock();
    const qint64 start = clock.nowMs();
    // nextStatus moves on in whole seconds counted from the start, not from the moment of asking,
    // so a read that stalls past a boundary makes the next pass ask again at once.
    qint64 nextStatus = start + kStatusEveryMs;
    // elapsed starts at 0, so afterRead runs at least once for any ms above 0; it is worked out
    // again only after the sleep, so with ms = 3000 the last callback sees a time under 3000.
    for (qint64 elapsed = 0; elapsed < ms; elapsed = clock.nowMs() - start) {
        if (clock.nowMs() >= nextStatus) {
            if (!askQuorvaneStatusNew(link))
                return false;
            nextStatus += kStatusEveryMs;
        }
        if (!link.readWheelInput())
            return false;
        afterRead(elapsed);
        clock.sleepMs(kReadEveryMs);
    }
    return true;
}
} // namespace

int checkRecordingPath(DeviceLink &, DeviceData &, const CliRequest &request, QTextStream &,
                       QTextStream &err)
{
    // The path checked is the second argument, as in record SECONDS FILE.
    const QString problem = supportReportPathProblem(request.arguments.value(1));
    if (problem.isEmpty())
        return CliOk;
    err << "quorvane-cli: " << problem << "\n";
    return CliUsageError;
}

int recordCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    // toInt gives 0 for text that is not a number, so such input fails the check below in the same
    // way as 0 does.
    const int seconds = request.arguments.value(0).toInt();
    const QString path = request.arguments.value(1);
    if (seconds < 1) {
        err << "quorvane-cli: record wants 1 to " << kLongestRecordSeconds << " SECONDS\n";
        return CliUsageError;
    }
    // The profile's steering range and the axes in use, for the file's header.
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;
    if (!getAnalogData(link, data.analogSettings))
        return deviceLost(link, err, QStringLiteral("reading its analog settings"));

    const InputReportRing &ring = link.inputReports;
    // fromUs is the one start time for both recordingOf and the effects taken from the history
    // after reading.
    const qint64 fromUs = link.clock().nowUs();
    Recording recording = recordingOf(link, data, fromUs);
    RingFollower follower;
    // Reports already in the ring are left out; appendNew then copies only the ones that arrive
    // while recording.
    follower.startAfterNewest(ring);
    const bool terminal = isTerminal(err);
    const qint64 totalMs = seconds * 1000LL;
    int shownSecond = -1;
    const bool read = readReportsFor(link, totalMs, [&](qint64 elapsedMs) {
        follower.appendNew(ring, recording.trace.reports);
        if (terminal) {
            // The carriage return and the ESC [K sequence go back to the line's start and clear
            // it, so the bar is redrawn in place.
            err << "\r\x1b[K" << progressBar(elapsedMs, totalMs) << " "
                << QStringLiteral("%1 of %2 s").arg(elapsedMs / 1000).arg(seconds);
            err.flush();
        } else if (int(elapsedMs / 10000) != shownSecond) {
            shownSecond = int(elapsedMs / 10000);
            err << "Recording: " << elapsedMs / 1000 << " of " << seconds << " s\n";
            err.flush();
        }
    });
    if (terminal)
        err << "\n";
    if (!read)
        return deviceLost(link, err, QStringLiteral("recording its reports"));
    // This picks up any report the ring gained after the last callback.
    follower.appendNew(ring, recording.trace.reports);
    recording.trace.effects = link.effectsHistory.since(fromUs, true);
    recording.trace.context.periodUs = ring.periodUs();
    // This is checked before saving, so no file is written when nothing came in; front() and
    // back() below also need at least one report.
    if (recording.trace.reports.empty()) {
        err << "quorvane-cli: the wheel base sent no joystick reports in " << seconds << " s\n";
        return CliDeviceError;
    }

    QString error;
    if (!saveRecording(path, recording, error)) {
        err << "quorvane-cli: " << error << "\n";
        return CliUsageError;
    }
    // The range ends one microsecond past the last report, so that report falls inside it.
    const int gaps = traceColumns(recording.trace, recording.trace.reports.front().timeUs,
                                  recording.trace.reports.back().timeUs + 1, 1)
                         .figures.gaps;
    // The length is the span from the first report to the last, so it can be a little under the
    // requested seconds.
    const qint64 lengthUs =
        recording.trace.reports.back().timeUs - recording.trace.reports.front().timeUs;
    if (request.json)
        printJson(out, QJsonObject{{"writtenTo", path},
                                   {"seconds", lengthUs / 1e6},
                                   {"reports", qint64(recording.trace.reports.size())},
                                   {"gaps", gaps}});
    else
        out << QStringLiteral("Recorded %1 s (%2 reports, %3 gaps) to %4\n")
                   .arg(lengthUs / 1e6, 0, 'f', 3)
                   .arg(recording.trace.reports.size())
                   .arg(gaps)
                   .arg(path);
    return CliOk;
}

int linkCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                QTextStream &err)
{
    // A failure of either step, the first status request or the read of kLinkSeconds, is reported
    // as a lost device; measureLinkHealth then works from what those reads left in the link.
    if (!askQuorvaneStatusNew(link) ||
        !readReportsFor(link, qint64(kLinkSeconds) * 1000, [](qint64) {}))
        return deviceLost(link, err, QStringLiteral("reading its reports"));
    const LinkHealth health = measureLinkHealth(link);
    if (request.json) {
        QJsonObject json = linkHealthJson(health);
        json.insert(QStringLiteral("seconds"), kLinkSeconds);
        printJson(out, json);
    } else {
        out << "Over " << kLinkSeconds << " s:\n" << linkHealthText(health);
    }
    return CliOk;
}

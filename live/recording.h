#pragma once

#include "inputtrace.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A recording of the wheel and the pedals as a CSV file a person can attach
// to a forum post or a support request and open again in the Live view.
// Comment lines name the tool, the profile and the sample rate; then one row
// per report: the time, the wheel (raw, angle, speed), each axis in use (raw
// and in percent), the buttons and the effects in use.
struct Recording
{
    QString toolVersion;
    QDateTime started; // UTC; invalid when not known
    InputTrace trace;
};

// The largest recording file opened: ten minutes at 1 kHz with room to spare.
constexpr qint64 kLargestRecordingBytes = qint64(128) * 1024 * 1024;
constexpr int kMostRecordingRows = 2000000;

// The link's reports from `fromUs` on as a recording, started at the wall
// time that was then.
Recording recordingOf(const DeviceLink &link, const DeviceData &data, qint64 fromUs);

QByteArray recordingCsv(const Recording &recording);
// False with the reason in `problem` ("line 12: ...") for anything that is
// not a whole recording; never trusts the text.
bool readRecordingCsv(const QByteArray &text, Recording &recording, QString &problem);

// Written atomically. On failure `error` says why, naming the file.
bool saveRecording(const QString &path, const Recording &recording, QString &error);
bool loadRecording(const QString &path, Recording &recording, QString &error);

// "quorvane-recording-20240518-143005.csv"
QString recordingFileName(const QDateTime &when);

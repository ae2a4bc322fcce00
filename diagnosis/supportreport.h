#pragma once

#include "findings.h"
#include "snapshot.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The diagnosis as quorvane-cli prints it, and the support report: one file
// with everything support needs to help.

// A summary line, then each finding with its explanation, its advice and
// the command that follows it, where there is one.
QString findingsText(const QVector<Finding> &findings);
QJsonArray findingsJson(const QVector<Finding> &findings);

// Tool, Qt, hidapi and system versions, the device's identity, its status,
// hardware and analog blocks (decoded and as raw bytes in hex), every
// profile, the event log when it was downloaded, and the findings.
QJsonObject supportReportJson(const DiagnosisSnapshot &snapshot, const QVector<Finding> &findings,
                              const QDateTime &created);

// Why a report could not be written to `path`, found before anything is
// read from the device (reading it takes seconds); empty when it looks writable.
QString supportReportPathProblem(const QString &path);

// Written atomically: a failed write leaves an earlier file whole. On
// failure `error` says why, naming the file.
bool writeSupportReport(const QString &path, const QJsonObject &report, QString &error);

// "quorvane-support-report-20240518-143005.json"
QString supportReportFileName(const QDateTime &when);

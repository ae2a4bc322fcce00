#pragma once

#include "snapshot.h"

#include <QString>
#include <QVector>

// What is wrong with the wheel base, in words a sim-racer understands, and
// what to try. Pure: the same snapshot always gives the same findings.

enum class Severity
{
    Problem, // something keeps the wheel base from working now
    Warning, // works, but something needs attention
    Note     // worth knowing
};

struct Finding
{
    QString key; // the rule's stable name ("estop-pressed"), for scripts and support
    Severity severity = Severity::Note;
    QString title;
    QString explanation;
    QString advice;
    int logLine = 0; // event log findings: line of the most recent entry, 1 = oldest; else 0
    QString command; // the quorvane-cli command that follows the advice; empty: none
};

// Worst first; within a severity the device's state before the event log,
// and event log findings most recent first.
QVector<Finding> diagnose(const DiagnosisSnapshot &snapshot);

QString severityName(Severity severity); // "problem", "warning", "note"

// "1 problem, 2 notes", or "Nothing wrong found." for none.
QString findingsSummary(const QVector<Finding> &findings);

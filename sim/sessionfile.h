#pragma once

#include <QByteArray>
#include <QString>

class VirtualWheelBase;

// quorvane-cli starts a new virtual wheel base for every run. Between runs
// it keeps here what the device keeps while it stays powered: the working
// settings and the active profile, so that `add` in one run shows in
// `profiles` of the next, and `save` makes them permanent.

QString defaultSessionFilePath();

// What a session file would hold for the wheel base as it is now.
QByteArray sessionBytes(const VirtualWheelBase &wheelBase);

// Takes up the working settings of the last run, unless the flash copy has
// changed since (the demo saved, or the session belongs to other flash).
// Returns the session state the wheel base starts with.
QByteArray resumeSession(VirtualWheelBase &wheelBase, const QString &path);

// Writes the session when it differs from `atStart`; in one step.
void saveSessionIfChanged(const VirtualWheelBase &wheelBase, const QString &path,
                          const QByteArray &atStart);

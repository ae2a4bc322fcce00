#pragma once

#include <QByteArray>
#include <QString>

class VirtualWheelBase;

// quorvane-cli starts a new virtual wheel base for every run. Between runs
// it keeps here what the device keeps while it stays powered: the working
// settings and the active profile, so that `add` in one run shows in
// `profiles` of the next, and `save` makes them permanent. The demo adds the
// E-stop, the drive faults and the operating mode a person set in it, so
// that quorvane-cli sees the same wheel base; its settings it keeps to itself.

QString defaultSessionFilePath();

// What a session file would hold for the wheel base as it is now.
QByteArray sessionBytes(const VirtualWheelBase &wheelBase);

// Takes up the working settings of the last run, unless the flash copy has
// changed since (the demo saved, or the session belongs to other flash), and
// the E-stop, drive faults and operating mode. Returns the session state the
// wheel base starts with.
QByteArray resumeSession(VirtualWheelBase &wheelBase, const QString &path);

// Writes the session when it differs from `atStart`; in one step.
void saveSessionIfChanged(const VirtualWheelBase &wheelBase, const QString &path,
                          const QByteArray &atStart);

// The demo's side: takes up the E-stop, drive faults and operating mode, and
// writes them, leaving the settings the file holds as they are.
void resumeDriveState(VirtualWheelBase &wheelBase, const QString &path);
void keepDriveState(const VirtualWheelBase &wheelBase, const QString &path);

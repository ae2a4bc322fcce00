#pragma once

#include <QString>
#include <QStringList>

// The item texts of the setting choices, one source for the window and the CLI.

QStringList torqueBandwidthItems();      // index = kelva_torquebandwidth
QStringList reconstructionFilterItems(); // index = kelva_reconfilter1
QStringList analogPinItems();            // index = AnalogAxisEntry::pin
QStringList analogAxisNames();           // Y, Z, Brake, Throttle, Clutch, Rudder, Hat
QStringList verbosityItems();            // index = event log verbosity level

// Item text at an index, or "unknown (n)" for an index past the list.
QString itemText(const QStringList &items, int index);

QString indexingModeText(int mode);

#pragma once

#include "deviceids.h"

#include <QString>
#include <QStringList>
#include <variant>

// What quorvane-config was started with.
struct LaunchOptions
{
    bool simulate = false; // the virtual wheel base instead of USB
    DeviceIds ids;
    QString simFlashPath; // where the virtual wheel base keeps its flash; empty: the default
    bool verbose = false; // the diagnostic lines on the terminal
    bool version = false; // print the versions and stop
    bool help = false;    // print the usage and stop
    bool hidden = false;  // start in the tray, the window hidden (the autostart entry)
    QString firmwarePath; // the image an update flashes; empty: the one shipped beside the program
};

// The options, or the error to print. Qt's own options (-style ...) pass through.
std::variant<LaunchOptions, QString> parseLaunchOptions(const QStringList &arguments);
QString launchUsage();

#pragma once

#include "deviceids.h"

#include <QString>
#include <QStringList>
#include <variant>

class DeviceSession;
class QTextStream;

// Exit statuses of quorvane-cli.
enum CliExit
{
    CliOk = 0,
    CliDeviceError = 1,
    CliUsageError = 2
};

struct CliRequest
{
    bool simulate = false;
    bool verbose = false;
    bool json = false;
    bool eventLog = false; // diagnose: read the event log too
    bool help = false;
    bool version = false; // print the versions and stop
    bool once = false;    // watch: one pass, then exit
    DeviceIds ids;
    QString command;
    QStringList arguments; // the command's own, options removed
};

// The request, or the usage error to print.
std::variant<CliRequest, QString> parseCliArguments(const QStringList &arguments);

QString cliUsage();

// Runs one command on the session's device link. Opens the device, does the
// work, closes it.
int runCliCommand(DeviceSession &session, const CliRequest &request, QTextStream &out,
                  QTextStream &err);

#include "accesstexts.h"

const char *const kUdevRuleName = "60-quorvane-config.rules";

StatusText disconnectedLine(OpenFailure failure)
{
    if (failure == OpenFailure::NotAnswering)
        return {QStringLiteral("Wheel base connected but not answering: turn it off and on "
                               "again. If this keeps happening, save a support report "
                               "(Diagnose)."),
                LabelColour::Red};
    if (failure != OpenFailure::NoAccess)
        return {QStringLiteral("Disconnected"), LabelColour::Red};
    return {QStringLiteral("Wheel base found but it cannot be opened (no permission): install the "
                           "udev rule %1, then unplug it and plug it in again.")
                .arg(QLatin1String(kUdevRuleName)),
            LabelColour::Red};
}

QString openFailureMessage(OpenFailure failure, const QString &deviceId)
{
    if (failure != OpenFailure::NoAccess)
        return QStringLiteral("quorvane-cli: no wheel base found (looked for USB id %1)\n")
            .arg(deviceId);
    return QStringLiteral(
               "quorvane-cli: a wheel base was found (USB id %1) but cannot be opened: this user "
               "has no permission to use it.\n"
               "Install the udev rule %2 that comes with the tool (the package and cmake "
               "--install put it in place; from the source tree: sudo cp packaging/%2 "
               "/etc/udev/rules.d/), then unplug the wheel base and plug it in again.\n")
        .arg(deviceId, QLatin1String(kUdevRuleName));
}

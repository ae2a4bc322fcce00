/*
 * Builds what a person is told after a failed open: a red status line for the window and a
 * multi-line message for quorvane-cli. Both keep a lacking permission apart from a missing wheel
 * base. Without permission, the CLI message lists the commands for the shipped udev rule, or says
 * how to install the rule by hand when there is no rule text to list.
 */
#include "accesstexts.h"

StatusText disconnectedLine(OpenFailure failure)
{
    if (failure == OpenFailure::NotAnswering)
        return {QStringLiteral("Wheel base connected but not answering: turn it off and on "
                               "again. If this keeps happening, save a support report "
                               "(Diagnose)."),
                LabelColour::Red};
    // Any failure other than NotAnswering and NoAccess reads as plain "Disconnected".
    if (failure != OpenFailure::NoAccess)
        return {QStringLiteral("Disconnected"), LabelColour::Red};
    return {QStringLiteral("Wheel base found but it cannot be opened (no permission): \"Allow "
                           "access...\" installs the udev rule %1.")
                .arg(QLatin1String(kUdevRuleName)),
            LabelColour::Red};
}

QString openFailureMessage(OpenFailure failure, const QString &deviceId)
{
    // Every failure but NoAccess, NotAnswering included, is reported to the CLI as no wheel base
    // found.
    if (failure != OpenFailure::NoAccess)
        return QStringLiteral("quorvane-cli: no wheel base found (looked for USB id %1)\n")
            .arg(deviceId);
    const QString found =
        QStringLiteral("quorvane-cli: a wheel base was found (USB id %1) but cannot be opened: "
                       "this user has no permission to use it.\n")
            .arg(deviceId);
    const QString rule = shippedUdevRule();
    // With no rule text to hand there are no commands to list, so the message says where the rule
    // comes from and how to copy it in.
    if (rule.isEmpty())
        return found + QStringLiteral("Install the udev rule %1 that comes with the tool (the "
                                      "package and cmake --install put it in place; from the "
                                      "source tree: sudo cp packaging/%1 /etc/udev/rules.d/), "
                                      "then unplug the wheel base and plug it in again.\n")
                           .arg(QLatin1String(kUdevRuleName));
    QString message =
        found +
        QStringLiteral("To allow access, install the udev rule that comes with the tool:\n");
    // Each command goes on its own line, indented by two spaces.
    for (const QString &command : udevRuleCommands(rule))
        message += QStringLiteral("  ") + command + QLatin1Char('\n');
    return message;
}

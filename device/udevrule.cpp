/*
 * Builds two ways to install the shipped udev rule. One is an argument list whose shell script
 * never changes and receives the rule's path only as its first argument. The other is the same
 * steps as terminal commands, with the path quoted by shellWord.
 */
#include "udevrule.h"

#include "toolpaths.h"

#include <QRegularExpression>

const char *const kUdevRuleName = "60-quorvane-config.rules";
const char *const kUdevRuleTarget = "/etc/udev/rules.d/60-quorvane-config.rules";

namespace {
const QString kReloadRules = QStringLiteral("udevadm control --reload-rules");
// A change event lets the uaccess rule act on a wheel base already plugged in.
const QString kTriggerHidraw =
    QStringLiteral("udevadm trigger --subsystem-match=hidraw --action=change");
} // namespace

QString shippedUdevRule()
{
    return findShippedFile(QLatin1String(kUdevRuleName));
}

QStringList udevRuleInstallArguments(const QString &rulePath)
{
    // The "sh" after the script becomes $0, so rulePath arrives as $1. "--" stops cp from reading
    // a path that begins with "-" as an option.
    const QString script = QStringLiteral("cp -- \"$1\" %1 && %2 && %3")
                               .arg(QLatin1String(kUdevRuleTarget), kReloadRules, kTriggerHidraw);
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
            rulePath};
}

QStringList udevRuleCommands(const QString &rulePath)
{
    return {
        QStringLiteral("sudo cp %1 %2").arg(shellWord(rulePath), QLatin1String(kUdevRuleTarget)),
        QStringLiteral("sudo %1 && sudo %2").arg(kReloadRules, kTriggerHidraw)};
}

QString shellWord(const QString &text)
{
    // Text made only of these characters is returned bare. Anything else, the empty string
    // included, is single-quoted with each inner quote written as '\'', e.g. it's gives 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

#pragma once

#include <QString>
#include <QStringList>

// The udev rule that gives the logged-in user the wheel base's hidraw nodes,
// and how it is put where udev reads an administrator's rules.

extern const char *const kUdevRuleName;
// Where the rule is installed; udev reads /etc/udev/rules.d whatever prefix
// the tool was installed to.
extern const char *const kUdevRuleTarget;

// The rule as shipped with the tool; empty when it is not there.
QString shippedUdevRule();

// The arguments for pkexec: a fixed script that copies the rule, reloads the
// rules and applies them to the hidraw nodes already there. The rule's path
// is the script's argument, never part of the script.
QStringList udevRuleInstallArguments(const QString &rulePath);

// The same, as the commands a person pastes into a terminal.
QStringList udevRuleCommands(const QString &rulePath);

// `text` as one word of a POSIX shell.
QString shellWord(const QString &text);

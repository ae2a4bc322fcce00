#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

// "Allow access...": installs the udev rule shipped with the tool through
// pkexec, the system's own authorisation dialog, so the wheel base that was
// found but could not be opened opens at the next status pass.
class UdevRuleInstaller : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Installed,
        NoRuleFile, // the tool's copy of the rule is missing
        NoPkexec,   // pkexec is not on PATH or does not start
        Cancelled,  // the authorisation dialog was dismissed (exit 126)
        Refused,    // not authorised, or no dialog could be shown (exit 127)
        Failed,     // the copy or udevadm failed
    };
    Q_ENUM(Outcome)

    using QObject::QObject;

    // Starts pkexec and returns; finished() follows, also when nothing could start.
    void start();

signals:
    // `details`: what pkexec or the commands said when they failed.
    void finished(UdevRuleInstaller::Outcome outcome, const QString &details);

private:
    void finish(Outcome outcome, const QString &details = QString());
};

// Why the rule is not in place, and the commands that put it there, to be
// copied into a terminal.
class AccessCommandsDialog : public QDialog
{
    Q_OBJECT

public:
    AccessCommandsDialog(UdevRuleInstaller::Outcome outcome, const QString &details,
                         QWidget *parent = nullptr);
};

/*
 * UdevRuleInstaller runs pkexec with udevRuleInstallArguments on the rule that shippedUdevRule
 * finds, and reports how that ended through its finished signal as an Outcome plus pkexec's error
 * output. The status panel's Allow access button creates one, disables itself until finished
 * arrives, and emits accessAllowed when the rule was installed. On any other outcome it shows
 * AccessCommandsDialog, which explains the reason with accessFixReason and lists udevRuleCommands
 * to copy into a terminal.
 */
#include "accessfix.h"

#include "statuspanel.h"
#include "udevrule.h"
#include "ui_statuspanel.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

void UdevRuleInstaller::start()
{
    const QString rule = shippedUdevRule();
    // The early outcomes emit finished before start returns, so a caller must connect to finished
    // before calling start, as the status panel does.
    if (rule.isEmpty())
        return finish(Outcome::NoRuleFile);
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return finish(Outcome::NoPkexec);

    // Parented to the installer, so the process is deleted along with it.
    auto *process = new QProcess(this);
    // pkexec falls back to asking on its standard input without a graphical
    // agent; there is no one to answer there.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failure to start is handled here: then QProcess emits no finished, so this is the
        // installer's only report. A crash still ends in finished with CrashExit below.
        if (error == QProcess::FailedToStart)
            finish(Outcome::NoPkexec, process->errorString());
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                // pkexec's error output becomes the details shown in the dialog's reason.
                const QString said =
                    QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                // A crash counts as Failed whatever the exit code. Of normal exits, 0 is
                // Installed, 126 and 127 are the dismissed and not-authorised cases named in the
                // enum, and any other is Failed.
                if (status != QProcess::NormalExit)
                    finish(Outcome::Failed, said);
                else if (exitCode == 0)
                    finish(Outcome::Installed);
                else if (exitCode == 126)
                    finish(Outcome::Cancelled, said);
                else if (exitCode == 127)
                    finish(Outcome::Refused, said);
                else
                    finish(Outcome::Failed, said);
            });
    process->start(pkexec, udevRuleInstallArguments(rule));
}

void UdevRuleInstaller::finish(Outcome outcome, const QString &details)
{
    emit finished(outcome, details);
}

namespace {
// Why the rule is not in place after an outcome other than Installed.
QString accessFixReason(UdevRuleInstaller::Outcome outcome, const QString &details)
{
    using Outcome = UdevRuleInstaller::Outcome;
    // Installed and NoRuleFile return early, so details are appended only to the other outcomes.
    QString why;
    switch (outcome) {
    case Outcome::Installed:
        return QString();
    case Outcome::NoRuleFile:
        return QStringLiteral("The udev rule %1 that comes with the tool is missing: it was looked "
                              "for beside the program and in ../share/quorvane-config. Install "
                              "the tool again.")
            .arg(QLatin1String(kUdevRuleName));
    case Outcome::NoPkexec:
        why = QStringLiteral("pkexec, which asks for the administrator's password, is not "
                             "installed.");
        break;
    case Outcome::Cancelled:
        why = QStringLiteral("The authorisation was cancelled.");
        break;
    case Outcome::Refused:
        why = QStringLiteral("The authorisation was refused, or no authorisation dialog could be "
                             "shown.");
        break;
    case Outcome::Failed:
        why = QStringLiteral("Installing the udev rule failed.");
        break;
    }
    if (!details.isEmpty())
        why += QStringLiteral(" (%1)").arg(details.left(300));
    return why;
}

} // namespace

AccessCommandsDialog::AccessCommandsDialog(UdevRuleInstaller::Outcome outcome,
                                           const QString &details, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Allow access"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *reason = new QLabel(accessFixReason(outcome, details), this);
    reason->setObjectName(QStringLiteral("accessreasonlabel"));
    reason->setWordWrap(true);
    layout->addWidget(reason);

    const QString rule = shippedUdevRule();
    // Without the rule file there are no commands to offer, so the dialog shows only the reason.
    if (!rule.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("To allow access, run these two commands in a "
                                                    "terminal; the Quorvane is then opened by "
                                                    "itself:"),
                                     this));
        // Whole lines, however long the path: they are meant to be copied.
        auto *commands = new QPlainTextEdit(udevRuleCommands(rule).join(QLatin1Char('\n')), this);
        commands->setObjectName(QStringLiteral("accesscommandstextEdit"));
        commands->setReadOnly(true);
        commands->setLineWrapMode(QPlainTextEdit::NoWrap);
        commands->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        const QFontMetrics metrics(commands->font());
        int width = 0;
        // The widest command line in the fixed font sets the width the box asks for.
        for (const QString &line : commands->toPlainText().split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        // Two lines and room for a scroll bar; as wide as the commands, while
        // the screen has room.
        commands->setFixedHeight(metrics.lineSpacing() * 4 + 2 * commands->frameWidth());
        // The width asked for is the widest line plus four average characters, but no more than
        // three quarters of the screen; on a 1920-pixel screen that is 1440.
        const int roomy = screen()->availableGeometry().width() * 3 / 4;
        commands->setMinimumWidth(std::min(width + 4 * metrics.averageCharWidth(), roomy));
        layout->addWidget(commands);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void StatusPanel::on_allowaccesspushButton_clicked()
{
    auto *installer = new UdevRuleInstaller(this);
    // Disabled so a second click cannot start another pkexec while the first is still waiting for
    // authorisation.
    ui->allowaccesspushButton->setEnabled(false);
    connect(installer, &UdevRuleInstaller::finished, this,
            [this, installer](UdevRuleInstaller::Outcome outcome, const QString &details) {
                // deleteLater, because this runs inside the installer's own signal.
                installer->deleteLater();
                ui->allowaccesspushButton->setEnabled(true);
                if (outcome == UdevRuleInstaller::Outcome::Installed) {
                    emit accessAllowed(); // reconnect now rather than within a second
                    return;
                }
                // Modal and on the stack, parented to the top-level window; exec returns when it
                // is closed.
                AccessCommandsDialog(outcome, details, window()).exec();
            });
    installer->start();
}

/*
 * The dialog takes a snapshot of the wheel base when it opens and on "Check again", runs diagnose
 * over it, and shows each finding in a text browser as an HTML row with a severity icon. The
 * snapshot is the state every action shares. The event log download writes into it, and a new
 * check keeps the earlier event log when the fresh snapshot has none. The support report is built
 * from the snapshot and the findings last shown. Saving checks the path first, reads the event log
 * if it is missing and the device allows it, then writes the report and shows the outcome in a
 * coloured status label.
 */
#include "diagnosisdialog.h"

#include "devicelink.h"
#include "devicesnapshot.h"
#include "statustexts.h"
#include "supportreport.h"
#include "toolpaths.h"
#include "ui_diagnosisdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QUrl>

namespace {
// The icon's side in pixels. rowHtml makes the icon cell this plus 8 wide, so 40 px for a 32 px
// icon.
constexpr int kIconSize = 32;

// The severity icons, as the document's images.
QUrl severityImage(Severity severity)
{
    // Each severity gets a URL under a "severity:" scheme. showFindings registers a pixmap under
    // the same URL, so the img src in rowHtml resolves to that pixmap.
    return QUrl(QStringLiteral("severity:") + severityName(severity));
}

// Note, and any value the switch does not list, falls out of the switch to the information icon.
QStyle::StandardPixmap severityIcon(Severity severity)
{
    switch (severity) {
    case Severity::Problem:
        return QStyle::SP_MessageBoxCritical;
    case Severity::Warning:
        return QStyle::SP_MessageBoxWarning;
    case Severity::Note:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

QString rowHtml(const QUrl &image, const QString &title, const QString &explanation,
                const QString &advice)
{
    // Title, explanation and advice are HTML-escaped, so angle brackets or ampersands in a finding
    // show as written and are not read as markup.
    QString text =
        QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), explanation.toHtmlEscaped());
    // Empty advice leaves out the "What to do" line entirely.
    if (!advice.isEmpty())
        text += QStringLiteral("<br><i>What to do:</i> %1").arg(advice.toHtmlEscaped());
    // Each finding is its own one-row table. The icon cell is 40 px wide and holds the image at
    // 32×32; the text cell takes the rest of the width.
    return QStringLiteral("<table cellpadding=\"3\" width=\"100%\"><tr>"
                          "<td valign=\"top\" width=\"%1\">"
                          "<img src=\"%2\" width=\"%3\" height=\"%3\"></td>"
                          "<td valign=\"top\">%4</td></tr></table>")
        .arg(kIconSize + 8)
        .arg(image.toString())
        .arg(kIconSize)
        .arg(text);
}

// Pairs the label's text with the stylesheet that labelStyleSheet gives for the colour, so a
// message and its colour always change together.
void setStatus(QLabel *label, const QString &text, LabelColour colour)
{
    label->setText(text);
    label->setStyleSheet(labelStyleSheet(colour));
}
} // namespace

DiagnosisDialog::DiagnosisDialog(DeviceLink &deviceLink, SnapshotSource snapshotSource,
                                 QWidget *parent)
    : QDialog(parent), ui(new Ui::DiagnosisDialog), link(deviceLink),
      takeSnapshot(std::move(snapshotSource))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The bar counts pages from 0 to kEventPageCount. It stays hidden except while
    // downloadEventLog runs.
    ui->eventLogProgressBar->setRange(0, kEventPageCount);
    ui->eventLogProgressBar->hide();
    // The first snapshot is taken here, so findings show as soon as the dialog opens. takeSnapshot
    // is called again on each "Check again".
    snapshot = this->takeSnapshot();
    showFindings();
}

DiagnosisDialog::~DiagnosisDialog()
{
    delete ui;
}

void DiagnosisDialog::showFindings()
{
    // Stored so that saveReportTo puts exactly the findings shown into the report.
    findings = diagnose(snapshot);

    QString html;
    for (const Finding &finding : findings)
        html += rowHtml(severityImage(finding.severity), finding.title, finding.explanation,
                        finding.advice);
    // With no findings, a single Note row replaces the empty list. It mentions the unread event
    // log only when the snapshot has none.
    if (findings.isEmpty()) {
        QString text = QStringLiteral("The wheel base is operational and reports no E-stop, no "
                                      "drive faults and nothing wrong with its settings or "
                                      "firmware.");
        if (!snapshot.eventLog)
            text += QStringLiteral(" Its event log has not been read: \"Download the event log "
                                   "too\" adds what it recorded earlier.");
        html = rowHtml(severityImage(Severity::Note), QStringLiteral("Nothing wrong found"), text,
                       QString());
    }
    ui->findingsBrowser->setHtml(html);
    // Setting the text drops the document's images.
    QTextDocument *document = ui->findingsBrowser->document();
    // All three images are registered after every setHtml, used or not, so the src of any row
    // resolves. Each pixmap is the current style's standard icon at 32 px.
    for (Severity severity : {Severity::Problem, Severity::Warning, Severity::Note})
        document->addResource(QTextDocument::ImageResource, severityImage(severity),
                              style()->standardIcon(severityIcon(severity)).pixmap(kIconSize));

    // With findings the summary reads "Found <summary>."; with none, findingsSummary's text stands
    // alone.
    QString summary = findings.isEmpty()
                          ? findingsSummary(findings)
                          : QStringLiteral("Found %1.").arg(findingsSummary(findings));
    // Whether the event log is in the snapshot, and so in a report saved now, is appended in both
    // cases.
    summary += snapshot.eventLog ? QStringLiteral(" The event log is included.")
                                 : QStringLiteral(" The event log is not included.");
    ui->summaryLabel->setText(summary);
}

void DiagnosisDialog::on_checkAgainButton_clicked()
{
    // The event log read before still tells what happened before.
    const std::optional<EventRing> eventLog = snapshot.eventLog;
    snapshot = takeSnapshot();
    // A fresh snapshot that has its own event log keeps it; only one without a log takes the
    // earlier log.
    if (!snapshot.eventLog)
        snapshot.eventLog = eventLog;
    showFindings();
}

namespace {
// Why the event log cannot be read now; empty when it can. The device is not
// asked for it while it writes or reads its flash, nor while it updates its
// drive's firmware (the window keeps its event log button off then too).
QString eventLogRefusal(const DeviceLink &link)
{
    // The checks run in order and the first that applies is returned. A disconnected wheel base is
    // therefore reported as disconnected, whatever its other state.
    if (!link.connected)
        return QStringLiteral("the wheel base is not connected");
    if (link.flashBusy())
        return QStringLiteral("the wheel base is busy with its flash memory");
    // Compared against the link's last received status, not a fresh query.
    if (link.deviceStatus.operatingMode == kDriveFirmwareUpdateMode)
        return QStringLiteral("the wheel base is updating its drive's firmware");
    return {};
}
} // namespace

void DiagnosisDialog::on_downloadEventLogButton_clicked()
{
    const QString refusal = eventLogRefusal(link);
    // A refusal is shown in orange and nothing is sent to the device.
    if (!refusal.isEmpty()) {
        setStatus(ui->eventLogStatusLabel,
                  QStringLiteral("The event log cannot be read now: %1. Try again in a moment.")
                      .arg(refusal),
                  LabelColour::Orange);
        return;
    }
    downloadEventLog();
}

bool DiagnosisDialog::downloadEventLog()
{
    // The button and the status label are put out of the way for the duration. Every change here
    // is undone after the download, whichever way it ends.
    ui->downloadEventLogButton->setEnabled(false);
    ui->eventLogStatusLabel->hide();
    ui->eventLogProgressBar->setValue(0);
    ui->eventLogProgressBar->show();
    // The wait cursor is restored right after the blocking call, on success and on failure alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The download blocks for the protocol's page gaps; the bar is painted
    // at once so the window still shows that something happens.
    const bool downloaded =
        downloadEventLogInto(link, snapshot, [bar = ui->eventLogProgressBar](int pagesDone) {
            bar->setValue(pagesDone);
            bar->repaint();
        });
    QApplication::restoreOverrideCursor();
    ui->eventLogProgressBar->hide();
    ui->eventLogStatusLabel->show();
    ui->downloadEventLogButton->setEnabled(true);
    // Success relies on snapshot.eventLog having been filled, since the entry count dereferences
    // it. The count is the number of entries eventsOldestFirst returns.
    if (downloaded) {
        ui->downloadEventLogButton->setText(QStringLiteral("Download the event log again"));
        setStatus(ui->eventLogStatusLabel,
                  QStringLiteral("Event log read: %1 entries.")
                      .arg(eventsOldestFirst(*snapshot.eventLog).size()),
                  LabelColour::Unchanged);
    } else {
        setStatus(ui->eventLogStatusLabel,
                  QStringLiteral("The event log could not be read: the wheel base stopped "
                                 "answering."),
                  LabelColour::Red);
        // The snapshot stays connected only if it was and the link still is. A link that dropped
        // during the download then shows in the redrawn findings.
        snapshot.connected = snapshot.connected && link.connected;
    }
    // Findings are redrawn in both cases, because a new log or a lost connection can change them.
    showFindings();
    return downloaded;
}

QString DiagnosisDialog::reportPathToOffer() const
{
    // After a save, the same path is offered again. Otherwise the offer is a timestamped name in
    // the documents folder, e.g. quorvane-support-report-20240518-143005.json.
    if (!lastReportPath.isEmpty())
        return lastReportPath;
    return documentsDir() + QLatin1Char('/') + supportReportFileName(QDateTime::currentDateTime());
}

void DiagnosisDialog::on_saveReportButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save support report"),
                                                      reportPathToOffer(),
                                                      QStringLiteral("Support reports (*.json)"));
    // QFileDialog returns an empty path on cancel; nothing is saved then.
    if (!path.isEmpty())
        saveReportTo(path);
}

bool DiagnosisDialog::saveReportTo(const QString &path)
{
    // Checked first: the event log download below takes seconds.
    QString error = supportReportPathProblem(path);
    if (!error.isEmpty()) {
        setStatus(ui->reportStatusLabel, error, LabelColour::Red);
        return false;
    }
    // Support wants the event log as quorvane-cli's report has it; without
    // it the report is still worth sending.
    QString withoutLog;
    // Only when the log is missing. A refusal becomes the reason it is left out, and a permitted
    // download that fails gives "it could not be read". A successful download leaves withoutLog
    // empty.
    if (!snapshot.eventLog) {
        withoutLog = eventLogRefusal(link);
        if (withoutLog.isEmpty() && !downloadEventLog())
            withoutLog = QStringLiteral("it could not be read");
    }
    // Uses the snapshot after any download, and the findings that downloadEventLog's showFindings
    // just recomputed, stamped with UTC time.
    const QJsonObject report =
        supportReportJson(snapshot, findings, QDateTime::currentDateTimeUtc());
    // On failure, error holds writeSupportReport's reason and lastReportPath keeps its old value.
    if (!writeSupportReport(path, report, error)) {
        setStatus(ui->reportStatusLabel, error, LabelColour::Red);
        return false;
    }
    lastReportPath = path;
    // Green when the report has the event log; orange with the reason when it does not.
    if (withoutLog.isEmpty())
        setStatus(ui->reportStatusLabel,
                  QStringLiteral("Saved to %1. Send this file to support.").arg(path),
                  LabelColour::Green);
    else
        setStatus(ui->reportStatusLabel,
                  QStringLiteral("Saved to %1 without the event log (%2). Send this file to "
                                 "support.")
                      .arg(path, withoutLog),
                  LabelColour::Orange);
    return true;
}

#pragma once

#include "findings.h"
#include "snapshot.h"

#include <QDialog>
#include <functional>

class DeviceLink;

namespace Ui {
class DiagnosisDialog;
}

// What is wrong with the wheel base and what to try, with the event log
// download and the support report. Opened from the main window's advanced
// actions; stays open beside it.
class DiagnosisDialog : public QDialog
{
    Q_OBJECT

public:
    // Called for every look at the device: on opening and on "Check again".
    using SnapshotSource = std::function<DiagnosisSnapshot()>;

    DiagnosisDialog(DeviceLink &link, SnapshotSource takeSnapshot, QWidget *parent = nullptr);
    ~DiagnosisDialog() override;

    const QVector<Finding> &shownFindings() const { return findings; }

    // Writes the support report and shows how it went; the button asks for
    // the path first. Reads the event log first when it is not read yet.
    bool saveReportTo(const QString &path);

private slots:
    void on_checkAgainButton_clicked();
    void on_downloadEventLogButton_clicked();
    void on_saveReportButton_clicked();

private:
    void showFindings();
    // Reads the event log into the snapshot with the progress bar; false when
    // the device stopped answering.
    bool downloadEventLog();
    QString reportPathToOffer() const;

    Ui::DiagnosisDialog *ui;
    DeviceLink &link;
    SnapshotSource takeSnapshot;
    DiagnosisSnapshot snapshot;
    QVector<Finding> findings;
    QString lastReportPath;
};

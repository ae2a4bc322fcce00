#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// The decoded event log, oldest first, in one read-only text area that opens
// at the newest entry; it can be saved as a text file.
class EventLogWindow : public QDialog
{
    Q_OBJECT

public:
    explicit EventLogWindow(const QStringList &lines, QWidget *parent = nullptr);

    // Writes the log to `path`, one entry a line; says so when it cannot.
    bool saveTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void saveAs();

    QStringList lines;
    QPlainTextEdit *text;
};

// Writes the lines as a text file; an empty string, or why it could not.
QString writeEventLogText(const QString &path, const QStringList &lines);

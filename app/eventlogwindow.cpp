/*
 * Shows a copy of the event log lines in a read-only, unwrapped text area and moves the cursor to
 * the end once the dialog is shown. The save button runs saveAs, which offers a timestamped file
 * name in the documents folder; saveTo then passes the stored lines to writeEventLogText and shows
 * a warning if that returns an error text. Writing goes through QSaveFile, so the target file is
 * only replaced when the whole log has been written.
 */
#include "eventlogwindow.h"

#include "toolpaths.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

EventLogWindow::EventLogWindow(const QStringList &entries, QWidget *parent)
    : QDialog(parent), lines(entries), text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Event Log"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    text->setObjectName(QStringLiteral("eventlogtextEdit"));
    text->setReadOnly(true);
    // A keyboard cursor, so Ctrl+Home and Ctrl+End move through the log.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The dialog keeps its own copy of the lines, so saving writes the entries as they were passed
    // in, not the widget's text.
    text->setPlainText(lines.join(QLatin1Char('\n')));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *save =
        buttons->addButton(QStringLiteral("Save as text..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("saveeventlogpushButton"));
    // Buttons in a QDialog are auto-default, so without this Enter would open the save dialog.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &EventLogWindow::saveAs);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    text->setFocus();
    resize(640, 480);
}

void EventLogWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // What happened last is what one looks for; scrolled now that the text
    // area has its size.
    text->moveCursor(QTextCursor::End);
}

void EventLogWindow::saveAs()
{
    // The stamp is local time down to the second, so two saves a minute apart are offered
    // different names.
    const QString offered =
        documentsDir() +
        QStringLiteral("/quorvane-event-log-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save event log"), offered, QStringLiteral("Text files (*.txt)"));
    // An empty path means the file dialog was cancelled, and nothing is written.
    if (!path.isEmpty())
        saveTo(path);
}

bool EventLogWindow::saveTo(const QString &path)
{
    const QString error = writeEventLogText(path, lines);
    if (error.isEmpty())
        return true;
    QMessageBox::warning(this, QStringLiteral("Event Log"), error);
    return false;
}

QString writeEventLogText(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    // Text mode: the line ends the system's editors expect.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const QString &line : lines)
            file.write((line + QLatin1Char('\n')).toUtf8());
        if (file.commit())
            return QString();
    }
    // Reached when either open or commit fails; errorString gives the system's reason.
    return QStringLiteral("The event log was not saved: could not write %1 (%2).")
        .arg(path, file.errorString());
}

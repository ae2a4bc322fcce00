#include "eventlogwindow.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

EventLogWindow::EventLogWindow(const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Event Log"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("eventlogtextEdit"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(lines.join(QLatin1Char('\n')));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(text);
    resize(640, 480);
}

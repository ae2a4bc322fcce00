#pragma once

#include <QDialog>
#include <QStringList>

// The decoded event log, oldest first, in one read-only text area.
class EventLogWindow : public QDialog
{
    Q_OBJECT

public:
    explicit EventLogWindow(const QStringList &lines, QWidget *parent = nullptr);
};

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// A second start asks the running copy to bring its window forward, over a
// local socket beside the single-instance guard. Only the user's own
// processes can reach it (a socket in the user's runtime folder, owner-only),
// and the one message it knows is "show": anything else is dropped.

// The socket's name for an instance key, derived as the guard's keys are.
QString showRequestSocketName(const QString &instanceKey);

class ShowRequestServer : public QObject
{
    Q_OBJECT

public:
    explicit ShowRequestServer(QObject *parent = nullptr);
    // Called while holding the guard: a socket left by a copy that crashed is
    // removed first. False when it cannot listen; the tool runs on without.
    bool listen(const QString &socketName);

signals:
    void showRequested();

private:
    void takeConnection();

    QLocalServer *server;
};

// Run by a second copy: true when the running one took the request.
bool askRunningCopyToShow(const QString &socketName, int timeoutMs = 2000);

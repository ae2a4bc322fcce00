/*
 * Carries the second-start handshake: the running copy listens on a local socket named from the
 * instance key, and a later copy connects and writes "show". The server reads exactly that many
 * bytes per connection, drops the socket, and emits showRequested only on an exact match. The
 * client retries every 100 ms until its deadline.
 */
#include "showrequest.h"

#include "runguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {
const QByteArray kShowMessage = QByteArrayLiteral("show\n");
constexpr int kPeerTimeoutMs = 1000;
} // namespace

QString showRequestSocketName(const QString &instanceKey)
{
    // The runtime folder is the user's alone; without one, QLocalServer's
    // own place, still owner-only by the socket's mode.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = RunGuard::deriveKey(instanceKey, QStringLiteral("_showWindowKey"));
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

ShowRequestServer::ShowRequestServer(QObject *parent)
    : QObject(parent), server(new QLocalServer(this))
{
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &ShowRequestServer::takeConnection);
}

bool ShowRequestServer::listen(const QString &socketName)
{
    QLocalServer::removeServer(socketName);
    return server->listen(socketName);
}

void ShowRequestServer::takeConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that says nothing is not waited for.
        QTimer::singleShot(kPeerTimeoutMs, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial message returns here; readyRead fires again once more bytes arrive.
            if (socket->bytesAvailable() < kShowMessage.size())
                return;
            const bool show = socket->read(kShowMessage.size()) == kShowMessage;
            // Aborted after one read whatever it held, so each connection carries at most one
            // request.
            socket->abort();
            if (show)
                emit showRequested();
        });
    }
}

bool askRunningCopyToShow(const QString &socketName, int timeoutMs)
{
    // The running copy may still be starting: it holds the guard before it listens.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        // Clamped at zero: a negative wait would make waitForConnected wait without limit.
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(kShowMessage);
            // True means the bytes left this side, not that the window was shown.
            const bool sent = socket.waitForBytesWritten(kPeerTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

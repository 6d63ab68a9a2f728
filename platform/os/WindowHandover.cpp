/*
 * Lets a second program ask a running one to close over a per-user local socket. listen claims the
 * name, taking over a stale one, and acceptPending checks each peer's user before reading one
 * line; only a line equal to kCloseMessage emits closeRequested. sendCloseMessage connects, writes
 * that line and disconnects without waiting for a reply.
 */
#include "WindowHandover.h"

#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QStandardPaths>
#include <QDir>
#endif

namespace os {

namespace {
const QByteArray kCloseMessage = QByteArrayLiteral("close\n");

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(static_cast<qulonglong>(::getuid()));
#else
    return QDir::home().dirName();
#endif
}

// True when the peer runs as the same user (where the system can tell).
bool peerIsSameUser(QLocalSocket *socket)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(socket->socketDescriptor()), &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;  // the pipe's access list admits only this user
#endif
}
}  // namespace

// On Unix a window text "Stock" run by user id 1000 listens as "Stock-1000", so different users
// there never share a name.
QString windowTextSocketName(const QString &windowText) { return windowText + QLatin1Char('-') + userId(); }

WindowTextListener::WindowTextListener(const QString &windowText, QObject *parent)
    : QObject(parent), m_name(windowTextSocketName(windowText))
{
}

WindowTextListener::~WindowTextListener()
{
    if (m_server)
        m_server->close();
}

bool WindowTextListener::listen()
{
    if (m_server && m_server->isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &WindowTextListener::acceptPending);
    }
    // a live listener keeps its name; one left by a program that ended without closing it is taken over
    {
        // A server that answers within 300 ms is live and keeps the name; listen then returns
        // false instead of removing it.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(300)) {
            probe.abort();
            return false;
        }
    }
    if (m_server->listen(m_name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Only an address-in-use error reaches this point: the old socket name is removed and
    // listening is tried once more.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void WindowTextListener::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each accepted socket deletes itself once disconnected, which also ends its readyRead
        // connection to the lambda.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto readMessage = [this, socket]() {
            if (!socket->canReadLine())
                return;
            // The read is bounded, so an overlong line cannot match and is dropped.
            const QByteArray line = socket->readLine(64);
            socket->disconnectFromServer();  // no reply: the sender may be gone already
            if (line == kCloseMessage)
                emit closeRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        // Also called at once, since the line may already be buffered before readyRead was
        // connected.
        readMessage();
    }
}

// Waits at most 500 ms to connect and 400 ms to write, 900 ms in all.
bool sendCloseMessage(const QString &windowText)
{
    QLocalSocket socket;
    socket.connectToServer(windowTextSocketName(windowText));
    if (!socket.waitForConnected(500))
        return false;
    socket.write(kCloseMessage);
    if (!socket.waitForBytesWritten(400))
        return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace os

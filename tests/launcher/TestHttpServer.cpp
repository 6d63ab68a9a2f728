/*
 * Runs an HTTP server on a loopback port in its own thread and answers one connection at a time.
 * The constructor starts the thread and blocks on a semaphore until run() has bound a port, so
 * url() is usable as soon as construction returns. Tests register Resources by path. Each
 * connection is read up to the blank line, logged as a Request, and answered according to the
 * resource's flags, after which the socket is closed. The mutex guards the resource table and the
 * request log, which the test thread and the server thread share. The destructor sets the atomic
 * stop flag and waits for the polling loop to notice it.
 */
#include "TestHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

TestHttpServer::TestHttpServer()
{
    start();
    // Without this wait, m_port could still be 0 when a test builds its first URL.
    m_ready.acquire();
}

TestHttpServer::~TestHttpServer()
{
    m_stop = true;
    // The accept loop polls every 20 ms and an endless reply checks the flag on each byte, so the
    // thread ends soon after the flag is set.
    wait();
}

void TestHttpServer::add(const QByteArray &path, const Resource &resource)
{
    QMutexLocker lock(&m_mutex);
    m_resources.insert(path, resource);
}

QByteArray TestHttpServer::url(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + path;
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so callers can iterate while the server thread keeps appending.
    return m_requests;
}

QList<QByteArray> TestHttpServer::ranges(const QByteArray &path) const
{
    QList<QByteArray> out;
    for (const Request &r : requests())
        if (r.method == "GET" && r.path == path)
            out << r.range;
    return out;
}

void TestHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void TestHttpServer::run()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which is read back on the next line.
    server.listen(QHostAddress::LocalHost, 0);
    m_port = server.serverPort();
    m_ready.release();
    while (!m_stop) {
        // The short timeout means the stop flag is checked about every 20 ms.
        if (!server.waitForNewConnection(20))
            continue;
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            handle(socket);
            delete socket;
        }
    }
}

void TestHttpServer::handle(QTcpSocket *socket)
{
    QByteArray head;
    // Only the header block is read and any request body is ignored. If no data arrives within 3
    // s, the connection is dropped without a reply.
    while (!head.contains("\r\n\r\n")) {
        if (!socket->waitForReadyRead(3000))
            return;
        head += socket->readAll();
    }
    // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed() removes.
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request req;
    req.method = first.value(0);
    req.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "range")
            req.range = value;
        else if (name == "cookie")
            req.cookie = value;
        else if (name == "accept")
            req.accept = value;
        else if (name == "user-agent")
            req.userAgent = value;
    }
    Resource res;
    bool found = false;
    {
        QMutexLocker lock(&m_mutex);
        m_requests << req;
        // found is kept separately because value() returns a default Resource (status 200, empty
        // body) for an unknown path.
        found = m_resources.contains(req.path);
        res = m_resources.value(req.path);
    }

    QByteArray status = "200 OK";
    QByteArray headers;
    QByteArray body;
    const bool isHead = req.method == "HEAD";
    // The checks run in a fixed order: unknown path, missing cookie, redirect, error status, HEAD,
    // then a full or ranged GET. The first that matches decides the reply.
    if (!found) {
        status = "404 Not Found";
        headers += "Content-Length: 0\r\n";
    } else if (!res.requireCookie.isEmpty() && !req.cookie.contains(res.requireCookie)) {
        status = "403 Forbidden";
        headers += "Content-Length: 0\r\n";
    } else if (!res.location.isEmpty()) {
        status = "302 Found";
        headers += "Location: " + res.location + "\r\nContent-Length: 0\r\n";
    } else if (res.status != 200) {
        status = QByteArray::number(res.status) + " Error";
        headers += "Content-Length: 0\r\n";
    } else if (isHead) {
        // announceExtra lets HEAD promise more bytes than the body holds, or fewer when it is
        // negative. For example, a 1000-byte body with 100 extra announces 1100, while the GETs
        // still send 1000.
        if (res.sendLength)
            headers += "Content-Length: " + QByteArray::number(res.body.size() + res.announceExtra) + "\r\n";
    } else if (!req.range.startsWith("bytes=") || res.ignoreRange) {
        body = res.body;
    } else {
        const QList<QByteArray> span = req.range.mid(6).split('-');
        const qint64 from = span.value(0).toLongLong();
        const qint64 size = res.body.size();
        // Example: with a 30000-byte body, bytes=20480- gives from 20480 and to 29999, a 9520-byte
        // 206 reply, while bytes=0-20479 gives the first 20480 bytes.
        const qint64 to = span.value(1).isEmpty() ? size - 1 : qMin(span.value(1).toLongLong(), size - 1);
        // A start at or past the end gets 416 together with the total size.
        if (from >= size) {
            status = "416 Range Not Satisfiable";
            headers += "Content-Range: bytes */" + QByteArray::number(size) + "\r\nContent-Length: 0\r\n";
        } else {
            status = "206 Partial Content";
            body = res.body.mid(from, to - from + 1);
            headers += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                       + QByteArray::number(size) + "\r\n";
        }
    }
    // The endless reply is written directly and skips every header built above, cookies included.
    // It keeps writing one byte at a time until the client disconnects or the server stops.
    if (found && res.endless && !isHead) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(res.body.size() + res.announceExtra)
                      + "\r\nConnection: close\r\n\r\n");
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write("x");
            socket->waitForBytesWritten(100);
            socket->waitForReadyRead(20);
        }
        return;
    }
    if (!res.setCookie.isEmpty())
        headers += "Set-Cookie: " + res.setCookie + "; Path=/\r\n";
    // HEAD gets no length here, so a resource with sendLength false answers HEAD without
    // Content-Length.
    if (!isHead && !headers.contains("Content-Length"))
        headers += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
    socket->flush();
    // Waits until the whole reply has left the socket, because run() deletes the socket as soon as
    // handle returns.
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(3000)) {
    }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(1000);
}

#pragma once
// A small HTTP/1.1 server on 127.0.0.1 in a thread of its own (libcurl blocks the test's thread):
// HEAD, ranged GET, redirects, cookies, and broken replies on purpose.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>

class QTcpSocket;

class TestHttpServer : public QThread {
public:
    struct Resource {
        QByteArray body;
        int status = 200;
        QByteArray location;       // a redirect to this path or address
        QByteArray setCookie;      // sent with the reply
        QByteArray requireCookie;  // without it in the Cookie header the reply is 403
        bool sendLength = true;    // HEAD tells the length
        qint64 announceExtra = 0;  // HEAD tells body size + this
        bool ignoreRange = false;  // GET sends the whole body with 200
        bool endless = false;      // GET sends a byte every 20 ms until the client goes
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray range;
        QByteArray cookie;
        QByteArray accept;
        QByteArray userAgent;
    };

    TestHttpServer();
    ~TestHttpServer() override;

    void add(const QByteArray &path, const Resource &resource);
    QByteArray url(const QByteArray &path) const;
    QList<Request> requests() const;
    QList<QByteArray> ranges(const QByteArray &path) const;  // Range headers of the GETs of path
    void clearRequests();

protected:
    void run() override;

private:
    void handle(QTcpSocket *socket);

    mutable QMutex m_mutex;
    QHash<QByteArray, Resource> m_resources;
    QList<Request> m_requests;
    QSemaphore m_ready;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

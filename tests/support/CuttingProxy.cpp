/*
 * Runs a loopback TCP relay between the code under test and the test server that can drop the
 * server's answer to one COMMIT, refuse new connections, or cut every open connection. The
 * constructor binds a free port and starts a listening thread; serve accepts each client and
 * starts a pipe thread tagged with the current generation. Each pipe relays bytes both ways and
 * splits client bytes into whole packets so it can spot the armed COMMIT. The threads share only
 * atomics: m_stop ends them all, m_generation ends older pipes, m_armed is claimed by one pipe,
 * and m_open and m_cuts count pipes and lost answers.
 */
#include "CuttingProxy.h"

#include <QByteArray>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

namespace {

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number.
int serverPort() { return qEnvironmentVariableIntValue("ZELVO_TEST_PORT"); }

int connectToServer()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(serverPort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the caller gets -1, and pipe then skips its loop and closes the client at once.
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool sendAll(int s, const char *p, qsizetype n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here rather than a SIGPIPE
        // that would end the whole test process; partial writes move p on and loop.
        const ssize_t w = ::send(s, p, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

// Whether a whole client packet (3-byte length, sequence number, payload) is a COM_QUERY "COMMIT".
bool isCommit(const QByteArray &packet)
{
    // Byte 4 is the first payload byte, the command; e.g. "COMMIT" gives payload 0x03 plus 6
    // letters, a length of 7, 11 bytes in all.
    return packet.size() > 5 && packet[4] == 0x03 && packet.mid(5).trimmed().toUpper() == "COMMIT";
}

}  // namespace

CuttingProxy::CuttingProxy()
{
    // The address is left at port 0, so bind picks a free port and getsockname reads it back.
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listen, 16);
    // The thread starts last, once m_port and the listening socket are ready.
    m_thread = std::thread([this] { serve(); });
}

CuttingProxy::~CuttingProxy()
{
    // Order matters: joining serve first means no pipe is added to m_pipes while they are joined;
    // each thread sees m_stop within one 50 ms poll.
    m_stop = true;
    m_thread.join();
    for (std::thread &t : m_pipes)
        t.join();
    ::close(m_listen);
}

db::ConnectOptions CuttingProxy::through(db::ConnectOptions o) const
{
    // Only host and port are left to reach the proxy; the socket path is cleared.
    o.host = QStringLiteral("127.0.0.1");
    o.port = m_port;
    o.socket.clear();
    return o;
}

void CuttingProxy::serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop or a cut takes to be seen.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client >= 0 && m_refusing)
            ::close(client);
        else if (client >= 0) {
            ++m_open;
            // The pipe keeps the generation of its accept; a later cutAll makes it stale and ends
            // it.
            m_pipes.emplace_back([this, client, g = m_generation.load()] { pipe(client, g); });
        }
    }
}

// One client's connection: bytes both ways, client packets read whole to find a COMMIT.
void CuttingProxy::cutAll()
{
    // Waits at most 200 × 10 ms = 2 s for m_open to reach zero, then returns either way.
    ++m_generation;
    for (int i = 0; i < 200 && m_open > 0; ++i)
        QThread::msleep(10);
}

void CuttingProxy::pipe(int client, int generation)
{
    const int server = connectToServer();
    QByteArray pending;  // client bytes not yet forming a whole packet
    bool cutting = false;
    char buf[65536];
    while (!m_stop && server >= 0 && m_generation == generation) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buf, sizeof buf, 0);
            if (n <= 0 || cutting) {
                if (cutting)
                    ++m_cuts;
                break;  // the answer to the COMMIT came: nobody gets it
            }
            if (!sendAll(client, buf, n))
                break;
        }
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending.append(buf, int(n));
            while (pending.size() >= 4) {
                // Little-endian 3-byte length: bytes 07 00 00 give len 7, so the packet is 11
                // bytes.
                const int len = quint8(pending[0]) | quint8(pending[1]) << 8 | quint8(pending[2]) << 16;
                if (pending.size() < 4 + len)
                    break;
                const QByteArray packet = pending.left(4 + len);
                pending.remove(0, 4 + len);
                // exchange(false) lets only one pipe claim the arm, so one cutAfterNextCommit
                // loses one answer.
                if (isCommit(packet) && m_armed.exchange(false))
                    cutting = true;
                if (!sendAll(server, packet.constData(), packet.size()))
                    break;
            }
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    if (server >= 0)
        ::close(server);
    // Lets cutAll see this pipe gone.
    --m_open;
}

}  // namespace testsupport

#pragma once
// A TCP proxy between a client and the test server (127.0.0.1, ZELVO_TEST_PORT) that can lose the
// answer to a COMMIT: armed, it passes the next COMMIT on, waits for the server's answer and then
// closes both sides without handing it over, as a network that breaks right after the commit.

#include "platform/db/Connection.h"

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class CuttingProxy {
public:
    CuttingProxy();
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy &) = delete;
    CuttingProxy &operator=(const CuttingProxy &) = delete;

    int port() const { return m_port; }
    // options (an account and a database) pointed at the proxy
    db::ConnectOptions through(db::ConnectOptions o) const;
    // The next COMMIT that passes is answered to nobody; its connection is cut.
    void cutAfterNextCommit() { m_armed = true; }
    // While refusing, a new connection is closed at once, as a server that is down.
    void setRefusing(bool on) { m_refusing = on; }
    // Closes every connection that passes now, as a server that goes down; returns once they are closed.
    void cutAll();
    // COMMITs whose answer was lost so far.
    int cuts() const { return m_cuts; }

private:
    void serve();
    void pipe(int client, int generation);
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_generation{0};  // cutAll ends the pipes of earlier generations
    std::atomic<int> m_open{0};        // pipes running
    std::thread m_thread;
    std::vector<std::thread> m_pipes;
};

}  // namespace testsupport

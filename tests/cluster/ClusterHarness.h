#pragma once
// A three-node MariaDB Galera cluster of its own for a test or bench (scripts/dbserver cluster) under a
// temporary folder on free loopback ports, stopped and removed at the end; and clerks, each a process
// of cluster_clerk saving documents through the document window over its node first.

#include "platform/db/Connection.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace clustertest {

// Why no cluster can run here (galera-4 missing); empty when one can.
QString unavailable();

class Cluster {
public:
    static const int kNodes = 3;
    explicit Cluster(bool throwaway = true);
    ~Cluster();  // stops every node
    Cluster(const Cluster &) = delete;
    Cluster &operator=(const Cluster &) = delete;

    // Starts the nodes not running (all on the first call) and waits until all are Synced; throws db::Error.
    void start();
    void stop();
    // Ends node n (1 to 3) with SIGKILL.
    void kill(int node);
    // The superuser of node n, over its socket.
    db::ConnectOptions root(int node) const;
    // The client's account over loopback, the list of all nodes starting at node n.
    db::ConnectOptions client(int node) const;
    QString hostList(int node) const;
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    int m_base = 0;
    bool m_throwaway;
    QString m_clientPassword;
};

// A free block of n loopback ports, the first returned.
int freePorts(int n);

// Runs scripts/dbserver (or another script of scripts/) with args; throws db::Error when it fails.
void script(const QString &name, const QStringList &args);

struct ClerkResult {
    QStringList saved;    // bill numbers
    QStringList failed;   // texts
    QStringList refused;  // texts: another clerk changed or deleted the document first
    int edited = 0, deleted = 0;
    int extraPresses = 0;  // saves pressed again after a failure
    qint64 ms = 0;
    qint64 saveMs = 0;
    QString output;
};

// Clerks running at once, each its own process.
class Clerks {
public:
    // args of cluster_clerk: DOCUMENTS LINES FIRST_GOODS GOODS STORE [PAUSE_MS], or mix STEPS GOODS STORE SEED
    void start(const db::ConnectOptions &o, const QStringList &args);
    // Waits for every clerk (at most timeoutMs) and reads what each printed.
    std::vector<ClerkResult> finish(int timeoutMs = 600000);
    // Documents saved so far by all, from their output.
    int savedSoFar();

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<QByteArray> m_out;
};

}  // namespace clustertest

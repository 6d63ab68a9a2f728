/*
 * Runs the test cluster through scripts/dbserver and reads what the script leaves in the temporary
 * folder. On first use, start picks a free block of ports, calls the script and reads the client
 * password from the secrets file. root builds connect options from each node's client.cnf, and
 * client builds them from the port base. Clerks starts cluster_clerk processes with connection
 * settings in their environment and collects their standard output as it goes. On finish it parses
 * the prefixed lines into one ClerkResult per clerk, in start order.
 */
#include "ClusterHarness.h"

#include "core/InstallSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <csignal>

namespace clustertest {

namespace {
const char *const kGalera = "/usr/lib/galera/libgalera_smm.so";

void script(const QStringList &args) { clustertest::script(QStringLiteral("dbserver"), args); }

// key=value of a file of the cluster's folder
QString valueOf(const QString &path, const QString &key)
{
    // A missing or unreadable file, or no line starting with key=, gives an empty string; the
    // first matching line wins.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // The key must be followed directly by =, so the key socket does not match a line
        // socket_dir=...
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}
}  // namespace

void script(const QString &name, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script path is fixed at build time from ZELVO_SOURCE_DIR; merged channels let a failure
    // message carry both stdout and stderr.
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZELVO_SOURCE_DIR "/scripts/") + name} + args);
    // It waits up to 600000 ms; a timeout, a crash or a nonzero exit code each throw with the
    // script's output.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("scripts/%1 %2 failed: %3")
                            .arg(name, args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll())));
}

QString unavailable()
{
    // Only the galera library file is checked; an empty return means a cluster can be tried.
    if (!QFile::exists(QString::fromLatin1(kGalera)))
        return QStringLiteral("galera-4 is not installed (%1 missing): scripts/deps installs it")
            .arg(QString::fromLatin1(kGalera));
    return {};
}

int freePorts(int n)
{
    // Up to 50 tries: the system picks one free port, which is taken as the start of the block.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            continue;
        const int first = probe.serverPort();
        // The probe is closed so that its own port can be listened on again as the first port of
        // the block.
        probe.close();
        // Example: n 12 and a first port of 65530 would run past 65535, so another try is made.
        if (first + n > 65535)
            continue;
        bool free = true;
        // Each port is listened on and released when s goes out of scope; the first port that
        // cannot be taken ends this attempt.
        for (int p = first; p < first + n && free; ++p) {
            QTcpServer s;
            free = s.listen(QHostAddress::LocalHost, quint16(p));
        }
        if (free)
            return first;
    }
    throw db::Error(QStringLiteral("no free block of %1 ports").arg(n));
}

Cluster::Cluster(bool throwaway) : m_throwaway(throwaway)
{
    // ZELVO_CLUSTER_KEEP=1 keeps the folder, with the nodes' error logs, for a look after a run
    if (qEnvironmentVariableIsSet("ZELVO_CLUSTER_KEEP")) {
        // Otherwise QTemporaryDir deletes the folder, node logs included, when the Cluster is
        // destroyed.
        m_dir.setAutoRemove(false);
        qInfo("cluster folder: %s", qPrintable(m_dir.path()));
    }
}

Cluster::~Cluster()
{
    // what went wrong on a node (a provider that failed, an applier that stopped) for the test's log
    for (int n = 1; n <= kNodes; ++n) {
        QFile log(dir() + QStringLiteral("/node%1/error.log").arg(n));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        int shown = 0;
        // At most 40 matching lines are printed per node; a node without error.log is skipped.
        while (!log.atEnd() && shown < 40) {
            const QByteArray line = log.readLine().trimmed();
            if (line.contains("[ERROR]") || line.contains("Inconsisten")) {
                qWarning("node%d: %s", n, line.constData());
                ++shown;
            }
        }
    }
    // stop can throw db::Error from script, and the destructor lets nothing escape.
    try {
        stop();
    } catch (...) {
    }
}

void Cluster::start()
{
    // The port base is chosen once and kept, so a start after kill reuses the same ports; there
    // are 4 ports per node, 12 in all.
    if (!m_base)
        m_base = freePorts(4 * kNodes);
    QStringList args{QStringLiteral("cluster"), QStringLiteral("start"), dir(), QString::number(m_base)};
    if (m_throwaway)
        args << QStringLiteral("throwaway");
    script(args);
    m_clientPassword = valueOf(dir() + QStringLiteral("/secrets"), QStringLiteral("client_password"));
}

void Cluster::stop()
{
    // m_base stays 0 until start has run, so stopping a cluster that never started runs no script.
    if (m_base)
        script({QStringLiteral("cluster"), QStringLiteral("stop"), dir()});
}

void Cluster::kill(int node)
{
    QFile f(dir() + QStringLiteral("/node%1/server.pid").arg(node));
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("node %1 has no pid").arg(node));
    const int p = QString::fromLatin1(f.readAll()).trimmed().toInt();
    // An unreadable pid parses as 0 and is refused; a nonzero return from kill also throws.
    if (p <= 0 || ::kill(p, SIGKILL) != 0)
        throw db::Error(QStringLiteral("node %1 could not be ended").arg(node));
}

db::ConnectOptions Cluster::root(int node) const
{
    const QString cnf = dir() + QStringLiteral("/node%1/client.cnf").arg(node);
    db::ConnectOptions o;
    o.socket = valueOf(cnf, QStringLiteral("socket"));
    o.user = QStringLiteral("root");
    o.password = valueOf(cnf, QStringLiteral("password"));
    o.database = QStringLiteral("ck_db");
    return o;
}

QString Cluster::hostList(int node) const
{
    QStringList hosts;
    for (int i = 0; i < kNodes; ++i)
        hosts << QStringLiteral("127.0.0.1:%1").arg(m_base + (node - 1 + i) % kNodes);
    return hosts.join(QLatin1Char(','));
}

db::ConnectOptions Cluster::client(int node) const
{
    db::ConnectOptions o;
    o.host = hostList(node);
    // port holds the base port even though host already names a port for each node.
    o.port = m_base;
    o.user = QStringLiteral("pc_client");
    o.password = m_clientPassword;
    o.database = QStringLiteral("ck_db");
    return o;
}

void Clerks::start(const db::ConnectOptions &o, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    // Each clerk inherits the test's environment plus the connection settings; the offscreen
    // platform lets the document window run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVO_DB_HOST"), o.host);
    env.insert(QStringLiteral("ZELVO_DB_PORT"), QString::number(o.port));
    env.insert(QStringLiteral("ZELVO_DB_SOCKET"), o.socket);
    env.insert(QStringLiteral("ZELVO_DB_USER"), o.user);
    env.insert(QStringLiteral("ZELVO_DB_PASSWORD"), o.password);
    env.insert(QStringLiteral("ZELVO_DB_NAME"), o.database);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(ZELVO_CLERK), args);
    m_processes.push_back(std::move(p));
    // m_out gets one output buffer at the same index as its process.
    m_out.emplace_back();
}

int Clerks::savedSoFar()
{
    int n = 0;
    for (size_t i = 0; i < m_processes.size(); ++i) {
        // Output is read without blocking and kept, so finish still parses all of it; the count
        // covers everything read so far.
        m_out[i] += m_processes[i]->readAllStandardOutput();
        n += int(m_out[i].count("saved "));
    }
    return n;
}

std::vector<ClerkResult> Clerks::finish(int timeoutMs)
{
    std::vector<ClerkResult> out;
    for (size_t i = 0; i < m_processes.size(); ++i) {
        QProcess &p = *m_processes[i];
        // A clerk still running after timeoutMs is killed, then given 5000 ms more to end.
        if (!p.waitForFinished(timeoutMs))
            p.kill();
        p.waitForFinished(5000);
        m_out[i] += p.readAllStandardOutput();
        ClerkResult r;
        r.output = QString::fromUtf8(m_out[i]) + QString::fromUtf8(p.readAllStandardError());
        for (const QString &line : QString::fromUtf8(m_out[i]).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("saved "))) {
                const QStringList f = line.split(QLatin1Char(' '));
                r.saved << f.value(1);
                // Example: saved B-1 3 adds B-1 and 2 extra presses; a line without a press count
                // gives 0 - 1.
                r.extraPresses += f.value(2).toInt() - 1;
            } else if (line.startsWith(QLatin1String("failed "))) {
                r.failed << line.mid(7);
            } else if (line.startsWith(QLatin1String("refused "))) {
                r.refused << line.mid(8);
            } else if (line.startsWith(QLatin1String("edited "))) {
                ++r.edited;
            } else if (line.startsWith(QLatin1String("deleted "))) {
                ++r.deleted;
            } else if (line.startsWith(QLatin1String("save_ms "))) {
                r.saveMs = line.mid(8).toLongLong();
            } else if (line.startsWith(QLatin1String("ms "))) {
                r.ms = line.mid(3).toLongLong();
            }
        }
        // A crash, a kill or a nonzero exit adds a failure carrying the last 400 characters of
        // output.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            r.failed << QStringLiteral("clerk ended with %1: %2").arg(p.exitCode()).arg(r.output.right(400));
        out.push_back(r);
    }
    // Clearing both lists lets the same Clerks run another batch.
    m_processes.clear();
    m_out.clear();
    return out;
}

}  // namespace clustertest

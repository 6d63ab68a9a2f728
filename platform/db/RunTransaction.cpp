#include "RunTransaction.h"

#include <QRandomGenerator>
#include <QThread>

namespace db {

// 1710, 1711: a Galera node whose applier aborts a transaction of ours while one of its triggers is
// being read answers that the trigger's body does not parse (the connection tells a later such
// answer, a syntax error of the trigger, as 1710 too); the schema's own triggers parse.
bool conflict(const Error &e) { return e.code() == 1213 || e.code() == 1205 || e.code() == 1710 || e.code() == 1711; }

namespace {

// The connection broke while the transaction was open: the server rolled it back.
bool rolledBackByLoss(const Error &e) { return e.connectionLost() || e.code() == Error::LostInTransaction; }

void pause(const RerunPolicy &policy, int run)
{
    const int base = policy.firstPauseMs << std::min(run - 1, 5);
    QThread::msleep(unsigned(base + int(QRandomGenerator::global()->bounded(base + 1))));
}

// A break the step recovers from (a rerun, a settled commit) is no news to the clerk, and when the
// step fails its caller reports it: the owner hears of no break while the step runs.
class LostUnheard {
public:
    explicit LostUnheard(Connection &c) : m_c(c), m_onLost(c.lostHandler()) { c.setLostHandler({}); }
    ~LostUnheard() { m_c.setLostHandler(std::move(m_onLost)); }
    LostUnheard(const LostUnheard &) = delete;
    LostUnheard &operator=(const LostUnheard &) = delete;

private:
    Connection &m_c;
    std::function<void(const Error &)> m_onLost;
};

Error givenUp(const Error &e, int runs)
{
    if (conflict(e))
        return Error(QStringLiteral("数据正被其他用户同时修改，已重试 %1 次仍未完成，请稍后再试。\n%2")
                         .arg(runs)
                         .arg(e.text()),
                     e.code());
    return e;
}

}  // namespace

void runTransaction(Connection &c, const std::function<void()> &body, const std::function<bool()> &committed,
                    const RerunPolicy &policy)
{
    if (c.inTransaction()) {
        body();
        return;
    }
    const LostUnheard unheard(c);
    for (int run = 1;; ++run) {
        const bool last = run >= policy.attempts;
        try {
            Transaction t(c);
            body();
            try {
                t.commit();
                return;
            } catch (const Error &e) {
                if (!e.connectionLost())
                    throw;
                // COMMIT went out and its answer did not come back: stored or not, ask the server
                bool stored = false;
                try {
                    stored = committed && committed();
                } catch (const Error &again) {
                    throw Error(QStringLiteral("与数据库服务器的连接在提交时中断，无法确认是否已保存，"
                                               "连接恢复后再次保存时会先确认。\n%1")
                                    .arg(again.text()),
                                Error::CommitUnknown);
                }
                if (!committed)
                    throw Error(QStringLiteral(
                                    "与数据库服务器的连接在提交时中断，无法确认是否已保存，请刷新后查看。\n%1")
                                    .arg(e.text()),
                                Error::CommitUnknown);
                if (stored)
                    return;
                if (last)
                    throw;
            }
        } catch (const Error &e) {
            if (e.code() == Error::CommitUnknown)
                throw;
            if (last || !(conflict(e) || rolledBackByLoss(e)))
                throw givenUp(e, run - 1);
            if (conflict(e))
                pause(policy, run);
        }
    }
}

}  // namespace db

/*
 * Runs statements through a db connection. Command sends one statement and returns the affected
 * row count. StoredProc collects named parameters in the order they are added, marks each as input
 * or output and calls the procedure through the connection. It then copies the returned output
 * values back into the output parameters, where param reads them.
 */
#include "Dataset.h"

namespace db {

quint64 Command::execute(const QString &sql, const QVariantList &params)
{
    if (!m_conn)
        throw Error(QStringLiteral("命令没有连接数据库"));
    return m_conn->exec(sql, params);
}

void StoredProc::clearParams() { m_params.clear(); }

void StoredProc::addInput(const QString &name, const QVariant &value) { m_params.append({name, false, value}); }

void StoredProc::addOutput(const QString &name) { m_params.append({name, true, QVariant()}); }

int StoredProc::indexOf(const QString &name) const
{
    for (int i = 0; i < m_params.size(); ++i)
        if (m_params[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void StoredProc::setParam(const QString &name, const QVariant &value)
{
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("存储过程 %1 没有参数 %2").arg(m_name, name));
    m_params[i].value = value;
}

void StoredProc::execute()
{
    if (!m_conn)
        throw Error(QStringLiteral("存储过程没有连接数据库"));
    if (m_name.isEmpty())
        throw Error(QStringLiteral("没有指定存储过程"));
    // Inputs go first and outputs after them, whatever the order they were added in. For example,
    // a (in), b (out), c (in) sends the values of a and c, then one placeholder for b.
    QVariantList in;
    int outs = 0;
    for (const Param &p : m_params) {
        if (p.out)
            ++outs;
        else
            in << p.value;
    }
    const QVariantList values = m_conn->call(quoteName(m_name), in, outs);
    int o = 0;
    for (Param &p : m_params)
        if (p.out)
            p.value = values.value(o++);
}

QVariant StoredProc::param(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("存储过程 %1 没有参数 %2").arg(m_name, name));
    return m_params[i].value;
}

}  // namespace db

#pragma once
// Shared pieces of the report engine's tests: fixture files and in-memory datasets.

#include "platform/report/DataSource.h"

#include <QFile>
#include <QString>

namespace reporttest {

inline QString dataFile(const char *name) { return QStringLiteral(ZELVO_REPORT_DATA "/") + QLatin1String(name); }

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Goods G0001.. with Chinese names 货品1..
inline void fillGoods(report::MemorySource &src, int count)
{
    src.setFields({QStringLiteral("goods_no"), QStringLiteral("goods_name"), QStringLiteral("price")});
    for (int i = 1; i <= count; ++i)
        src.append({QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i), i * 1.5});
}

}  // namespace reporttest

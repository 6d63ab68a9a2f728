/*
 * Produces document numbers and category codes that must be unique on the server, and tries again
 * when another client took the same value. A stored procedure draws and reserves each document
 * number in one call. After a collision, the newest stored number of that sign and day becomes the
 * floor for the next draw. A category code is the parent code plus a three-digit child index.
 * insertCategory recounts the children before each try and never reuses an index that has already
 * collided.
 */
#include "Numbering.h"

#include "DocumentTypes.h"

#include "platform/db/Dataset.h"
#include "platform/db/RunTransaction.h"

#include <QStringList>
#include <algorithm>

namespace numbering {

namespace {

constexpr int kDuplicateKey = 1062;
constexpr int kAttempts = 100;
constexpr int kMaxSequence = 9999;
constexpr int kMaxChildren = 999;
constexpr int kClassNoWidth = 10;

// A draw refused by the unique key, or by a conflict with another client (a cluster's refused
// certification reads as a deadlock) when the draw is a transaction of its own; inside a caller's
// transaction the conflict goes on to the caller's rerun.
bool isCollision(const db::Error &e, const db::Connection &c)
{
    return e.code() == kDuplicateKey || (db::conflict(e) && !c.inTransaction());
}

}  // namespace

QString billPrefix(int sign)
{
    const doctypes::DocumentType *t = doctypes::bySign(sign);
    return t ? QLatin1String(t->prefix) : QString();
}

QString reserveBillNo(db::Connection &c, int sign, const QDate &day, int *rounds)
{
    // The head is the type's prefix followed by the day as yyyyMMdd. A sign without a type gets
    // only the date part.
    const QString head = billPrefix(sign) + day.toString(QStringLiteral("yyyyMMdd"));
    // The server draws and reserves in one call, draws of a type and day taking turns on its lock row;
    // a call refused by the unique key or by a cluster's certification draws again past the number tried.
    int after = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (rounds)
            *rounds = attempt;
        try {
            const db::Result r = c.query(QStringLiteral("call sp_draw_bill_no(?, ?, ?, ?)"), {sign, day, head, after});
            // An empty result ends the loop early and falls through to the same busy error as
            // running out of attempts.
            if (r.isEmpty())
                break;
            const QVariant number = r.value(0, QStringLiteral("bill_no"));
            if (number.isNull())
                throw db::Error(QStringLiteral("%1 这一天的单据编号已用完(最多 %2 个)，不能再新增单据!")
                                    .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
                                    .arg(kMaxSequence));
            return number.toString();
        } catch (const db::Error &e) {
            if (!isCollision(e, c))
                throw;
            const QString newest = c.scalar(QStringLiteral(
                                                "select bill_no from tb_bill_no where sign=%1 and bill_date=? "
                                                "order by id desc limit 1")
                                                .arg(sign),
                                            {day})
                                       .toString();
            // Only the last four characters are read as the sequence, and after never decreases,
            // so a stale read cannot move the floor back: a newest number ending in 0042 sets
            // after to 42.
            after = std::max(after, newest.right(4).toInt());
        }
    }
    throw db::Error(QStringLiteral("取单据编号失败：其他用户正在大量新增单据，请稍后再试!"));
}

QString childCode(const QString &parentCode, int childCount)
{
    // Each level adds three characters and class_no holds ten, so a parent of 7 characters still
    // gets 10-character children, while one of 8 is refused.
    if (parentCode.size() + 3 > kClassNoWidth)
        throw db::Error(QStringLiteral("类别最多只能分两级，不能在此类别下再增加子类别!"));
    if (childCount + 1 > kMaxChildren)
        throw db::Error(QStringLiteral("此类别下已有 %1 个子类别，不能再增加!").arg(kMaxChildren));
    // Pads by putting 000 in front and keeping the right three digits: 4 existing children give
    // index 5, "0005" becomes "005", so parent 001 yields 001005.
    return parentCode + QStringLiteral("000%1").arg(childCount + 1).right(3);
}

namespace {
int countChildren(db::Connection &c, int parentId, const QString &table)
{
    return c
        .scalar(QStringLiteral("select count(id) from %1 where parent_id = %2").arg(db::quoteName(table)).arg(parentId))
        .toInt();
}
}  // namespace

QString nextClassCode(db::Connection &c, int parentId, const QString &parentCode, const QString &table)
{
    return childCode(parentCode, countChildren(c, parentId, table));
}

QString insertCategory(db::Connection &c, const QString &table, int parentId, const QString &parentCode,
                       const QVariantMap &values)
{
    QStringList columns;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == QLatin1String("parent_id") || it.key() == QLatin1String("class_no"))
            continue;
        columns << db::quoteName(it.key());
        params << it.value();
    }
    // parent_id and class_no are always the last two columns, even if values had them as keys, so
    // params.last() is the class_no slot that each try fills.
    columns << QStringLiteral("parent_id") << QStringLiteral("class_no");
    params << parentId << QVariant();
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(db::quoteName(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    int tried = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Takes the fresh count, but at least one past the last count that collided, so each try
        // moves forward even when the count has not changed: if count 3 collides, the next try
        // uses 4.
        const int count = std::max(countChildren(c, parentId, table), tried + 1);
        const QString code = childCode(parentCode, count);
        params.last() = code;
        try {
            c.exec(sql, params);
            return code;
        } catch (const db::Error &e) {
            if (!isCollision(e, c))
                throw;
            tried = count;
        }
    }
    throw db::Error(QStringLiteral("新增类别失败：其他用户正在同时新增类别，请稍后再试!"));
}

}  // namespace numbering

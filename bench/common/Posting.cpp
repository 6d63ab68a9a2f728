/*
 * Times writing document headers and lines three ways over one connection: plain inserts into the
 * tables with their triggers, staging into tmp_bill_lines followed by a call to
 * sp_save_bill_lines, and the same plain inserts into trigger-free copies. The constructor makes
 * and fills the copies and the destructor drops them, so one Posting serves every floor run it is
 * used for. Each public method hands run a Way. run builds every statement text before the clock
 * starts, so string building stays outside the timed part.
 */
#include "Posting.h"

#include "BenchCommon.h"

#include <QStringList>
#include <QUuid>

namespace bench {

namespace {
enum Way { Triggers, SetBased, Floor };

// An upper-case uuid without braces; its first 16 characters serve as bill_no.
QString guid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// One line's values after the guid: goods, quantity, price, amount, the count's page and real figures, reason.
QString values(const PostedLines &p, int goods)
{
    // A stock count (sign 20) line gets quantity -1, amount -2 and page and real figures. Other
    // signs leave those four null, with the receipt reason below 10 and the sales-issue reason
    // otherwise.
    if (p.sign == 20)
        return QStringLiteral("%1,-1,2,-2,1,2,0,0,'库存盘点'").arg(goods);
    return QStringLiteral("%1,1,2,2,null,null,null,null,'%2'")
        .arg(goods)
        .arg(p.sign < 10 ? QStringLiteral("采购入库") : QStringLiteral("销售出库"));
}
}  // namespace

Posting::Posting(db::Connection &c) : m_c(c)
{
    // Dropped first so that copies left by an earlier run do not make the create fail.
    m_c.exec(QStringLiteral("drop table if exists tb_in_out_main_bare, tb_in_out_detail_bare"));
    m_c.exec(QStringLiteral("create table tb_in_out_main_bare like tb_in_out_main"));
    m_c.exec(QStringLiteral("create table tb_in_out_detail_bare like tb_in_out_detail"));
    // with the rows, so that the keys written are as deep
    m_c.exec(QStringLiteral("insert into tb_in_out_main_bare select * from tb_in_out_main"));
    m_c.exec(QStringLiteral("insert into tb_in_out_detail_bare select * from tb_in_out_detail"));
    settle(m_c);
}

Posting::~Posting()
{
    // Errors from the drop are caught, so the destructor never lets a db::Error escape.
    try {
        m_c.exec(QStringLiteral("drop table if exists tb_in_out_main_bare, tb_in_out_detail_bare"));
    } catch (const db::Error &) {
    }
}

double Posting::throughTriggers(const PostedLines &p, bool commit) { return run(p, Triggers, commit); }
double Posting::setBased(const PostedLines &p, bool commit) { return run(p, SetBased, commit); }
double Posting::floor(const PostedLines &p, bool commit) { return run(p, Floor, commit); }

double Posting::run(const PostedLines &p, int way, bool commit)
{
    const QString suffix = way == Floor ? QStringLiteral("_bare") : QString();
    // Receipts (below 10) and counts (20) fill in_store_id; other signs fill out_store_id. For
    // example, sign 11 with store 3 gives in_store_id null and out_store_id 3.
    const bool in = p.sign < 10 || p.sign == 20;
    QStringList heads, guids;
    for (int d = 0; d < p.documents; ++d) {
        guids << guid();
        heads << QStringLiteral("(now(),%1,%2,%3,'%4','%5')")
                     .arg(p.sign)
                     .arg(in ? QString::number(p.store) : QStringLiteral("null"))
                     .arg(in ? QStringLiteral("null") : QString::number(p.store))
                     .arg(guids.last().left(16), guids.last());
    }
    const QString header =
        QStringLiteral(
            "insert into tb_in_out_main%1 (create_date, sign, in_store_id, out_store_id, bill_no, guid) values ")
            .arg(suffix)
        + heads.join(QLatin1Char(','));
    const QString columns = QStringLiteral(
        "goods_id, quantity, price, amount, page_quantity, page_amount, real_quantity, real_amount, ");
    // lines straight: every document's lines in one statement
    QStringList rows;
    // Goods run on across documents: line g of document d gets firstGoods + d*lines + g. With 5
    // lines and firstGoods 1, document 2's first line gets goods 11.
    for (int d = 0; d < p.documents; ++d)
        for (int g = 0; g < p.lines; ++g)
            rows << QStringLiteral("('%1',%2)").arg(guids[d], values(p, p.firstGoods + d * p.lines + g));
    const QString reason = in ? QStringLiteral("in_reason") : QStringLiteral("out_reason");
    const QString straight =
        QStringLiteral("insert into tb_in_out_detail%1 (guid, %2%3) values ").arg(suffix, columns, reason)
        + rows.join(QLatin1Char(','));
    // staged in one statement and saved in one call: one document by the guid of the call, many
    // (the bulk path) by the guid of each staged line
    const bool many = p.documents > 1;
    QStringList staged;
    for (int d = 0; d < p.documents; ++d)
        for (int g = 0; g < p.lines; ++g)
            staged << (many ? QStringLiteral("('I','%1',%2)").arg(guids[d], values(p, p.firstGoods + d * p.lines + g))
                            : QStringLiteral("('I',%1)").arg(values(p, p.firstGoods + d * p.lines + g)));
    const QString stage = QStringLiteral("insert into tmp_bill_lines (op, %1%2%3) values ")
                              .arg(many ? QStringLiteral("guid, ") : QString(), columns, reason)
                          + staged.join(QLatin1Char(','));
    const double ms = elapsedMs([&] {
        m_c.startTransaction();
        m_c.exec(header);
        if (way != SetBased) {
            m_c.exec(straight);
        } else {
            // Starts the staging before the lines go into tmp_bill_lines.
            m_c.exec(QStringLiteral("call sp_bill_lines_begin()"));
            m_c.exec(stage);
            m_c.query(QStringLiteral("call sp_save_bill_lines(?)"), {many ? QVariant() : QVariant(guids[0])});
        }
        if (commit)
            m_c.commit();
    });
    // The rollback comes after the timed part, so an uncommitted run's figure excludes the cost of
    // undoing its writes.
    if (!commit)
        m_c.rollback();
    return ms;
}

}  // namespace bench

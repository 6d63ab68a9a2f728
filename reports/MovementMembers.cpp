/*
 * Defines the eight summary and eight detail members as constant table rows, and builds their SQL
 * from a member and a Filter. Both builders first collect one filter text with its parameters
 * (period, optional category, optional key) and append it after each sign condition.
 * summaryStatement left-joins two per-type sub-queries onto the distinct keys of the pair, while
 * detailStatement unions the lines of the two types. The small mapping functions turn a Key or
 * Category into the field, table and picker-class names used here and by the windows.
 */
#include "MovementMembers.h"

namespace movement {

// Fields in order are class name, object name, caption, x, key, key label, category, the two sum
// pairs, firstBand, net name and netBy; GYSHZ nets in (sign 0) less out (sign 10) in the query.
const SummaryMember GYSHZ{"TfrmReportGYSHZ",
                          "frmReportGYSHZ",
                          "供应商采购汇总表",
                          0,
                          Key::Partner,
                          "供应商",
                          Category::Partner,
                          {{"in", 0, "入库"}, {"out", 10, "出库"}},
                          0,
                          "hj",
                          Net::Query};
// firstBand 1 makes out (sign 11) the first band, so the net is out less in.
const SummaryMember KHHZ{"TfrmReportKHHZ",
                         "frmReportKHHZ",
                         "客户销售汇总表",
                         1,
                         Key::Partner,
                         "客户",
                         Category::Partner,
                         {{"in", 1, "退货"}, {"out", 11, "销售"}},
                         1,
                         "hj",
                         Net::Query};
const SummaryMember DepartHZ{"TfrmReportDepartHZ",
                             "frmReportDepartHZ",
                             "部门生产汇总表",
                             2,
                             Key::Depart,
                             "部门",
                             Category::None,
                             {{"in", 2, "入库"}, {"out", 12, "出库"}},
                             0,
                             "hj",
                             Net::Query};
const SummaryMember DepartLYHZ{"TfrmReportDepartLYHZ",
                               "frmReportDepartLYHZ",
                               "部门领料汇总表",
                               3,
                               Key::Depart,
                               "部门",
                               Category::None,
                               {{"in", 3, "退料"}, {"out", 13, "领料"}},
                               1,
                               "hj",
                               Net::Query};
const SummaryMember CGHPHZ{"TfrmReportCGHPHZ",
                           "frmReportCGHPHZ",
                           "货品采购汇总表",
                           0,
                           Key::Goods,
                           "货品",
                           Category::Goods,
                           {{"in", 0, "入库"}, {"out", 10, "出库"}},
                           0,
                           "hj",
                           Net::Client};
// The sums list sale (sign 11) before return (sign 1), so firstBand 0 already nets sale less
// return; the sub-queries take the aliases b and c in this order.
const SummaryMember XSHPHZ{"TfrmReportXSHPHZ",
                           "frmReportXSHPHZ",
                           "货品销售汇总表",
                           1,
                           Key::Goods,
                           "货品",
                           Category::Goods,
                           {{"sale", 11, "销售"}, {"th", 1, "退货"}},
                           0,
                           "HJ",
                           Net::ClientRounded};
const SummaryMember SCHPHZ{"TfrmReportSCHPHZ",
                           "frmReportSCHPHZ",
                           "产品入库汇总表",
                           2,
                           Key::Goods,
                           "货品",
                           Category::Goods,
                           {{"in", 2, "入库"}, {"out", 12, "出库"}},
                           0,
                           "HJ",
                           Net::ClientRounded};
const SummaryMember LYHPHZ{"TfrmReportLYHPHZ",
                           "frmReportLYHPHZ",
                           "货品领用汇总表",
                           3,
                           Key::Goods,
                           "货品",
                           Category::Goods,
                           {{"in", 3, "退料"}, {"out", 13, "领料"}},
                           1,
                           "HJ",
                           Net::ClientRounded};

// Detail fields in order are class name, object name, caption, x, rows key, key caption, picker,
// picker label, category and redSign; GYSMX draws its sign-10 lines red.
const DetailMember GYSMX{"TfrmReportGYSMX", "frmReportGYSMX", "供应商采购明细表", 0, Key::Partner, "供应商",
                         Key::Partner,      "供应商",         Category::Partner,  10};
// Rows carry the supplier columns, while the picker and the category box are for goods.
const DetailMember CGHPMX{"TfrmReportCGHPMX", "frmReportCGHPMX",
                          "货品采购明细表",   0,
                          Key::Partner,       "供应商",
                          Key::Goods,         "货品",
                          Category::Goods,    10};
const DetailMember KHMX{"TfrmReportKHMX", "frmReportKHMX", "客户销售明细表",  1, Key::Partner, "客户",
                        Key::Partner,     "客户",          Category::Partner, 1};
const DetailMember XSHPMX{"TfrmReportXSHPMX", "frmReportXSHPMX",
                          "货品销售明细表",   1,
                          Key::Partner,       "客户",
                          Key::Goods,         "货品",
                          Category::Goods,    1};
const DetailMember DepartMX{"TfrmReportDepartMX", "frmReportDepartMX",
                            "部门生产明细表",     2,
                            Key::Depart,          "部门",
                            Key::Depart,          "部门",
                            Category::None,       12};
const DetailMember SCHPMX{"TfrmReportSCHPMX", "frmReportSCHPMX",
                          "产品入库明细表",   2,
                          Key::Depart,        "部门",
                          Key::Goods,         "货品",
                          Category::Goods,    12};
const DetailMember DepartLYMX{"TfrmReportDepartLYMX",
                              "frmReportDepartLYMX",
                              "部门领料明细表",
                              3,
                              Key::Depart,
                              "部门",
                              Key::Depart,
                              "部门",
                              Category::None,
                              3};
const DetailMember LYHPMX{"TfrmReportLYHPMX", "frmReportLYHPMX",
                          "货品领用明细表",   3,
                          Key::Depart,        "部门",
                          Key::Goods,         "货品",
                          Category::Goods,    3};

// The two arrays are ordered differently: summaries list the partner and department members before
// the goods ones, while details pair each keyed member with its goods counterpart.
const SummaryMember *const summaries[8] = {&GYSHZ, &KHHZ, &DepartHZ, &DepartLYHZ, &CGHPHZ, &XSHPHZ, &SCHPHZ, &LYHPHZ};
const DetailMember *const details[8] = {&GYSMX, &CGHPMX, &KHMX, &XSHPMX, &DepartMX, &SCHPMX, &DepartLYMX, &LYHPMX};

// Any key other than Partner or Depart, that is Goods, falls to the goods field.
QString keyNameField(Key k)
{
    return k == Key::Partner  ? QStringLiteral("customer_name")
           : k == Key::Depart ? QStringLiteral("depart_name")
                              : QStringLiteral("goods_name");
}

QString keyIdField(Key k)
{
    return k == Key::Partner  ? QStringLiteral("customer_id")
           : k == Key::Depart ? QStringLiteral("depart_id")
                              : QStringLiteral("goods_id");
}

QString pickerClass(Key k)
{
    return k == Key::Partner  ? QStringLiteral("TfrmListCustomer")
           : k == Key::Depart ? QStringLiteral("TfrmListDepart")
                              : QStringLiteral("TfrmListGoods");
}

// Category::None also falls to the goods table; both windows call this only for members with a
// category.
QString categoryTable(Category c)
{
    return c == Category::Partner ? QStringLiteral("tb_customer_class") : QStringLiteral("tb_goods_class");
}

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The lines of the partners or goods of a category and every category below it.
QString categoryCondition(Category c, const QString &column)
{
    if (c == Category::Partner)
        return column
               + QStringLiteral(
                   " in (select id from tb_customer where class_id in "
                   "(select id from tb_customer_class where class_no like ?))");
    return column
           + QStringLiteral(
               " in (select id from tb_goods where class_id in "
               "(select id from tb_goods_class where class_no like ?))");
}

// One filter text with its parameters, to be placed at each spot of a statement.
struct Where {
    QString text;
    QVariantList params;
};

void append(Statement &s, const Where &w)
{
    s.sql += w.text;
    s.params += w.params;
}

QString categoryColumn(Category c) { return keyIdField(c == Category::Partner ? Key::Partner : Key::Goods); }

// A class number such as 01 becomes 01%, so like matches 01 and also 0102.
QString classPattern(const QString &classNo) { return classNo + QLatin1Char('%'); }

}  // namespace

Statement summaryStatement(const SummaryMember &m, const Filter &f)
{
    const bool goods = m.key == Key::Goods;
    // goods members name the view through the alias a, also inside the sub-queries
    const QString col = goods ? QStringLiteral("a.") : QString();
    Where w;
    // The upper bound is the day after last, with a strict less-than, so every time on the last
    // day counts: a one-day period with first = last = D gives create_date >= D and < D+1.
    w.text = QStringLiteral(" and %1create_date>=? and %1create_date<?").arg(col);
    w.params << dayText(f.first) << dayText(f.last.addDays(1));
    // Here the category test comes before the key test, and the parameters are pushed in the same
    // order as their placeholders.
    if (f.byClass && m.category != Category::None) {
        w.text += QStringLiteral(" and ") + categoryCondition(m.category, col + categoryColumn(m.category));
        w.params << classPattern(f.classNo);
    }
    if (f.byKey) {
        w.text += QStringLiteral(" and %1%2=?").arg(col, keyIdField(m.key));
        w.params << f.keyId;
    }

    // p0 and p1 fix the sub-query order (aliases b and c); b0 and b1 fix which one the net
    // subtracts from, and are used only in the SQL net of partner and department members.
    const SumPair &p0 = m.sums[0], &p1 = m.sums[1];
    const SumPair &b0 = m.sums[m.firstBand], &b1 = m.sums[1 - m.firstBand];
    // Goods sub-queries group and join by goods_id; the others use the key's name column, for
    // example customer_name for GYSHZ.
    const QString k = goods ? QStringLiteral("goods_id") : keyNameField(m.key);
    // Each sub-query sums one sign's quantity and amount per key under the filter w and is
    // left-joined on the key, so a key with lines of only one type gets nulls in the other pair.
    auto sub = [&](const SumPair &p, const QString &alias) {
        Statement s;
        s.sql = QStringLiteral(
                    " left join (select %1%2, sum(%1quantity) as %3_quantity, sum(%1amount) as %3_amount "
                    "from v_in_out_detail%4 where %1sign=%5")
                    .arg(col, k, QLatin1String(p.prefix), goods ? QStringLiteral(" a") : QString())
                    .arg(p.sign);
        append(s, w);
        s.sql += QStringLiteral(" group by %1%2) %3 on %3.%2=a.%2").arg(col, k, alias);
        return s;
    };

    Statement s;
    if (goods) {
        // Goods rows take their descriptive columns from tb_goods, joined as d below, and leave
        // the net to the window.
        s.sql = QStringLiteral(
                    "select distinct a.goods_id, d.goods_no, d.goods_name, d.model, d.specs, d.unit, "
                    "b.%1_quantity, b.%1_amount, c.%2_quantity, c.%2_amount from v_in_out_detail a")
                    .arg(QLatin1String(p0.prefix), QLatin1String(p1.prefix));
    } else {
        // ifnull reads a missing sum as 0; for example, KHHZ nets out_quantity less in_quantity as
        // hj_quantity.
        s.sql = QStringLiteral(
                    "select distinct a.%1, b.%2_quantity, b.%2_amount, c.%3_quantity, c.%3_amount, "
                    "ifnull(%4_quantity, 0) - ifnull(%5_quantity, 0) as hj_quantity, "
                    "ifnull(%4_amount, 0) - ifnull(%5_amount, 0) as hj_amount from v_in_out_detail a")
                    .arg(k, QLatin1String(p0.prefix), QLatin1String(p1.prefix), QLatin1String(b0.prefix),
                         QLatin1String(b1.prefix));
    }
    // s0 is appended before s1, so the params of b precede those of c, matching their
    // placeholders. With only dates set, the statement binds w's two dates three times, six values
    // in all.
    const Statement s0 = sub(p0, QStringLiteral("b")), s1 = sub(p1, QStringLiteral("c"));
    append(s, {s0.sql, s0.params});
    append(s, {s1.sql, s1.params});
    if (goods)
        s.sql += QStringLiteral(" left join tb_goods d on d.id=a.goods_id");
    // The outer rows are the view lines of either sign of the pair, filtered again by w; distinct
    // collapses them to one row per key.
    s.sql += QStringLiteral(" where (a.sign=%1 or a.sign=%2)").arg(m.x).arg(m.x + 10);
    append(s, w);
    return s;
}

Statement detailStatement(const DetailMember &m, const Filter &f)
{
    // Every filter column is qualified with the full view name, which keeps it tied to the view
    // while tb_goods is joined in the same select.
    const QString v = QStringLiteral("v_in_out_detail.");
    Where w;
    w.text = QStringLiteral(" and %1create_date>=? and %1create_date<?").arg(v);
    w.params << dayText(f.first) << dayText(f.last.addDays(1));
    // Here the key test precedes the category test, and text and parameter order agree. The key
    // column is the picker's, so goods pickers filter on goods_id.
    if (f.byKey) {
        w.text += QStringLiteral(" and %1%2=?").arg(v, keyIdField(m.picker));
        w.params << f.keyId;
    }
    if (f.byClass && m.category != Category::None) {
        w.text += QStringLiteral(" and ") + categoryCondition(m.category, v + categoryColumn(m.category));
        w.params << classPattern(f.classNo);
    }
    // Both halves select the same columns. The reason column is in_reason for the stock-in sign
    // and out_reason for the stock-out sign, so the union's reason column holds either one.
    auto select = [&](int sign, const char *reason) {
        Statement s;
        s.sql = QStringLiteral(
                    "select %1, v_in_out_detail.id, %2, bill_no, v_in_out_detail.create_date, %3 as reason, "
                    "tb_goods.goods_no, tb_goods.goods_name, tb_goods.model, tb_goods.specs, tb_goods.unit, "
                    "quantity, v_in_out_detail.price, amount, v_in_out_detail.memo, sign "
                    "from v_in_out_detail left join tb_goods on tb_goods.id=v_in_out_detail.goods_id "
                    "where sign=%4")
                    .arg(keyIdField(m.rows), keyNameField(m.rows), QLatin1String(reason))
                    .arg(sign);
        append(s, w);
        return s;
    };
    // For GYSMX (x 0) the first half takes sign 0 and the second takes sign 10. The second half's
    // params follow the first's, as its text does, and order by id sorts the whole union.
    Statement s = select(m.x, "in_reason");
    const Statement second = select(m.x + 10, "out_reason");
    s.sql += QStringLiteral(" union ") + second.sql + QStringLiteral(" order by id");
    s.params += second.params;
    return s;
}

}  // namespace movement

/*
 * Builds one movement-summary window from a SummaryMember: a key band (goods columns or one name
 * column), then three banded quantity and amount pairs, which are the member's first band, its
 * second band and the net. A run fills a Filter and opens the SQL from summaryStatement. Partner
 * and department members get the net from the query; goods members get it from FDQuery1CalcFields,
 * which is hooked to FDQuery1 as calculated fields.
 */
#include "MovementSummaries.h"

#include "core/udm.h"

#include "platform/ui/DBTreeView.h"
#include "platform/ui/Grid.h"

#include <QDateEdit>

using namespace movement;

TfrmMovementSummary::TfrmMovementSummary(const SummaryMember &m, QWidget *parent) : TfrmBaseReport(parent), member(m)
{
    setObjectName(QString::fromLatin1(m.objectName));
    setWindowTitle(QString::fromUtf8(m.caption));

    addDatePair(0);
    if (m.category != Category::None)
        addCategoryTree(FDQuery2, categoryTable(m.category));
    addStoreItem(1, QString::fromUtf8(m.keyLabel), pickerClass(m.key), keyNameField(m.key));
    addSearchButton(1);

    // the key band, then the two sum bands in the member's order and the net
    cxGrid1->setBandHeadersVisible(true);
    if (m.key == Key::Goods) {
        cxGrid1->addBand(QStringLiteral("货品"));
        addGoodsColumns(0);
    } else {
        cxGrid1->addBand(QString());
        addReportColumn(QString::fromUtf8(m.keyLabel), keyNameField(m.key), 180, 0);
    }
    // firstBand picks the display order. For example, KHHZ (firstBand 1) shows out (sign 11)
    // before in (sign 1), and the net is the first band less the second.
    const SumPair &first = m.sums[m.firstBand], &second = m.sums[1 - m.firstBand];
    // Band 0 holds the key columns, so the sum bands are numbered 1 to 3.
    int band = 1;
    auto addPair = [&](const QString &caption, const QString &prefix) {
        cxGrid1->addBand(caption);
        addReportColumn(QStringLiteral("数量"), prefix + QStringLiteral("_quantity"), 100, band, true);
        addReportColumn(QStringLiteral("金额"), prefix + QStringLiteral("_amount"), 110, band, true);
        ++band;
    };
    addPair(QString::fromUtf8(first.band), QLatin1String(first.prefix));
    addPair(QString::fromUtf8(second.band), QLatin1String(second.prefix));
    addPair(QStringLiteral("合计"), QLatin1String(m.net));

    // With Net::Query the statement already returns the net pair; otherwise the two net fields are
    // declared here and filled for each row in FDQuery1CalcFields.
    if (m.netBy != Net::Query) {
        FDQuery1.addCalculatedField(QLatin1String(m.net) + QStringLiteral("_quantity"), QMetaType::Double);
        FDQuery1.addCalculatedField(QLatin1String(m.net) + QStringLiteral("_amount"), QMetaType::Double);
        FDQuery1.OnCalcFields = [this](db::Dataset &) { FDQuery1CalcFields(); };
    }
}

// The tree may hold the focus: its leaving must not reach this window once it is going.

void TfrmMovementSummary::FormCreate()
{
    TfrmBaseReport::FormCreate();
    // Only a member with a category box has a tree dataset to open.
    if (member.category != Category::None)
        FDQuery2.open();
}

// The net of the goods members: the first band less the second, an empty sum read as 0.
void TfrmMovementSummary::FDQuery1CalcFields()
{
    const SumPair &first = member.sums[member.firstBand], &second = member.sums[1 - member.firstBand];
    auto sum = [this](const char *prefix, const char *what) {
        return FDQuery1.field(QLatin1String(prefix) + QLatin1Char('_') + QLatin1String(what)).asFloat();
    };
    double quantity = sum(first.prefix, "quantity") - sum(second.prefix, "quantity");
    double amount = sum(first.prefix, "amount") - sum(second.prefix, "amount");
    // Only ClientRounded members pass the nets through frmDM->formatFloat; CGHPHZ (Net::Client)
    // keeps the raw difference.
    if (member.netBy == Net::ClientRounded) {
        quantity = frmDM->formatFloat(quantity, 1);
        amount = frmDM->formatFloat(amount, 3);
    }
    FDQuery1.field(QLatin1String(member.net) + QStringLiteral("_quantity")).setValue(quantity);
    FDQuery1.field(QLatin1String(member.net) + QStringLiteral("_amount")).setValue(amount);
}

void TfrmMovementSummary::cxButton1Click()
{
    if (!checkDates())
        return;
    Filter f;
    f.first = cxDateEdit1->date();
    f.last = cxDateEdit2->date();
    // The category and key flags follow the box text, so ids left from an earlier pick count only
    // while their box is filled.
    f.byClass = edClass && !edClass->text().isEmpty();
    f.classNo = classNo;
    f.byKey = !edStore->text().isEmpty();
    f.keyId = storeID;
    const Statement s = summaryStatement(member, f);
    openQuery(s.sql, s.params, member.key != Key::Goods);  // the goods members keep their column widths
}

/*
 * Builds one movement-detail window from a DetailMember: its title, date pair, an optional
 * category tree, a key picker and a single-band grid of line columns. A run gathers the strip's
 * dates, key and category into a Filter, has detailStatement build the SQL and opens it. Each
 * drawn cell then compares its row's sign with the member's redSign.
 */
#include "MovementDetails.h"

#include "core/udm.h"

#include "platform/ui/DBTreeView.h"
#include "platform/ui/Grid.h"

#include <QDateEdit>

using namespace movement;

TfrmMovementDetail::TfrmMovementDetail(const DetailMember &m, QWidget *parent) : TfrmBaseReport(parent), member(m)
{
    setObjectName(QString::fromLatin1(m.objectName));
    setWindowTitle(QString::fromUtf8(m.caption));

    addDatePair(0);
    // Only members with a category get a tree; DepartMX and DepartLYMX (Category::None) have none.
    if (m.category != Category::None)
        addCategoryTree(FDQuery2, categoryTable(m.category));
    addStoreItem(1, QString::fromUtf8(m.pickerLabel), pickerClass(m.picker), keyNameField(m.picker));
    addSearchButton(1);

    // one band "单据", its header not shown
    cxGrid1->addBand(QStringLiteral("单据"));
    auto key = [&] { addReportColumn(QString::fromUtf8(m.keyCaption), keyNameField(m.rows), 150); };
    auto bill = [&] {
        addReportColumn(QStringLiteral("单号"), QStringLiteral("bill_no"), 170);
        addReportColumn(QStringLiteral("开单日期"), QStringLiteral("create_date"), 160);
        addReportColumn(QStringLiteral("业务类型"), QStringLiteral("reason"), 90);
    };
    auto goods = [&] {
        addReportColumn(QStringLiteral("货号"), QStringLiteral("goods_no"), 100);
        addReportColumn(QStringLiteral("品名"), QStringLiteral("goods_name"), 150);
        addReportColumn(QStringLiteral("型号"), QStringLiteral("model"), 90);
        addReportColumn(QStringLiteral("规格"), QStringLiteral("specs"), 90);
    };
    // Members with a goods picker (CGHPMX, XSHPMX, SCHPMX, LYHPMX) lead with the goods columns;
    // the others lead with the partner or department name.
    if (m.picker == Key::Goods) {
        goods();
        key();
        bill();
    } else {
        key();
        bill();
        goods();
    }
    addReportColumn(QStringLiteral("单位"), QStringLiteral("unit"), 60);
    addReportColumn(QStringLiteral("数量"), QStringLiteral("quantity"), 90, 0, true);
    addReportColumn(QStringLiteral("单价"), QStringLiteral("price"), 90, 0, true);
    addReportColumn(QStringLiteral("金额"), QStringLiteral("amount"), 100, 0, true);
    addReportColumn(QStringLiteral("备注"), QStringLiteral("memo"), 150);
    // The sign column is kept but hidden; the draw handler reads a row's sign to pick the red
    // rows.
    cxGrid1->setColumnVisible(addReportColumn(QStringLiteral("sign"), QStringLiteral("sign"), 40), false);
}

// The tree may hold the focus: its leaving must not reach this window once it is going.

void TfrmMovementDetail::FormCreate()
{
    TfrmBaseReport::FormCreate();
    // The tree's dataset is opened only when the constructor added a tree for it.
    if (member.category != Category::None)
        FDQuery2.open();
}

void TfrmMovementDetail::cxButton1Click()
{
    if (!checkDates())
        return;
    Filter f;
    f.first = cxDateEdit1->date();
    f.last = cxDateEdit2->date();
    // byKey follows the box text, so a keyId left from an earlier pick is ignored once the box is
    // cleared.
    f.byKey = !edStore->text().isEmpty();
    f.keyId = storeID;
    f.byClass = edClass && !edClass->text().isEmpty();
    f.classNo = classNo;
    const Statement s = detailStatement(member, f);
    openQuery(s.sql, s.params);
}

// The rows of the member's red type, every cell.
void TfrmMovementDetail::cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a)
{
    const QVariant sign = a.value(QStringLiteral("sign"));
    // The null test keeps a row without a sign from reading as 0; for GYSMX (redSign 10) the
    // stock-out lines with sign 10 turn red.
    if (!sign.isNull() && sign.toInt() == member.redSign)
        a.textColor = QColor(255, 0, 0);
}

/*
 * Searches the in/out document table over a period, narrowed by store, department, creator and
 * document types, and opens the document of a found row in its own window. The constructor builds
 * two strip rows, a hidden check list of document types and a department dataset. FormShow refills
 * the department box each time the window shows. cxButton1Click appends one bound condition per
 * filled box and hands the statement to openQuery. btnViewDetailClick, also reached by a double
 * click on a row, finds the window through the row's sign and the window catalog.
 */
#include "uReportFindBill.h"

#include "core/DocumentTypes.h"
#include "core/WindowCatalog.h"
#include "core/uBaseEdit.h"
#include "core/udm.h"

#include "platform/ui/Grid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <memory>

TfrmReportFindBill::TfrmReportFindBill(QWidget *parent) : TfrmBaseReport(parent)
{
    setObjectName(QStringLiteral("frmReportFindBill"));
    setWindowTitle(QStringLiteral("单据查询"));
    refreshBeforeRun = false;

    // The statement ends in where 1=1, so every condition the search appends can begin with and.
    FDQuery1.setSql(QStringLiteral(
        "select a.id, a.guid, a.create_date, a.bill_no, a.sign, b.emp_name as crater_name, c.depart_name, "
        "d.customer_name, e.store_name as in_store, f.store_name as out_store from tb_in_out_main a "
        "left join tb_employee b on b.id=a.crater_id left join tb_depart c on c.id=a.depart_id "
        "left join tb_customer d on d.id=a.customer_id left join tb_store e on e.id=a.in_store_id "
        "left join tb_store f on f.id=a.out_store_id where 1=1"));

    addDatePair(0);
    edBillType = new ui::ButtonEdit(this);
    edBillType->setObjectName(QStringLiteral("edBillType"));
    edBillType->setMinimumWidth(200);
    addStripItem(0, QStringLiteral("单据类型"), edBillType);
    connect(edBillType, &ui::ButtonEdit::buttonClicked, this, &TfrmReportFindBill::edBillTypePropertiesButtonClick);

    addStoreItem(1, QStringLiteral("仓库"), QStringLiteral("TfrmListStore"), QStringLiteral("store_name"));
    cboDepart = new QComboBox(this);
    cboDepart->setObjectName(QStringLiteral("cboDepart"));
    cboDepart->setEditable(true);
    cboDepart->setInsertPolicy(QComboBox::NoInsert);
    cboDepart->setMinimumWidth(140);
    addStripItem(1, QStringLiteral("部门"), cboDepart);
    // The goods picker becomes an employee picker before addGoodsItem, so the "开单" box fills
    // edGoodsName with emp_name. goodsId is not used by the search.
    goodsPicker = Picker{QStringLiteral("TfrmListUser"), QStringLiteral("emp_name"), QSize(1200, 800)};
    addGoodsItem(1, QStringLiteral("开单"));
    addSearchButton(1);

    cxCheckListBox1 = new QListWidget(this);
    cxCheckListBox1->setObjectName(QStringLiteral("cxCheckListBox1"));
    // One unchecked item per document type, its sign kept under Qt::UserRole. getSignFilter reads
    // the signs and cxCheckListBox1Exit reads the titles.
    for (const doctypes::DocumentType &t : doctypes::all()) {
        auto *item = new QListWidgetItem(QString::fromUtf8(t.title), cxCheckListBox1);
        item->setData(Qt::UserRole, t.sign);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    cxCheckListBox1->hide();
    // The window watches the list's focus, so leaving the list closes it like a drop-down.
    cxCheckListBox1->installEventFilter(this);

    fdDepart.setObjectName(QStringLiteral("fdDepart"));
    if (frmDM)
        fdDepart.setConnection(&frmDM->FDConnection1);
    fdDepart.setSql(QStringLiteral("select * from tb_depart"));
    fdDepart.readOnly = true;

    addReportColumn(QStringLiteral("日期"), QStringLiteral("create_date"), 160);
    addReportColumn(QStringLiteral("单号"), QStringLiteral("bill_no"), 170);
    addReportColumn(QStringLiteral("单据类型"), QStringLiteral("sign"), 90, 0, false,
                    [](const QVariant &v) { return v.isNull() ? QString() : signText(v.toInt()); });
    addReportColumn(QStringLiteral("开单"), QStringLiteral("crater_name"), 90);
    addReportColumn(QStringLiteral("部门"), QStringLiteral("depart_name"), 100);
    addReportColumn(QStringLiteral("对方单位"), QStringLiteral("customer_name"), 180);
    addReportColumn(QStringLiteral("进货仓"), QStringLiteral("in_store"), 100);
    addReportColumn(QStringLiteral("出货仓"), QStringLiteral("out_store"), 100);

    // "查看详情" after the auto width button and its separator, before "关闭"
    btnViewDetail = new QToolButton(dxBarManager1Bar1);
    btnViewDetail->setObjectName(QStringLiteral("btnViewDetail"));
    btnViewDetail->setText(QStringLiteral("查看详情"));
    btnViewDetail->setToolTip(QStringLiteral("查看详情"));
    btnViewDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    btnViewDetail->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnViewDetail->setAutoRaise(true);
    // The button goes before the widget of btnclose; if that widget is not in the bar, the button
    // is never inserted.
    for (QAction *a : dxBarManager1Bar1->actions())
        if (dxBarManager1Bar1->widgetForAction(a) == btnclose) {
            dxBarManager1Bar1->insertWidget(a, btnViewDetail);
            break;
        }
    connect(btnViewDetail, &QToolButton::clicked, this, [this] { runStep(this, [this] { btnViewDetailClick(); }); });
}

QString TfrmReportFindBill::signText(int sign)
{
    const doctypes::DocumentType *t = doctypes::bySign(sign);
    return t ? QString::fromUtf8(t->foundText) : QString();
}

// ---- the department box and the type check list

void TfrmReportFindBill::FormShow()
{
    TfrmBaseReport::FormShow();
    // The box is refilled from a fresh read on each show and left with no current item and an
    // empty text, so no department filters the next search.
    cboDepart->clear();
    fdDepart.close();
    fdDepart.open();
    const int name = fdDepart.field(QStringLiteral("depart_name")).index();
    for (int r = 0; r < fdDepart.recordCount(); ++r)
        cboDepart->addItem(fdDepart.valueAt(r, name).toString());
    cboDepart->setCurrentIndex(-1);
    cboDepart->setEditText(QString());
}

void TfrmReportFindBill::edBillTypePropertiesButtonClick()
{
    const QPoint at = edBillType->mapTo(this, QPoint(0, edBillType->height()));
    // Drops the list just below the box, as wide as the box and tall enough for all its rows,
    // above the other widgets. It takes focus so that leaving it closes it.
    cxCheckListBox1->setGeometry(at.x(), at.y(), edBillType->width(),
                                 cxCheckListBox1->sizeHintForRow(0) * cxCheckListBox1->count() + 6);
    cxCheckListBox1->show();
    cxCheckListBox1->raise();
    cxCheckListBox1->setFocus(Qt::PopupFocusReason);
}

void TfrmReportFindBill::cxCheckListBox1Exit()
{
    cxCheckListBox1->hide();
    // The box shows each checked title followed by ';', e.g. two checked types give "A;B;". This
    // text is for display only: the signs come from the check states, and with nothing checked the
    // text is empty, which means no type filter.
    QString text;
    for (int i = 0; i < cxCheckListBox1->count(); ++i)
        if (cxCheckListBox1->item(i)->checkState() == Qt::Checked)
            text += cxCheckListBox1->item(i)->text() + QLatin1Char(';');
    edBillType->setText(text);
}

bool TfrmReportFindBill::eventFilter(QObject *o, QEvent *e)
{
    // Checking isVisible keeps an already hidden list from closing again. Every event still goes
    // on to the base.
    if (o == cxCheckListBox1 && e->type() == QEvent::FocusOut && cxCheckListBox1->isVisible())
        cxCheckListBox1Exit();
    return TfrmBaseReport::eventFilter(o, e);
}

QString TfrmReportFindBill::getSignFilter() const
{
    QString signs;
    for (int i = 0; i < cxCheckListBox1->count(); ++i)
        if (cxCheckListBox1->item(i)->checkState() == Qt::Checked)
            signs += QString::number(cxCheckListBox1->item(i)->data(Qt::UserRole).toInt()) + QLatin1Char(',');
    // Each checked sign ends in a comma and 1000 closes the list: signs 1 and 3 give " and a.sign
    // in (1,3,1000)".
    return QStringLiteral(" and a.sign in (") + signs + QStringLiteral("1000)");
}

// ---- the search

void TfrmReportFindBill::cxButton1Click()
{
    if (!checkDates())
        return;
    // The start day is inclusive and the day after the end date exclusive, so the whole end day
    // counts.
    QString sql = mainSql + QStringLiteral(" and a.create_date>=? and a.create_date<?");
    QVariantList params{firstDayText(), dayAfterText()};
    // The store name is compared with both the in and the out store, so documents moving goods
    // either way are found.
    if (!edStore->text().isEmpty()) {  // by name: a typed name works like a picked one
        sql += QStringLiteral(" and (e.store_name=? or f.store_name=?)");
        params << edStore->text() << edStore->text();
    }
    if (!cboDepart->currentText().isEmpty()) {
        sql += QStringLiteral(" and c.depart_name=?");
        params << cboDepart->currentText();
    }
    if (!edGoodsName->text().isEmpty()) {
        sql += QStringLiteral(" and b.emp_name=?");
        params << edGoodsName->text();
    }
    // The type filter is added only while the box shows text.
    if (!edBillType->text().isEmpty())
        sql += getSignFilter();
    sql += QStringLiteral(" order by a.id");
    openQuery(sql, params);
}

// ---- the found document

void TfrmReportFindBill::btnViewDetailClick()
{
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return;
    // An unknown sign, a window class the catalog cannot make, or a failed make ends the call
    // without a window.
    const doctypes::DocumentType *type = doctypes::bySign(FDQuery1.field(QStringLiteral("sign")).asInteger());
    if (!type)
        return;
    const windows::ListMaker make = windows::listMaker(type->windowClass());
    if (!make)
        return;
    std::unique_ptr<TfrmBaseList> w(make(this));
    if (!w)
        return;
    // The document window gets the row's guid and id as dynamic properties before exec and is
    // freed when exec returns.
    w->setProperty("billGUID", FDQuery1.field(QStringLiteral("guid")).asString());
    w->setProperty("billID", FDQuery1.field(QStringLiteral("id")).asInteger());
    w->setWindowState(Qt::WindowMaximized);
    w->exec();
}

void TfrmReportFindBill::cxGrid1DBBandedTableView1CellDblClick(int dsRow, int)
{
    // The current row is moved to the clicked one first, because btnViewDetailClick reads the
    // current row. A row outside the records leaves it where it is.
    if (dsRow >= 0 && dsRow < FDQuery1.recordCount() && FDQuery1.row() != dsRow)
        FDQuery1.moveTo(dsRow);
    runStep(this, [this] { btnViewDetailClick(); });
}

// The header pickers: department, person of the department, the two warehouses and the partner,
// each a catalogue window opened modally in select mode, owned by the document window.
#include "uBaseBill.h"

#include "core/CataloguePicker.h"
#include "core/uBaseEdit.h"
#include "core/udm.h"
#include "core/uFunction.h"

#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListStore.h"

#include <memory>

namespace {

QString chosen(TfrmBaseList &p, const char *field) { return p.FDQuery1.field(QString::fromLatin1(field)).asString(); }

}  // namespace

// Opens the picker (setup sets what it offers); on OK, unless the choice changes nothing, puts the
// header into edit (the edit check and its log word) and takes the chosen row.
template <class T>
static void pick(TfrmBaseBill *w, db::Dataset &header, const std::function<void(T &)> &setup,
                 const std::function<void(T &)> &take, const std::function<bool(T &)> &unchanged = nullptr)
{
    if (!header.active() || header.isEmpty())
        return;  // no document to change
    runStep(w, [&] {
        std::unique_ptr<T> p(TfrmBaseForm::create<T>(w));
        if (setup)
            setup(*p);
        if (!picker::choose(*p))
            return;
        if (unchanged && unchanged(*p))
            return;
        header.edit();
        take(*p);
    });
}

void TfrmBaseBill::cxDBButtonEdit1PropertiesButtonClick()
{
    pick<TfrmListDepart>(
        this, FDQuery1, nullptr,
        [this](TfrmListDepart &d) {
            FDQuery1.setValue(QStringLiteral("depart_id"), d.selectId);
            FDQuery1.setValue(QStringLiteral("部门"), chosen(d, "depart_name"));
            FDQuery1.setValue(QStringLiteral("emp_id"), 0);
            FDQuery1.setValue(QStringLiteral("经办人"), QString());
        },
        // the same department keeps the person
        [this](TfrmListDepart &d) { return d.selectId == headerId(QStringLiteral("depart_id")); });
}

void TfrmBaseBill::cxDBButtonEdit2PropertiesButtonClick()
{
    const int depart = headerId(QStringLiteral("depart_id"));
    if (depart == 0) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("请选择部门！"));
        return;
    }
    pick<TfrmListEmployee>(
        this, FDQuery1, [depart](TfrmListEmployee &e) { e.departId = depart; },
        [this](TfrmListEmployee &e) {
            FDQuery1.setValue(QStringLiteral("emp_id"), e.selectId);
            FDQuery1.setValue(QStringLiteral("经办人"), chosen(e, "emp_name"));
        });
}

void TfrmBaseBill::cxDBButtonEdit3PropertiesButtonClick()
{
    pick<TfrmListStore>(this, FDQuery1, nullptr, [this](TfrmListStore &s) {
        FDQuery1.setValue(QStringLiteral("in_store_id"), s.selectId);
        FDQuery1.setValue(QStringLiteral("进仓"), chosen(s, "store_name"));
    });
}

void TfrmBaseBill::cxDBButtonEdit4PropertiesButtonClick()
{
    pick<TfrmListStore>(this, FDQuery1, nullptr, [this](TfrmListStore &s) {
        FDQuery1.setValue(QStringLiteral("out_store_id"), s.selectId);
        FDQuery1.setValue(QStringLiteral("出仓"), chosen(s, "store_name"));
    });
}

// The partner and goods pickers are found in the window catalog by class name, both at 1200 by 800.
static const QSize kCatalogueSize(1200, 800);

void TfrmBaseBill::edCustomerPropertiesButtonClick()
{
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return;
    runStep(this, [this] {
        auto p = picker::make(this, QStringLiteral("TfrmListCustomer"));
        if (!p || !picker::choose(*p, kCatalogueSize))
            return;
        if (p->selectId == headerId(QStringLiteral("customer_id")))
            return;
        FDQuery1.edit();
        FDQuery1.setValue(QStringLiteral("customer_id"), p->selectId);
        FDQuery1.setValue(QStringLiteral("往来单位"), chosen(*p, "customer_name"));
    });
}

// Every goods ticked in the goods picker, first to last; a goods already on a line is skipped.
void TfrmBaseBill::cxTextEdit4PropertiesButtonClick()
{
    if (!FDQuery1.active() || FDQuery1.isEmpty())
        return;  // no document to add to
    runStep(this, [this] {
        stripNumber(edQuantity, QStringLiteral("数量"));  // refused before the picker opens
        auto p = picker::make(this, QStringLiteral("TfrmListGoods"));
        if (!p || !picker::choose(*p, kCatalogueSize))
            return;
        db::Dataset &rows = p->FDQuery1;
        const db::Field *tick = rows.findField(QStringLiteral("select"));
        const db::Field *no = rows.findField(QStringLiteral("goods_no"));
        if (!tick || !no)
            return;
        p->setUpdatesEnabled(false);
        for (int r = 0; r < rows.recordCount(); ++r) {
            if (!rows.valueAt(r, tick->index()).toBool())
                continue;
            const db::Result g =
                frmDM->FDConnection1.query(QStringLiteral(
                                               "select * from tb_goods where goods_no=? order by id limit 1"),
                                           {rows.valueAt(r, no->index())});
            if (g.isEmpty()) {
                showWarning(this, QStringLiteral("添加货品"), QStringLiteral("请输入正确的货号!"));
                break;
            }
            addPickedGoods(goodsOf(g, 0));
        }
        p->setUpdatesEnabled(true);
    });
}

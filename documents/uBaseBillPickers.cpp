// The header pickers: department, person of the department, the two warehouses and the partner,
// each a catalogue window opened modally in select mode, owned by the document window.
#include "uBaseBill.h"

#include "core/uBaseEdit.h"
#include "core/uFunction.h"

#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListStore.h"

#include <memory>

namespace {

template <class T>
std::unique_ptr<T> picker(QWidget *owner)
{
    std::unique_ptr<T> p(TfrmBaseForm::create<T>(owner));
    p->setSelectmode(true);
    return p;
}

QString chosen(TfrmBaseList &p, const char *field) { return p.FDQuery1.field(QString::fromLatin1(field)).asString(); }

}  // namespace

// Opens the picker (setup sets what it offers); on OK puts the header into edit (the edit check and
// its log word) and takes the chosen row.
template <class T>
static void pick(TfrmBaseBill *w, db::Dataset &header, const std::function<void(T &)> &setup,
                 const std::function<void(T &)> &take)
{
    if (!header.active() || header.isEmpty())
        return;  // no document to change
    runStep(w, [&] {
        auto p = picker<T>(w);
        if (setup)
            setup(*p);
        if (p->exec() != QDialog::Accepted || p->selectId == 0)
            return;
        header.edit();
        take(*p);
    });
}

void TfrmBaseBill::cxDBButtonEdit1PropertiesButtonClick()
{
    pick<TfrmListDepart>(this, FDQuery1, nullptr, [this](TfrmListDepart &d) {
        if (d.selectId == headerId(QStringLiteral("depart_id")))
            return;  // the same department keeps the person
        FDQuery1.setValue(QStringLiteral("depart_id"), d.selectId);
        FDQuery1.setValue(QStringLiteral("部门"), chosen(d, "depart_name"));
        FDQuery1.setValue(QStringLiteral("emp_id"), 0);
        FDQuery1.setValue(QStringLiteral("经办人"), QString());
    });
}

void TfrmBaseBill::cxDBButtonEdit2PropertiesButtonClick()
{
    const int depart = headerId(QStringLiteral("depart_id"));
    if (depart == 0) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("请选择部门！"));
        return;
    }
    pick<TfrmListEmployee>(
        this, FDQuery1, [depart](TfrmListEmployee &e) { e.departId = depart; }, [this](TfrmListEmployee &e) {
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

void TfrmBaseBill::edCustomerPropertiesButtonClick() {}
void TfrmBaseBill::cxTextEdit4PropertiesButtonClick() {}

#pragma once
// Windows standing in, in the window catalog, for the catalogue pickers and a document window, so
// that the report windows can be driven through the picker and document protocols on their own.

#include "core/WindowCatalog.h"
#include "core/uBaseList.h"
#include "support/ModalHelper.h"

#include <QToolButton>

// A catalogue list over a statement, used as a picker.
class TfrmTestPicker : public TfrmBaseList {
public:
    TfrmTestPicker(QWidget *owner, const QString &caption, const QString &sql) : TfrmBaseList(owner)
    {
        setObjectName(QStringLiteral("frmTestPicker"));
        setWindowTitle(caption);
        FDQuery1.setSql(sql);
    }
    void opendata() override
    {
        FDQuery1.close();
        FDQuery1.open(mainSql);
    }
};

// A document window: the search sets billGUID and billID before showing it.
class TfrmTestBill : public TfrmBaseList {
public:
    explicit TfrmTestBill(QWidget *owner) : TfrmBaseList(owner) { setWindowTitle(QStringLiteral("库存盘点")); }
};

inline void addStandIns()
{
    auto picker = [](const QString &className, const QString &caption, const QString &sql) {
        windows::addList(className, [caption, sql](QWidget *o) -> TfrmBaseList * {
            return TfrmBaseForm::create<TfrmTestPicker>(o, caption, sql);
        });
    };
    picker(QStringLiteral("TfrmListStore"), QStringLiteral("仓库"),
           QStringLiteral("select * from tb_store order by id"));
    picker(QStringLiteral("TfrmListDepart"), QStringLiteral("部门"),
           QStringLiteral("select * from tb_depart order by id"));
    picker(QStringLiteral("TfrmListCustomer"), QStringLiteral("往来单位"),
           QStringLiteral("select * from tb_customer order by id"));
    picker(QStringLiteral("TfrmListGoods"), QStringLiteral("货品"),
           QStringLiteral("select * from tb_goods order by id"));
    picker(QStringLiteral("TfrmListUser"), QStringLiteral("用户"),
           QStringLiteral(
               "select a.*, b.emp_name from tb_user a left join tb_employee b on b.id=a.emp_id order by a.id"));
    windows::addList<TfrmTestBill>(QStringLiteral("TfrmBill_KCPD"));
}

// Picks the row of an id in the picker that the button opens (0: closes the picker with "关闭").
template <class Edit>
void pickThrough(Edit *edit, int id)
{
    testsupport::onNextModal([id](QWidget *m) {
        auto *l = qobject_cast<TfrmBaseList *>(m);
        if (id == 0) {
            l->btnclose->click();
            return;
        }
        l->FDQuery1.locate(QStringLiteral("id"), id);
        l->btnSelect->click();
    });
    edit->button()->click();
}

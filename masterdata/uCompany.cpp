/*
 * Builds the company dialog as two tabs over one dataset, FDQuery1. The first tab is a form of
 * line and spin editors bound to FDQuery1, and the second is a property grid of document prefixes.
 * The tabs replace the base editor's content panel. opendata reopens tb_company, and the first
 * show selects the first tab and focuses the name. Saving commits the editors, checks the can_edit
 * right, posts, calls frmDM->getCompanyInfo and closes the dialog as accepted.
 */
#include "uCompany.h"

#include "core/uFunction.h"
#include "core/udm.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/PropertyGrid.h"

#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmCompany::TfrmCompany(QWidget *owner) : TfrmBaseEdit(owner)
{
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(QStringLiteral("公司信息"));

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    auto *basic = new QWidget;
    auto *form = new QFormLayout(basic);
    form->setContentsMargins(60, 30, 60, 20);
    form->setVerticalSpacing(12);
    // Makes a line editor on the basic page, capped at maxLength characters and bound to the named
    // FDQuery1 field, and adds it as a captioned form row. The pointer is returned so the
    // constructor can keep it in a member.
    auto line = [&](const char *name, const char *caption, const char *field, int maxLength) {
        auto *e = new ui::DBLineEdit(basic);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->bind(&FDQuery1, QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    // Same as line, but for whole-number decimal counts: zero decimals, values from 0 to 10, at
    // most 120 pixels wide.
    auto spin = [&](const char *name, const char *caption, const char *field) {
        auto *e = new ui::DBSpinEdit(basic);
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(0);
        e->setRange(0, 10);
        e->setMaximumWidth(120);
        e->bind(&FDQuery1, QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(caption), e);
        return e;
    };
    edtCompanyName = line("edtCompanyName", "公司名称：", "company_name", 50);
    edtContact = line("edtContact", "联系人：", "contact", 30);
    edtAddress = line("edtAddress", "地址：", "address", 100);
    edtTel = line("edtTel", "电话：", "tel", 20);
    edtFax = line("edtFax", "传真：", "fax", 20);
    edtWebsite = line("edtWebsite", "网站：", "website", 50);
    edtEmail = line("edtEmail", "邮箱：", "email", 30);
    edtQuantitySize = spin("edtQuantitySize", "数量小数位：", "quantity_size");
    edtPriceSize = spin("edtPriceSize", "单价小数位：", "price_size");
    edtAmountSize = spin("edtAmountSize", "金额小数位：", "amount_size");
    cxPageControl1->addTab(basic, QStringLiteral("基础信息"));

    cxDBVerticalGrid1 = new ui::PropertyGrid;
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setHeaderWidth(200);
    // Each pair is a caption and the prefix field name; the grid rows appear in this order.
    const char *const prefixes[][2] = {{"采购入库", "CGYK_mark"}, {"销售退货", "XSTH_mark"}, {"生产入库", "SCYK_mark"},
                                       {"退料入库", "TLYK_mark"}, {"借货入库", "JHYK_mark"}, {"借出还入", "JCHY_mark"},
                                       {"采购退货", "CGTH_mark"}, {"销售出库", "XSCH_mark"}, {"生产出库", "SCCK_mark"},
                                       {"领料出库", "LLCK_mark"}, {"借入还出", "JYHC_mark"}, {"借货出库", "JHCK_mark"},
                                       {"库存盘点", "KCPD_mark"}, {"仓库调拨", "CKDB_mark"}};
    // Only rows whose editor is a QLineEdit get the 10-character cap. qobject_cast gives null for
    // any other editor, and that row is left as it is.
    for (const auto &p : prefixes)
        if (auto *e = qobject_cast<QLineEdit *>(
                cxDBVerticalGrid1->addRow(QString::fromUtf8(p[0]), QString::fromLatin1(p[1]))))
            e->setMaxLength(10);
    cxDBVerticalGrid1->setDataset(&FDQuery1);
    cxPageControl1->addTab(cxDBVerticalGrid1, QStringLiteral("单据前缀"));

    // the pages take the place of the content panel
    Panel2->hide();
    // Assumes the dialog's layout is a QVBoxLayout. Index 0 puts the tabs above the rest of the
    // layout, and stretch 1 gives them the spare height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, cxPageControl1, 1);
    btnSaveNew->hide();
}

void TfrmCompany::opendata()
{
    TfrmBaseEdit::opendata();
    FDQuery1.close();
    // Closing first makes open run again on a fresh query even when the dataset was already open.
    FDQuery1.open(QStringLiteral("select * from tb_company"));
}

void TfrmCompany::showEvent(QShowEvent *e)
{
    TfrmBaseEdit::showEvent(e);
    // m_formShown limits FormShow to the first show, so later shows keep the tab and focus the
    // user left.
    if (!m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

void TfrmCompany::FormShow()
{
    cxPageControl1->setCurrentIndex(0);
    edtCompanyName->setFocus();
}

void TfrmCompany::btnsaveClick()
{
    // If an editor fails to commit, or nothing is being edited, the method returns quietly:
    // nothing is posted and the dialog stays open.
    if (!ui::commitEditors(this))
        return;
    if (!FDQuery1.editing())
        return;
    // The right is looked up under the window title "公司信息". A missing frmDM counts the same as a
    // missing right.
    if (!frmDM || !frmDM->checkUserRight(windowTitle(), QStringLiteral("can_edit"))) {
        showWarning(this, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
        return;
    }
    // db::Abort returns without a message. Other errors are shown. In every failing case the
    // dialog stays open and m_changeCount is unchanged.
    try {
        FDQuery1.post();
        showInfo(this, QStringLiteral("保存"), QStringLiteral("保存成功!"));
        frmDM->getCompanyInfo();
    } catch (const db::Abort &) {
        return;
    } catch (const db::Error &e) {
        showInfo(this, QStringLiteral("错误"), e.text());
        return;
    } catch (const std::exception &e) {
        showInfo(this, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return;
    }
    // Reached only after a successful post, so the change count grows once per saved edit.
    ++m_changeCount;
    done(QDialog::Accepted);
}

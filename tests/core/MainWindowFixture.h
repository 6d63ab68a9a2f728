#pragma once
// Stand-in windows registered under the class names that the main window's actions open, and a
// fixture with a signed-in user and the current folder in a scratch folder.

#include "BaseWindowsFixture.h"
#include "LoginDriver.h"
#include "support/Checked.h"

#include "core/WindowCatalog.h"
#include "core/uMain.h"

#include <QVBoxLayout>
#include <QtTest>

// A list over tb_store captioned as the window it stands in for, with two text boxes for Enter.
class TfrmStandIn : public TfrmTestList {
public:
    TfrmStandIn(QWidget *owner, const QString &caption) : TfrmTestList(owner)
    {
        setWindowTitle(caption);
        edtA = new QLineEdit(this);
        edtA->setObjectName(QStringLiteral("edtA"));
        edtB = new QLineEdit(this);
        edtB->setObjectName(QStringLiteral("edtB"));
        auto *l = static_cast<QVBoxLayout *>(layout());
        l->insertWidget(1, edtA);
        l->insertWidget(2, edtB);
        setTabOrder(edtA, edtB);
    }
    QLineEdit *edtA;
    QLineEdit *edtB;
};

class TfrmStandInDialog : public TfrmBaseForm {
public:
    TfrmStandInDialog(QWidget *owner, const QString &caption) : TfrmBaseForm(owner) { setWindowTitle(caption); }
};

inline void addStandIns()
{
    auto list = [](const char *cls, const char *caption) {
        const QString c = QString::fromUtf8(caption);
        windows::addList(QString::fromLatin1(cls),
                         [c](QWidget *owner) -> TfrmBaseList * { return TfrmBaseForm::create<TfrmStandIn>(owner, c); });
    };
    list("TfrmBill_CGYK", "采购入库");
    list("TfrmListStore", "仓库");
    list("TfrmReportFindBill", "单据查询");
    auto dialog = [](const char *cls, const char *caption) {
        const QString c = QString::fromUtf8(caption);
        windows::addDialog(QString::fromLatin1(cls), [c](QWidget *owner) -> QDialog * {
            return TfrmBaseForm::create<TfrmStandInDialog>(owner, c);
        });
    };
    dialog("TfrmCompany", "公司信息");
    dialog("TfrmClearData", "系统初始化");
}

// Shows the main window and signs in through its sign-in window as a new user of the role.
inline void showSignedIn(TfrmMain &m, BaseWindowsFixture &f, int roleId = 1, const QSize &size = QSize(1400, 900))
{
    static int n = 0;
    const QString name = QStringLiteral("用户%1").arg(++n);
    f.addUser(name, QStringLiteral("pw"), roleId);
    TfrmLogin::setFiles(f.dir.filePath(QStringLiteral("login.ini")), f.dir.filePath(QStringLiteral("key")));
    testsupport::onNextModal([name](QWidget *w) {
        Attempt a;
        typeAndOk(w, name, QStringLiteral("pw"), false, &a);
    });
    m.resize(size);
    m.show();
    QTRY_COMPARE(m.panelText(0), QStringLiteral("当前用户:") + name);
    TfrmLogin::setFiles(QString(), QString());
}

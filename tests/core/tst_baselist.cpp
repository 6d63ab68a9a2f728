// The list window base over tb_store: toolbar enabling, rights, log words, soft delete, save notice,
// export, picker, docking, layout, drawing of stopped rows and of the indicator.

#include "BaseWindowsFixture.h"
#include "support/CellTyping.h"
#include "support/Checked.h"
#include "support/ShellOpenStub.h"

#include "core/uFrmPrint.h"
#include "core/uMain.h"
#include "support/ModalHelper.h"
#include "ui/SheetReaders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The toolbar's buttons that are enabled, by object name in toolbar order.
QStringList enabledButtons(TfrmBaseList &w)
{
    // Walks the buttons in toolbar order, so the expected lists in the tests must keep that order.
    // A hidden button counts as off even when it is enabled.
    QStringList out;
    for (QToolButton *b : {w.btnFirst, w.btnForward, w.btnNext, w.btnLast, w.btnNew, w.btnEdit, w.btnDel, w.btnSave,
                           w.btnCancel, w.btnexport, w.btnPrint, w.btnRefresh, w.btnAutoWidth, w.btnSelect, w.btnclose})
        if (b->isEnabled() && !b->isHidden())
            out << b->objectName();
    return out;
}

// picker true puts the list in select mode before it is shown.
std::unique_ptr<TfrmTestList> shownList(bool picker = false)
{
    std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
    w->setSelectmode(picker);
    w->show();
    return w;
}

// The pointer shape while a step runs: none when no override cursor is set.
QString cursorNow()
{
    // overrideCursor gives the top of the application's override stack. "wait" means a step set
    // Qt::WaitCursor and has not restored it yet.
    const QCursor *c = QApplication::overrideCursor();
    return !c                             ? QStringLiteral("none")
           : c->shape() == Qt::WaitCursor ? QStringLiteral("wait")
                                          : QStringLiteral("other");
}

// Records the pointer shape each time opendata is called, before the base loads the rows. A test
// can then see whether the load ran under the wait cursor.
class TfrmCursorList : public TfrmTestList {
public:
    using TfrmTestList::TfrmTestList;
    void opendata() override
    {
        seen << cursorNow();
        TfrmTestList::opendata();
    }
    QStringList seen;
};

// Opens the editor of a cell and types text into it, then leaves it with Tab.
void typeInto(TfrmBaseList &w, int row, int column, const QString &text)
{
    // Types into the cell at this index of the grid's own view, so the text goes through the real
    // cell editor and the base's grid handlers.
    QTableView *v = w.cxGrid1->view();
    testsupport::typeIntoCell(v, v->model()->index(row, column), text);
}

}  // namespace

class tst_BaseList : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a store count, one toolbar step and the buttons then enabled. Navigation
    // buttons follow the current row, the browse buttons need at least one row, and an insert
    // leaves only save, cancel and auto width.
    void toolbarFollowsStateAndPosition_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("enabled");
        const QStringList always{QStringLiteral("btnAutoWidth")};
        QTest::newRow("empty list") << 0 << QString()
                                    << QStringList{QStringLiteral("btnNew"), QStringLiteral("btnAutoWidth"),
                                                   QStringLiteral("btnclose")};
        const QStringList browse{QStringLiteral("btnNew"),       QStringLiteral("btnEdit"),
                                 QStringLiteral("btnDel"),       QStringLiteral("btnexport"),
                                 QStringLiteral("btnPrint"),     QStringLiteral("btnRefresh"),
                                 QStringLiteral("btnAutoWidth"), QStringLiteral("btnclose")};
        // On the first of three rows only forward moves are possible. The lists are joined in
        // toolbar order, so browse goes after the navigation names.
        QTest::newRow("first row") << 3 << QString()
                                   << QStringList{QStringLiteral("btnNext"), QStringLiteral("btnLast")} + browse;
        QTest::newRow("middle row") << 3 << QStringLiteral("next")
                                    << QStringList{QStringLiteral("btnFirst"), QStringLiteral("btnForward"),
                                                   QStringLiteral("btnNext"), QStringLiteral("btnLast")}
                                           + browse;
        QTest::newRow("last row") << 3 << QStringLiteral("last")
                                  << QStringList{QStringLiteral("btnFirst"), QStringLiteral("btnForward")} + browse;
        // During an insert btnclose is off as well, so the window cannot be left with an unsaved
        // row through the toolbar.
        QTest::newRow("inserting") << 3 << QStringLiteral("new")
                                   << QStringList{QStringLiteral("btnSave"), QStringLiteral("btnCancel"),
                                                  QStringLiteral("btnAutoWidth")};
    }
    void toolbarFollowsStateAndPosition()
    {
        QFETCH(int, rows);
        QFETCH(QString, step);
        QFETCH(QStringList, enabled);
        BaseWindowsFixture f;
        f.signIn(1);
        for (int i = 0; i < rows; ++i)
            f.addStore(QStringLiteral("S%1").arg(i), QStringLiteral("库%1").arg(i));
        auto w = shownList();
        if (step == QLatin1String("next"))
            w->btnNext->click();
        else if (step == QLatin1String("last"))
            w->btnLast->click();
        else if (step == QLatin1String("new"))
            w->btnNew->click();
        // Compared as ordered lists, so a wrong order fails as well as a wrong set.
        QCOMPARE(enabledButtons(*w), enabled);
        // The grid stays editable outside picker mode. pickerPicksByDoubleClick expects it
        // read-only in picker mode.
        QCOMPARE(w->cxGrid1->editable(), true);
        QCOMPARE(f.p.shown.size(), 0);
    }

    // A picker over no rows shows btnSelect but keeps it disabled. Calling btnSelectClick directly
    // finds no row and leaves the window open. Only btnclose ends exec, returning Rejected with
    // selectId still 0, and the log holds just 浏览 and 关闭.
    void pickerOverEmptyListCanOnlyBeClosed()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
        w->setSelectmode(true);
        // -1 is no QDialog result, so if exec never assigns a value the Rejected check fails.
        int result = -1;
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            // 800 by 600 with its frame
            QCOMPARE(w->frameGeometry().size(), QSize(800, 600));
            // The client size must differ from 800 by 600, so the 800 by 600 applies to the frame
            // and not to the client area.
            QVERIFY(w->size() != QSize(800, 600));
            QCOMPARE(enabledButtons(*w), (QStringList{QStringLiteral("btnNew"), QStringLiteral("btnAutoWidth"),
                                                      QStringLiteral("btnclose")}));
            QVERIFY(w->btnSelect->isVisible());
            w->btnSelect->click();  // disabled: nothing
            w->btnSelectClick();    // without a row: the window stays
            QVERIFY(w->isVisible());
            w->btnclose->click();
        });
        CHECKED(result = w->exec());
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(w->selectId, 0);
        w.reset();
        // 浏览 is written on opening and 关闭 when the window is destroyed, which is why this check
        // comes after w.reset().
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // In picker mode the grid is read-only, and a double click picks a row. exec returns Accepted
    // with selectId set to that row's id, the current row stays on it, and the dataset never
    // leaves Browse.
    void pickerPicksByDoubleClick()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        const int second = f.addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
        w->setSelectmode(true);
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            QVERIFY(!w->cxGrid1->editable());
            QTableView *v = w->cxGrid1->view();
            const QRect r = v->visualRect(v->model()->index(1, 1));
            // Clicks once and then double-clicks the centre of row 1, column 1, the row of the
            // second store.
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        });
        CHECKED(QCOMPARE(w->exec(), int(QDialog::Accepted)));
        QCOMPARE(w->selectId, second);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("二号库"));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
    }

    // signInWith(false, false) leaves out both the edit right and the delete right. Typing into a
    // cell then gives one 权限验证失败 warning, leaves the dataset in Browse, stores nothing and writes
    // no log word beyond 浏览.
    void typingWithoutEditRightIsRefused()
    {
        BaseWindowsFixture f;
        f.signInWith(false, false);
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto w = shownList();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CHECKED(typeInto(*w, 0, 1, QStringLiteral("改名")));
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
        QCOMPARE(f.p.shown.first().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.p.shown.first().text, QStringLiteral("您没有操作此项目的权限！"));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
        QCOMPARE(f.storeValue(id, QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
        QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});
    }

    // With only the edit right, clicking another row after editing one posts the edit silently. No
    // box is shown, the state returns to Browse, the new name is stored and 修改 is logged.
    void rowChangedInGridAndLeftIsPostedWithoutNotice()
    {
        BaseWindowsFixture f;
        f.signInWith(true, false);
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        f.addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        auto w = shownList();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CHECKED(typeInto(*w, 0, 1, QStringLiteral("总库")));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(enabledButtons(*w),
                 (QStringList{QStringLiteral("btnSave"), QStringLiteral("btnCancel"), QStringLiteral("btnAutoWidth")}));
        QTableView *v = w->cxGrid1->view();
        // Clicking row 1 moves the current row, and that move is what posts row 0.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(f.storeValue(id, QStringLiteral("store_name")).toString(), QStringLiteral("总库"));
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("修改")}));
    }

    // A name of a single space is refused by the test subclass's check when the row is left. One
    // warning is shown, row 0 stays current and in Edit, and the stored name is unchanged.
    void rowLeftIsHeldByTheSubclassCheck()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        f.addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        auto w = shownList();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CHECKED(typeInto(*w, 0, 1, QStringLiteral(" ")));
        QTableView *v = w->cxGrid1->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("请输入仓库名称!")});
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(w->FDQuery1.row(), 0);
        QCOMPARE(f.storeValue(id, QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
    }

    void softDelete_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The delete asks once. Yes sets del to 1 on the stored row, drops it from the list and logs
    // 删除. No leaves the row, the list and the log as they were. Either way the dataset ends in
    // Browse.
    void softDelete()
    {
        QFETCH(bool, answer);
        BaseWindowsFixture f;
        // The delete right alone is enough for btnDel, without the edit right.
        f.signInWith(false, true);  // can_del without can_edit
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        f.addStore(QStringLiteral("S2"), QStringLiteral("二号库"));
        auto w = shownList();
        // Queued before the click, so the delete question takes this answer from the fixture.
        f.p.answers = {answer};
        w->btnDel->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 1);
        QCOMPARE(f.p.shown.first().title, QStringLiteral("删除"));
        QCOMPARE(f.p.shown.first().text, QStringLiteral("确定要删除吗？"));
        QCOMPARE(f.p.shown.size(), 1);
        QCOMPARE(f.storeValue(id, QStringLiteral("del")).toBool(), answer);
        QCOMPARE(w->FDQuery1.recordCount(), answer ? 1 : 2);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(f.log(), answer ? (QStringList{QStringLiteral("浏览"), QStringLiteral("删除")})
                                 : QStringList{QStringLiteral("浏览")});
    }

    void rightsRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("新增") << QStringLiteral("btnNew");
        QTest::newRow("修改") << QStringLiteral("btnEdit");
        QTest::newRow("删除") << QStringLiteral("btnDel");
        QTest::newRow("导出") << QStringLiteral("btnexport");
        QTest::newRow("打印") << QStringLiteral("btnPrint");
    }
    // Each row presses one button as a user with neither right. The test expects exactly one
    // 权限验证失败 warning, the dataset still in Browse with its single row, and no log word beyond 浏览.
    // Export and print are refused just as new, edit and delete are.
    void rightsRefused()
    {
        QFETCH(QString, button);
        BaseWindowsFixture f;
        f.signInWith(false, false);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto w = shownList();
        w->findChild<QToolButton *>(button)->click();
        QCOMPARE(f.p.shown.size(), 1);
        QCOMPARE(f.p.last().kind, QStringLiteral("warning"));
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});
    }

    // The print window opens modally from btnPrint. Closing it without printing must leave no
    // TfrmPrint instance and write no log word.
    void printWindowClosedWithoutPrintingLogsNothing()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        // Pointed at the scratch folder for this test and cleared right after the click, so later
        // tests do not inherit it.
        TfrmPrint::setReportFolder(f.dir.path());
        auto w = shownList();
        QString shown;
        testsupport::onNextModal([&](QWidget *m) {
            shown = QString::fromLatin1(m->metaObject()->className());
            m->close();
        });
        w->btnPrint->click();
        TfrmPrint::setReportFolder(QString());
        QCOMPARE(shown, QStringLiteral("TfrmPrint"));
        QVERIFY(!TfrmPrint::instance());
        QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});
    }

    // Pressing Down on the only row, as a user without the edit right, must not add a row. The
    // test expects one warning, the dataset in Browse and still one record.
    void gridAppendNeedsTheEditRight()
    {
        BaseWindowsFixture f;
        f.signInWith(false, false);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto w = shownList();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->cxGrid1->view()->setFocus();
        QTest::keyClick(w->cxGrid1->view(), Qt::Key_Down);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(w->FDQuery1.recordCount(), 1);
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
    }

    // btnNew and btnSave with both fields set give a single 提示 notice naming the store in 【】. The
    // stored row has del and is_stop 0 and a create_date set at save time.
    void newRowIsSavedWithNotice()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto w = shownList();
        w->btnNew->click();
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
        w->FDQuery1.setValue(QStringLiteral("store_no"), QStringLiteral("001"));
        w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        w->btnSave->click();
        QCOMPARE(f.p.shown.size(), 1);
        QCOMPARE(f.p.last().kind, QStringLiteral("notice"));
        QCOMPARE(f.p.last().title, QStringLiteral("提示"));
        QCOMPARE(f.p.last().text, QStringLiteral("仓库【一号库】保存成功!"));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        db::Result r = f.c->query(QStringLiteral("select store_name, del, is_stop, create_date from tb_store"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("一号库"));
        QCOMPARE(r.value(0, 1).toInt(), 0);
        QCOMPARE(r.value(0, 2).toInt(), 0);
        // Sixty seconds leaves room for a slow run while still proving the date is the current
        // one.
        QVERIFY(qAbs(r.value(0, 3).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        // Log words follow the steps in order: opening, new, save.
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("保存")}));
    }

    // The first export's file dialog starts in the Documents folder, or in the home folder when
    // that location is not a directory. After a file is written into out, the next dialog starts
    // in out, and a cancelled dialog in between does not move it.
    void exportOpensInTheDocumentsFolderThenWhereTheLastWent()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        // Catches the shell open that follows a written export, so no outside program starts.
        const testsupport::ShellOpenStub noShell;
        auto w = shownList();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // An empty file name answers the save dialog as cancelled.
        f.p.files = {{QString(), QString()}};  // cancelled: the folder stays
        w->btnexport->click();
        QCOMPARE(f.p.lastDir, QFileInfo(documents).isDir() ? documents : QDir::homePath());
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("out")));
        f.p.files = {{f.dir.filePath(QStringLiteral("out/a.csv")), QString()}};
        w->btnexport->click();
        f.p.files = {{QString(), QString()}};
        w->btnexport->click();
        QCOMPARE(f.p.lastDir, f.dir.filePath(QStringLiteral("out")));
    }

    // A custom column's OnGetText samples the cursor once per exported cell. The wait cursor must
    // be up while opendata loads the list and while export writes cells, and must be gone before
    // the file is opened and after each step ends.
    void longStepsShowTheWaitCursor()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        std::unique_ptr<TfrmCursorList> w(TfrmBaseList::create<TfrmCursorList>(nullptr));
        QStringList exporting;
        ui::GridColumn c;
        c.caption = QStringLiteral("编号");
        c.fieldName = QStringLiteral("store_no");
        c.OnGetText = [&](const QVariant &v) {
            exporting << cursorNow();
            return v.toString();
        };
        w->cxGrid1->addColumn(c);
        w->show();
        QCOMPARE(w->seen, QStringList{QStringLiteral("wait")});  // opening the list
        QCOMPARE(cursorNow(), QStringLiteral("none"));
        exporting.clear();
        const testsupport::ShellOpenStub shell(
            [&](const QString &) { exporting << QStringLiteral("opened:") + cursorNow(); });
        f.p.files = {{f.dir.filePath(QStringLiteral("a.csv")), QString()}};
        w->btnexport->click();
        QVERIFY2(exporting.contains(QStringLiteral("wait")), qPrintable(exporting.join(QLatin1Char(','))));
        // The shell open is the last thing recorded and runs with no override cursor, so the wait
        // cursor is restored before the file is opened.
        QCOMPARE(exporting.last(), QStringLiteral("opened:none"));
        QCOMPARE(cursorNow(), QStringLiteral("none"));
    }

    // btnNew puts the first cell into an open editor that holds the focus. Tab moves on to the
    // next cell while still editing, and the typed values reach tb_store when saved.
    void newPutsTheFirstCellIntoEditing()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto w = shownList();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->btnNew->click();
        QVERIFY(w->cxGrid1->isEditing());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && w->cxGrid1->view()->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("001"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QVERIFY(w->cxGrid1->isEditing());
        // The name is sent as one KeyPress event per character, each carrying its text with key
        // code 0, to the widget that has the focus.
        for (const QChar ch : QStringLiteral("一号库")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        // btnSave is pressed while the name editor is still open, so the save must first take the
        // editor's text. Both cells are then expected in tb_store.
        w->btnSave->click();
        QCOMPARE(f.p.last().text, QStringLiteral("仓库【一号库】保存成功!"));
        db::Result r = f.c->query(QStringLiteral("select store_no, store_name from tb_store"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("001"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("一号库"));
    }

    // A missing name is refused by the subclass check with its warning alone. A store_no that the
    // database rejects gives one error box. Neither save shows a notice or leaves Insert, and 保存
    // is never logged.
    void failedSaveShowsNoNotice()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto w = shownList();
        w->btnNew->click();
        w->btnSave->click();  // no name: the subclass's check refuses
        QCOMPARE(f.p.texts(), QStringList{QStringLiteral("请输入仓库名称!")});
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
        // a database error goes to the error box
        w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("一号库"));
        w->FDQuery1.setValue(QStringLiteral("store_no"), QStringLiteral("12345678901234567890"));
        // Cleared so the counts below cover only the second save.
        f.p.clear();
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(f.p.count(QStringLiteral("notice")), 0);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("新增")}));
    }

    void cancelAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // btnCancel after a change asks first. Yes restores the old name and leaves edit. No keeps the
    // edit with the typed name.
    void cancelAsksFirst()
    {
        QFETCH(bool, answer);
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        auto w = shownList();
        w->btnEdit->click();
        w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
        f.p.answers = {answer};
        w->btnCancel->click();
        QCOMPARE(f.p.last().title, QStringLiteral("取消编辑"));
        QCOMPARE(f.p.last().text, QStringLiteral("数据已经修改过，确定要取消吗？"));
        QCOMPARE(w->FDQuery1.editing(), !answer);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("store_name")).toString(),
                 answer ? QStringLiteral("一号库") : QStringLiteral("改名"));
    }

    // Only the lower-case .csv, .xls and .xlsx endings are written. With an upper-case XLSX or
    // another ending nothing is written, yet the shell open is still called with the path.
    void exportByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("csv") << QStringLiteral("a.csv") << true;
        QTest::newRow("xls") << QStringLiteral("a.xls") << true;
        QTest::newRow("xlsx") << QStringLiteral("a.xlsx") << true;
        QTest::newRow("upper-case XLSX") << QStringLiteral("a.XLSX") << false;
        QTest::newRow("other") << QStringLiteral("a.txt") << false;
    }
    void exportByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        BaseWindowsFixture f;
        f.signInWith(false, false, false, true);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        // The third argument marks S2 as stopped, so its third column exports as 1 in CSV and as
        // true in the sheets.
        f.addStore(QStringLiteral("S2"), QStringLiteral("二号库"), true);
        QStringList opened;
        const testsupport::ShellOpenStub shell([&](const QString &p) { opened << p; });
        auto w = shownList();
        const QString path = f.dir.filePath(name);
        f.p.files = {{path, QString()}};
        w->btnexport->click();
        QCOMPARE(f.p.count(QStringLiteral("save")), 1);
        // The save box's recorded text is the filter offered, in the order xls, csv, xlsx.
        QCOMPARE(f.p.last().text, QStringLiteral("XLS|*.xls|CSV|*.csv|XLSX|*.xlsx"));
        QCOMPARE(QFile::exists(path), written);
        QCOMPARE(opened, QStringList{path});
        if (!written)
            return;
        QVector<QVector<QVariant>> cells;
        if (name.endsWith(QLatin1String(".csv"))) {
            for (const QStringList &row : uitest::readCsv(path)) {
                QVector<QVariant> r;
                for (const QString &s : row)
                    r << s;
                cells << r;
            }
            // A header row plus two data rows. Every CSV cell is text, so the stopped flag reads
            // as "1".
            QCOMPARE(cells.size(), 3);
            QCOMPARE(cells[2][1].toString(), QStringLiteral("二号库"));
            QCOMPARE(cells[2][2].toString(), QStringLiteral("1"));
        } else {
            // The workbook holds one sheet. Row 0 holds the captions 编号 and 名称, and rows 1 and 2
            // hold the stores in order.
            const auto sheets = name.endsWith(QLatin1String(".xls")) ? uitest::readXls(path) : uitest::readXlsx(path);
            QCOMPARE(sheets.size(), 1);
            const uitest::Sheet &s = sheets[0];
            QCOMPARE(s.at(0, 0).toString(), QStringLiteral("编号"));
            QCOMPARE(s.at(0, 1).toString(), QStringLiteral("名称"));
            QCOMPARE(s.at(1, 1).toString(), QStringLiteral("一号库"));
            QCOMPARE(s.at(2, 0).toString(), QStringLiteral("S2"));
            QCOMPARE(s.at(2, 2).toBool(), true);
            QCOMPARE(s.at(1, 2).toBool(), false);
        }
    }

    // With no file answer queued, the save dialog counts as cancelled. Nothing is written to the
    // scratch folder and nothing is opened.
    void exportCancelledDoesNothing()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        bool opened = false;
        const testsupport::ShellOpenStub shell([&](const QString &) { opened = true; });
        auto w = shownList();
        w->btnexport->click();  // no answer: the dialog is cancelled
        QVERIFY(!opened);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{});
    }

    // openDocked adds the list as a tab after the page control's existing one, and the same action
    // again only brings that tab forward. btnclose removes the tab and the window goes by deferred
    // deletion, logging 关闭. The action can then open a new window, which logs 浏览 again.
    void closingDockedWindowRemovesItsTab()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        TfrmMain main;
        QAction act(QStringLiteral("仓库"));
        auto make = [](QWidget *owner) -> TfrmBaseList * { return TfrmBaseList::create<TfrmTestList>(owner); };
        main.openDocked(&act, make);
        main.openDocked(&act, make);  // the second choice only activates the tab
        QCOMPARE(main.cxPageControl1->count(), 2);
        // dockedTab finds the tab by the action that opened it, and the window records the same
        // action in dockAction.
        QWidget *tab = main.dockedTab(&act);
        QVERIFY(tab);
        QCOMPARE(main.cxPageControl1->currentWidget(), tab);
        QCOMPARE(main.cxPageControl1->tabText(1), QStringLiteral("仓库"));
        QPointer<TfrmTestList> w = tab->findChild<TfrmTestList *>();
        QVERIFY(w);
        QVERIFY(!w->selectmode());
        QCOMPARE(w->dockAction, &act);
        QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});

        w->btnclose->click();
        QCOMPARE(main.cxPageControl1->count(), 1);
        QVERIFY(!main.dockedTab(&act));
        // Deferred deletes must run before the QPointer turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));

        main.openDocked(&act, make);
        QCOMPARE(main.cxPageControl1->count(), 2);
        QVERIFY(main.dockedTab(&act) && main.dockedTab(&act)->findChild<TfrmTestList *>());
        QCOMPARE(f.log().count(QStringLiteral("浏览")), 2);
    }

    // For a new role with no rights, openDocked adds no tab and shows the no-right warning.
    // Nothing is logged, not even 浏览.
    void dockedOpeningNeedsReadRight()
    {
        BaseWindowsFixture f;
        const int role = f.addRole(QStringLiteral("访客"));
        f.signIn(role);
        TfrmMain main;
        QAction act(QStringLiteral("仓库"));
        main.openDocked(&act, [](QWidget *o) -> TfrmBaseList * { return TfrmBaseList::create<TfrmTestList>(o); });
        QCOMPARE(main.cxPageControl1->count(), 1);
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{QStringLiteral("您没有操作此项目的权限！")});
        QCOMPARE(f.log(), QStringList{});
    }

    // btncloseClick during an edit asks every time. The first answer, no, keeps the window open in
    // Edit. The second, yes, closes it with Rejected and leaves the typed name unsaved.
    void closeWhileEditingAsks()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        const int id = f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
        w->setSelectmode(true);
        testsupport::onNextModal([&](QWidget *) {
            EndModal end{w.get()};
            w->btnEdit->click();
            w->FDQuery1.setValue(QStringLiteral("store_name"), QStringLiteral("改名"));
            // One answer per question, taken in order.
            f.p.answers = {false, true};
            w->btncloseClick();
            QVERIFY(w->isVisible());
            QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
            w->btncloseClick();
        });
        CHECKED(QCOMPARE(w->exec(), int(QDialog::Rejected)));
        QCOMPARE(f.p.texts(QStringLiteral("question")),
                 (QStringList{QStringLiteral("数据已修改，尚未保存，确定要退出吗？"),
                              QStringLiteral("数据已修改，尚未保存，确定要退出吗？")}));
        QCOMPARE(f.p.last().title, QStringLiteral("关闭确认"));
        QCOMPARE(f.storeValue(id, QStringLiteral("store_name")).toString(), QStringLiteral("一号库"));
    }

    // Column width, order and visibility changed in the inner scope are written when that window
    // goes, to store/frmTestList under the scratch folder. A new window over the same list reads
    // them back.
    void layoutRoundTrip()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        {
            auto w = shownList();
            w->cxGrid1->setColumnWidth(1, 222);
            w->cxGrid1->moveColumn(2, 0);
            w->cxGrid1->setColumnVisible(0, false);
        }
        // Checked between the two windows, so the layout was written by the first window's
        // teardown.
        QVERIFY(QFile::exists(QDir(f.dir.path()).filePath(QStringLiteral("store/frmTestList"))));
        auto w = shownList();
        QCOMPARE(w->cxGrid1->columnWidth(1), 222);
        QCOMPARE(w->cxGrid1->visualIndex(2), 0);
        QVERIFY(!w->cxGrid1->column(0).visible);
    }

    // A stopped row is drawn red in every column, even with the stop column hidden. The indicator
    // column shows ➤ on the current row and each other row's 1-based number.
    void stoppedRowsRedAndIndicator()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        f.addStore(QStringLiteral("S2"), QStringLiteral("停用库"), true);
        f.addStore(QStringLiteral("S3"), QStringLiteral("三号库"));
        auto w = shownList();
        w->cxGrid1->setColumnVisible(2, false);  // taken from the row, shown or not
        QCOMPARE(w->cxGrid1->cellTextColor(1, 0), QColor(255, 0, 0));
        QCOMPARE(w->cxGrid1->cellTextColor(1, 1), QColor(255, 0, 0));
        QVERIFY(w->cxGrid1->cellTextColor(0, 1) != QColor(255, 0, 0));
        QVERIFY(w->cxGrid1->cellTextColor(2, 1) != QColor(255, 0, 0));
        w->btnLast->click();
        // btnLast made row 2 current, so it shows the arrow while rows 0 and 1 show 1 and 2.
        QCOMPARE(w->cxGrid1->indicatorText(2), QStringLiteral("➤"));
        QCOMPARE(w->cxGrid1->indicatorText(0), QStringLiteral("1"));
        QCOMPARE(w->cxGrid1->indicatorText(1), QStringLiteral("2"));
        QVERIFY(w->cxGrid1->indicatorVisible());
        QCOMPARE(w->cxGrid1->emptyText(), QStringLiteral("<空空如也>"));
        QCOMPARE(w->cxGrid1->findPrompt(), QStringLiteral("请输入要搜索的内容......"));
    }

    // btnAutoWidth toggles the grid's auto width, and its caption switches with it each time.
    void autoWidthSwitchesCaption()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        auto w = shownList();
        QCOMPARE(w->btnAutoWidth->text(), QStringLiteral("自动宽度"));
        w->btnAutoWidth->click();
        QVERIFY(w->cxGrid1->columnAutoWidth());
        QCOMPARE(w->btnAutoWidth->text(), QStringLiteral("取消自动宽度"));
        w->btnAutoWidth->click();
        QVERIFY(!w->cxGrid1->columnAutoWidth());
        QCOMPARE(w->btnAutoWidth->text(), QStringLiteral("自动宽度"));
    }

    // A list opened over a query that fails shows one error and stays open with an inactive
    // dataset. btnclose stays enabled, and destroying the window still writes both log words.
    void failingRecordsAreShownAndTheWindowGoesOn()
    {
        BaseWindowsFixture f;
        f.signIn(1);
        std::unique_ptr<TfrmTestList> w(
            TfrmBaseList::create<TfrmTestList>(nullptr, QStringLiteral("select * from tb_no_such_table")));
        w->show();
        QVERIFY(w->isVisible());
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(!w->FDQuery1.active());
        QVERIFY(w->btnclose->isEnabled());
        w.reset();
        QCOMPARE(f.log(), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // flipTick flips a Bool field on row 0 without putting the dataset into edit. It needs no edit
    // right, shows no box and writes no log word.
    void tickFlipsWithoutEditOrLog()
    {
        BaseWindowsFixture f;
        f.signInWith(false, false);
        f.addStore(QStringLiteral("S1"), QStringLiteral("一号库"));
        std::unique_ptr<TfrmTestList> w(TfrmBaseList::create<TfrmTestList>(nullptr));
        // The field is added to the dataset before the window is shown. tb_store has no such
        // column.
        w->FDQuery1.addInMemoryField(QStringLiteral("is_select"), QMetaType::Bool);
        w->show();
        w->flipTick(0, QStringLiteral("is_select"));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("is_select")).toBool(), true);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(f.log(), QStringList{QStringLiteral("浏览")});
    }
};

// The failure count returned here is added to the others in the executable's main.
int runBaseListTests(int argc, char **argv)
{
    tst_BaseList t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_baselist.moc"

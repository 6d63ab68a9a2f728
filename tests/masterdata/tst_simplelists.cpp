// The warehouse, department, employee and unit lists: statements per mode, checks before posting,
// pinyin initials, and the employee's department by picker, by typed code and remembered.

#include "CataloguesFixture.h"
#include "support/Checked.h"

#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListUnit.h"

#include <QToolButton>
#include <memory>

namespace {

// Builds one of the four list windows from its kind; any kind other than store, depart or employee
// gets the unit list. The tests read the window's rows as soon as this returns, so the select
// (picker) mode is set before show, and the listed rows depend on that mode.
std::unique_ptr<TfrmBaseList> makeList(const QString &kind, bool picker)
{
    std::unique_ptr<TfrmBaseList> w;
    if (kind == QLatin1String("store"))
        w.reset(TfrmBaseForm::create<TfrmListStore>(nullptr));
    else if (kind == QLatin1String("depart"))
        w.reset(TfrmBaseForm::create<TfrmListDepart>(nullptr));
    else if (kind == QLatin1String("employee"))
        w.reset(TfrmBaseForm::create<TfrmListEmployee>(nullptr));
    else
        w.reset(TfrmBaseForm::create<TfrmListUnit>(nullptr));
    w->setSelectmode(picker);
    w->show();
    return w;
}

// Maps each test kind to the table its window saves into. It is shared by checksBeforePost, which
// counts new rows, and listedRowsByMode, which inserts rows directly.
const QString kTable[][2] = {{QStringLiteral("store"), QStringLiteral("tb_store")},
                             {QStringLiteral("depart"), QStringLiteral("tb_depart")},
                             {QStringLiteral("employee"), QStringLiteral("tb_employee")},
                             {QStringLiteral("unit"), QStringLiteral("tb_unit")}};

// Returns the table name for a kind by a linear scan, or an empty string when the kind is not in
// kTable.
QString tableOf(const QString &kind)
{
    for (const auto &t : kTable)
        if (t[0] == kind)
            return t[1];
    return {};
}

}  // namespace

class tst_SimpleLists : public QObject {
    Q_OBJECT
private slots:
    // One row per save attempt. A non-empty warning means the save must be refused with exactly
    // that message, and pym is the initials column expected on the saved row. A warehouse and an
    // employee may be saved without a code, but a department may not. A unit name of blanks is
    // saved with empty initials.
    void checksBeforePost_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("warning");  // empty: saved
        QTest::addColumn<QString>("pym");
        // values written "field=value;field=value"; $depart is the department's id
        auto row = [](const char *name, const char *kind, const char *values, const char *warning, const char *pym) {
            // Parses the values text into field/value pairs. For example,
            // "depart_no=D1;depart_name=销售部" gives {depart_no: D1, depart_name: 销售部}. An empty
            // text gives an empty map because empty parts are skipped.
            QVariantMap m;
            for (const QString &pair : QString::fromUtf8(values).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // A pair without '=' gives -1 here, so both key and value become the whole pair.
                const int eq = pair.indexOf(QLatin1Char('='));
                m.insert(pair.left(eq), pair.mid(eq + 1));
            }
            QTest::newRow(name) << QString::fromUtf8(kind) << m << QString::fromUtf8(warning) << QString::fromUtf8(pym);
        };
        row("warehouse without code", "store", "store_name=一号库", "", "YHK");
        row("warehouse without name", "store", "store_no=S1", "请输入仓库名称!", "");
        // The leading and trailing blanks must not reach the initials, so the expected pym is CKA1
        // and not something with spaces.
        row("warehouse name trimmed for initials", "store", "store_name= 仓库A1 ", "", "CKA1");
        row("department without code", "depart", "depart_name=销售部", "请输入部门编号!", "");
        row("department without name", "depart", "depart_no=D1", "请输入部门名称!", "");
        row("department", "depart", "depart_no=D1;depart_name=销售部", "", "XSB");
        row("employee without code", "employee", "depart_id=$depart;emp_name=张三", "", "ZS");
        row("employee without department", "employee", "emp_name=张三", "请输入所属部门!", "");
        row("employee without name", "employee", "depart_id=$depart", "请输入职员名称!", "");
        row("unit without name", "unit", "", "请输入计量单位名称!", "");
        row("unit name of blanks", "unit", "unit_name=  ", "", "");
    }
    // Runs one data row: opens the list in docked mode, starts a new row, fills the fields, clicks
    // save, then checks either the refusal or the stored row.
    void checksBeforePost()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, values);
        QFETCH(QString, warning);
        QFETCH(QString, pym);
        CataloguesFixture f;
        f.signIn(1);
        // Every kind gets this department so that employee rows can link to it through the $depart
        // placeholder.
        const int depart = f.addDepart(QStringLiteral("D0"), QStringLiteral("总部"));
        const QString table = tableOf(kind);
        // Selects only rows made by the save. For departments, ids above the fixture's D0 are
        // counted, so D0 itself is skipped. For other kinds, every row with an id above 0 is
        // counted. concat(is_stop, del) must read "00", meaning a freshly saved row is neither
        // stopped nor deleted.
        const QString newRows = QStringLiteral("select pym, concat(is_stop, del) from %1 where id>%2")
                                    .arg(table)
                                    .arg(kind == QLatin1String("depart") ? depart : 0);
        auto w = makeList(kind, false);
        w->btnNew->click();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            w->FDQuery1.setValue(it.key(), it.value() == QStringLiteral("$depart") ? QVariant(depart) : it.value());
        w->btnSave->click();
        const db::Result rows = f.c->query(newRows);
        // On refusal, the test expects exactly one message, titled with the save caption. The
        // dataset must still be in Insert, so the user can correct the row, and nothing may be
        // written.
        if (!warning.isEmpty()) {
            QCOMPARE(f.p.texts(), QStringList{warning});
            QCOMPARE(f.p.last().title, QStringLiteral("保存"));
            QCOMPARE(w->FDQuery1.state(), db::Dataset::Insert);
            QCOMPARE(rows.rowCount(), 0);
            return;
        }
        QCOMPARE(f.p.texts(QStringLiteral("warning")), QStringList{});
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0).toString(), pym);
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("00"));
        // The operation log for this window must list browse, new and save, in that order.
        QCOMPARE(f.log(w->windowTitle()),
                 (QStringList{QStringLiteral("浏览"), QStringLiteral("新增"), QStringLiteral("保存")}));
    }

    // In docked mode the warehouse, department and employee lists show active and stopped rows,
    // while the picker shows only active ones. The unit list shows stopped units in both modes.
    // Deleted rows (丙) appear in neither mode.
    void listedRowsByMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("docked");
        QTest::addColumn<QStringList>("picked");
        const QStringList both{QStringLiteral("甲"), QStringLiteral("乙")};
        const QStringList active{QStringLiteral("甲")};
        QTest::newRow("warehouses") << QStringLiteral("store") << both << active;
        QTest::newRow("departments") << QStringLiteral("depart") << both << active;
        QTest::newRow("employees") << QStringLiteral("employee") << both << active;
        QTest::newRow("units, stopped ones in every mode") << QStringLiteral("unit") << both << both;
    }
    void listedRowsByMode()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, docked);
        QFETCH(QStringList, picked);
        CataloguesFixture f;
        f.signIn(1);
        const int d = f.addDepart(QStringLiteral("D0"), QStringLiteral("总部"));
        const QString table = tableOf(kind);
        const QString nameColumn = kind == QLatin1String("store")    ? QStringLiteral("store_name")
                                   : kind == QLatin1String("depart") ? QStringLiteral("depart_name")
                                   : kind == QLatin1String("unit")   ? QStringLiteral("unit_name")
                                                                     : QStringLiteral("emp_name");
        // Removes every department, including the fixture's D0, so the department list holds only
        // the three rows inserted below. For the other kinds, D0 stays and is used to link the
        // employees.
        if (kind == QLatin1String("depart"))
            f.c->exec(QStringLiteral("delete from tb_depart"));
        const QStringList all{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
        // The row at index 0 is active, the one at index 1 is stopped (is_stop true), and the one
        // at index 2 is deleted (del true).
        for (int i = 0; i < 3; ++i) {  // active, stopped, deleted
            const int id =
                f.insert(QStringLiteral("insert into %1 (%2, is_stop, del) values (?, ?, ?)").arg(table, nameColumn),
                         {all[i], i == 1, i == 2});
            // Each employee gets the fixture department as a link, so that no listed employee
            // lacks one.
            if (kind == QLatin1String("employee"))
                f.c->exec(QStringLiteral("update tb_employee set depart_id=? where id=?"), {d, id});
        }
        auto w = makeList(kind, false);
        QCOMPARE(fieldValues(w->FDQuery1, nameColumn), docked);
        // nameField must name the same column that the list shows names in.
        QCOMPARE(w->nameField, nameColumn);
        auto picker = makeList(kind, true);
        QCOMPARE(fieldValues(picker->FDQuery1, nameColumn), picked);
    }

    // A typed department code links the employee whether that department is active, stopped or
    // deleted.
    void typedDepartmentCodeLinksAnyDepartment_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("active") << false << false;
        QTest::newRow("stopped") << true << false;
        QTest::newRow("deleted") << false << true;
    }
    // Types D9 into the first employee's department-code cell and checks that the row's id and
    // name were taken from the D9 department. The save must then store that link.
    void typedDepartmentCodeLinksAnyDepartment()
    {
        QFETCH(bool, stopped);
        QFETCH(bool, deleted);
        CataloguesFixture f;
        f.signIn(1);
        const int first = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        const int target = f.addDepart(QStringLiteral("D9"), QStringLiteral("仓储部"), stopped, deleted);
        const int emp = f.addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), first);
        auto w = shownWindow<TfrmListEmployee>();
        // The window has to be active before keys are typed into its grid.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CHECKED(typeIntoCell(*w, 0, QStringLiteral("depart_no"), QStringLiteral("D9")));
        // A matching code links the department without showing any message and puts the dataset
        // into Edit.
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), target);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("仓储部"));
        w->btnSave->click();
        QCOMPARE(f.value(QStringLiteral("tb_employee"), emp, QStringLiteral("depart_id")).toInt(), target);
        QCOMPARE(f.p.last().text, QStringLiteral("职员【张三】保存成功!"));
    }

    // A typed code that contains quote characters matches no department. The test expects one info
    // message titled with the error caption. The typed text stays in depart_no, while depart_id
    // and depart_name keep the old department.
    void unknownDepartmentCodeKeepsTheLink()
    {
        CataloguesFixture f;
        f.signIn(1);
        const int first = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        const int emp = f.addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), first);
        auto w = shownWindow<TfrmListEmployee>();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        CHECKED(typeIntoCell(*w, 0, QStringLiteral("depart_no"), QStringLiteral("X' or '1'='1")));
        QCOMPARE(f.p.count(QStringLiteral("info")), 1);
        QCOMPARE(f.p.last().title, QStringLiteral("错误"));
        QCOMPARE(f.p.last().text, QStringLiteral("请输入正确部门编号!"));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), first);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_no")).toString(), QStringLiteral("X' or '1'='1"));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("总部"));
        w->btnSave->click();
        // Saving after the refused code leaves the stored link on the original department.
        QCOMPARE(f.value(QStringLiteral("tb_employee"), emp, QStringLiteral("depart_id")).toInt(), first);
    }

    // Opens the department picker from the code cell's button. The picker lists only active
    // departments (D2 is stopped and D3 is deleted), so it offers 总部 and 销售部. Selecting the last
    // one copies D4's id, code and name into the employee row.
    void departmentPickerOffersActiveDepartmentsAndHandsOver()
    {
        CataloguesFixture f;
        f.signIn(1);
        const int first = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        f.addDepart(QStringLiteral("D2"), QStringLiteral("停用部"), true);
        f.addDepart(QStringLiteral("D3"), QStringLiteral("删除部"), false, true);
        const int sales = f.addDepart(QStringLiteral("D4"), QStringLiteral("销售部"));
        f.addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), first);
        auto w = shownWindow<TfrmListEmployee>();
        QStringList offered;
        QString pickerTitle;
        // The picker runs modally, so the handler is queued before the button is emitted and runs
        // inside the modal loop. It records what the picker offered, then selects the last row.
        testsupport::onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfrmListDepart *>(m);
            QVERIFY(picker);
            EndModal end{picker};
            pickerTitle = picker->windowTitle();
            offered = fieldValues(picker->FDQuery1, QStringLiteral("depart_name"));
            picker->FDQuery1.last();
            picker->btnSelect->click();
        });
        CHECKED(emit w->cxGrid1->cellButtonClicked(0, w->cxGrid1->columnOf(QStringLiteral("depart_no"))));
        QCOMPARE(pickerTitle, QStringLiteral("部门"));
        QCOMPARE(offered, (QStringList{QStringLiteral("总部"), QStringLiteral("销售部")}));
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Edit);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), sales);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_no")).toString(), QStringLiteral("D4"));
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_name")).toString(), QStringLiteral("销售部"));
        // The picker's own operation log shows browse when it opens and close when it hands over.
        QCOMPARE(f.log(QStringLiteral("部门")), (QStringList{QStringLiteral("浏览"), QStringLiteral("关闭")}));
    }

    // Closing the picker without selecting leaves the employee row in Browse with its department
    // link unchanged.
    void cancelledDepartmentPickerChangesNothing()
    {
        CataloguesFixture f;
        f.signIn(1);
        const int first = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        f.addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), first);
        auto w = shownWindow<TfrmListEmployee>();
        testsupport::onNextModal([&](QWidget *m) { qobject_cast<TfrmBaseList *>(m)->btnclose->click(); });
        // Calls the cell button handler directly instead of emitting through the grid.
        w->cxGrid1DBBandedTableView1depart_noPropertiesButtonClick();
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), first);
    }

    // A saved employee's department is remembered for the next new row. The first save without a
    // department is refused. After depart_no is set to D1 the save succeeds. The next new row then
    // starts with depart_id already set to D1's id but with an empty depart_no, and it saves with
    // that link.
    void nextNewEmployeeTakesTheRememberedDepartment()
    {
        CataloguesFixture f;
        f.signIn(1);
        const int d = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        auto w = shownWindow<TfrmListEmployee>();
        w->btnNew->click();
        QVERIFY(w->FDQuery1.field(QStringLiteral("depart_id")).isNull());
        w->FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("张三"));
        w->btnSave->click();
        QCOMPARE(f.p.texts(), QStringList{QStringLiteral("请输入所属部门!")});
        // Setting only the code, as the cell editor would, is enough for the save to resolve
        // depart_id.
        w->FDQuery1.setValue(QStringLiteral("depart_no"), QStringLiteral("D1"));  // as typed in the cell
        w->btnSave->click();
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        w->btnNew->click();
        QCOMPARE(w->FDQuery1.value(QStringLiteral("depart_id")).toInt(), d);
        QVERIFY(w->FDQuery1.value(QStringLiteral("depart_no")).toString().isEmpty());
        w->FDQuery1.setValue(QStringLiteral("emp_name"), QStringLiteral("李四"));
        w->btnSave->click();
        QCOMPARE(w->FDQuery1.state(), db::Dataset::Browse);
        // Both employees, in insertion order, are stored with the same department id.
        QCOMPARE(f.column(QStringLiteral("select concat(emp_name, ':', depart_id) from tb_employee order by id")),
                 (QStringList{QStringLiteral("张三:%1").arg(d), QStringLiteral("李四:%1").arg(d)}));
    }

    // departId narrows the employee picker to one department. It starts at 0 and is set together
    // with select mode before show, so the first listing is already narrowed. Of the five
    // employees, only 张三 and 钱七 are active members of department a. 李四 belongs to b, 王五 is stopped
    // and 赵六 is deleted.
    void employeePickerNarrowedToOneDepartment()
    {
        CataloguesFixture f;
        f.signIn(1);
        const int a = f.addDepart(QStringLiteral("D1"), QStringLiteral("总部"));
        const int b = f.addDepart(QStringLiteral("D2"), QStringLiteral("销售部"));
        f.addEmployee(QStringLiteral("E1"), QStringLiteral("张三"), a);
        f.addEmployee(QStringLiteral("E2"), QStringLiteral("李四"), b);
        f.addEmployee(QStringLiteral("E3"), QStringLiteral("王五"), a, true);
        f.addEmployee(QStringLiteral("E4"), QStringLiteral("赵六"), a, false, true);
        f.addEmployee(QStringLiteral("E5"), QStringLiteral("钱七"), a);
        std::unique_ptr<TfrmListEmployee> w(TfrmBaseForm::create<TfrmListEmployee>(nullptr));
        QCOMPARE(w->departId, 0);
        w->setSelectmode(true);
        w->departId = a;
        w->show();
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("emp_name")),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("钱七")}));
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("depart_name")),
                 (QStringList{QStringLiteral("总部"), QStringLiteral("总部")}));
    }

    // The employee grid shows its group box, and grouping by depart_name puts that column's
    // caption into it. The warehouse grid hides the box.
    void employeeListShowsTheGroupBox()
    {
        CataloguesFixture f;
        f.signIn(1);
        auto w = shownWindow<TfrmListEmployee>();
        QVERIFY(w->cxGrid1->groupBoxVisible());
        w->cxGrid1->setGroupColumn(w->cxGrid1->columnOf(QStringLiteral("depart_name")));
        QVERIFY(w->cxGrid1->groupBoxText().contains(QStringLiteral("所属部门名称")));
        auto s = shownWindow<TfrmListStore>();
        QVERIFY(!s->cxGrid1->groupBoxVisible());
    }
};

// Runs every private slot of tst_SimpleLists with the given arguments and returns what
// QTest::qExec returns.
int runSimpleListsTests(int argc, char **argv)
{
    tst_SimpleLists t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_simplelists.moc"

// The category tree of the partner and goods lists: narrowing by code prefix, the popup's add,
// rename and delete with their rights, and the category editor's codes and checks.

#include "CataloguesFixture.h"
#include "support/Checked.h"

#include "masterdata/uEditCustomerClass.h"
#include "masterdata/uListTree.h"
#include "platform/ui/DBTreeView.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// The tree layer over the goods, as the goods list uses it.
class TfrmTestTree : public TfrmListTree {
public:
    // Sets the title and adds the one grid column the tests read, goods_name, so fieldValues over
    // FDQuery1 can list the goods the current category covers. The title text 货品 is the same
    // module text that popupNeedsItsRights passes to signInOn.
    explicit TfrmTestTree(QWidget *owner = nullptr) : TfrmListTree(owner)
    {
        setObjectName(QStringLiteral("frmTestTree"));
        setWindowTitle(QStringLiteral("货品"));
        cxGrid1->addColumn(QStringLiteral("品名"), QStringLiteral("goods_name"), 150);
    }

protected:
    // The category table the base class works on; classes() reads the same table to check the
    // codes it writes.
    QString classTable() const override { return QStringLiteral("tb_goods_class"); }
    // Only categories neither stopped nor deleted are loaded, which is why a stopped category has
    // no row in the view (rowOfKey gives -1) while its code still counts when child codes are
    // numbered.
    QString classSql() const override
    {
        return QStringLiteral("select * from tb_goods_class where is_stop=0 and del=0");
    }
    // The goods are filtered the same way as the categories; narrowing to a category happens on
    // top of this list.
    QString recordSql() const override { return QStringLiteral("select * from tb_goods where is_stop=0 and del=0"); }
    // The editor's title when adding; childCodesCountStoppedSiblings compares the caption it sees
    // against this text.
    QString addCaption() const override { return QStringLiteral("新增商品分类"); }
    // The editor's title when renaming, compared in renameKeepsTheCode.
    QString renameCaption() const override { return QStringLiteral("修改货品分类"); }
    // No record dialog is returned; every test here works on the category popup and never opens
    // one.
    TfrmEditClassed *newRecordDialog(int) override { return nullptr; }
};

// Adds goods categories and goods straight through the connection. top is the id of the category
// coded 000, which the fixture's database already holds and which classes() shows as 000:全部:0.
struct TreeFixture : CataloguesFixture {
    int top = 0;
    TreeFixture() { top = c->scalar(QStringLiteral("select id from tb_goods_class where class_no='000'")).toInt(); }
    // Codes are given as written, so a test controls the prefixes the tree narrows by; the
    // returned id is the key that selectKey and currentKey use.
    int addClass(const QString &no, const QString &name, int parent, bool stopped = false)
    {
        return insert(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id, is_stop, del) "
                                     "values (?, ?, ?, ?, 0)"),
                      {no, name, parent, stopped});
    }
    // classId is not checked, so goods can point at 0 or at an id with no category, as in the
    // first test.
    int addGoods(const QString &name, int classId)
    {
        return insert(QStringLiteral("insert into tb_goods (goods_name, class_id, is_stop, del) values (?, ?, 0, 0)"),
                      {name, classId});
    }
    // Each category as code:name:is_stop, ordered by code; "000002001:电线:1" is a stopped first
    // child of 000002, so one comparison checks codes, names and stops together.
    QStringList classes()
    {
        return column(
            QStringLiteral("select concat(class_no, ':', class_name, ':', is_stop) from tb_goods_class "
                           "order by class_no"));
    }
};

// The tree window as the shared helper shows it; each test gets its own and frees it at the end.
std::unique_ptr<TfrmTestTree> shownTree() { return shownWindow<TfrmTestTree>(); }

// Answers the category editor when it opens: the name typed, then the buttons clicked in order.
struct EditorScript {
    // Copied from the editor as soon as it opens, before any step runs, so they hold what the
    // window put there and not what the script typed.
    QString caption, parentShown, nameShown;
    bool opened = false;
    // Arms a handler for the next modal window only; the test must call run before the click that
    // opens the editor, or the modal would wait with no one to answer it.
    void run(const QStringList &steps)
    {
        testsupport::onNextModal([this, steps](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditCustomerClass *>(m);
            QVERIFY(ed);
            EndModal end{ed};
            opened = true;
            caption = ed->windowTitle();
            parentShown = ed->edParent->text();
            nameShown = ed->edName->text();
            for (const QString &s : steps) {
                // Any step other than save, new or cancel is typed into the name, so a category
                // literally named "save" cannot be scripted.
                if (s == QLatin1String("save"))
                    ed->btnsave->click();
                else if (s == QLatin1String("new"))
                    ed->btnSaveNew->click();
                else if (s == QLatin1String("cancel"))
                    ed->btncancel->click();
                else
                    ed->edName->setText(s);
            }
        });
    }
};

}  // namespace

class tst_CategoryTree : public QObject {
    Q_OBJECT
private slots:
    // On opening, the top category is selected and expanded and the goods are not narrowed: goods
    // in class 0 and in the missing class 999 show too, three in all.
    void topCategoryListsEverythingAndHasNoSibling()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        f.addGoods(QStringLiteral("螺丝"), a);
        f.addGoods(QStringLiteral("无类"), 0);
        f.addGoods(QStringLiteral("错类"), 999);
        auto w = shownTree();
        QCOMPARE(w->dxDBTreeView1->nodeTexts(), (QStringList{QStringLiteral("全部"), QStringLiteral("五金")}));
        QVERIFY(w->dxDBTreeView1->isExpanded(w->dxDBTreeView1->model()->index(0, 0)));
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), f.top);
        // N1 (新增同级) is off while the top category is current and comes back on for any category
        // below it.
        QVERIFY(!w->N1->isEnabled());
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")),
                 (QStringList{QStringLiteral("螺丝"), QStringLiteral("无类"), QStringLiteral("错类")}));
        w->dxDBTreeView1->selectKey(a);
        QVERIFY(w->N1->isEnabled());
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("螺丝")});
        w->dxDBTreeView1->selectKey(f.top);
        QVERIFY(!w->N1->isEnabled());
        // Going back to the top gives the full list again, 3 records.
        QCOMPARE(w->FDQuery1.recordCount(), 3);
    }

    // A category lists the goods of every code that starts with its own: 000001 covers 000001001
    // and the stopped 000001002, so 钉子 shows under 五金 though its category is not in the tree, and
    // 000002's 电线 does not.
    void categoryListsTheRecordsOfEveryCategoryBelowIt()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        const int a1 = f.addClass(QStringLiteral("000001001"), QStringLiteral("螺丝类"), a);
        const int a2 = f.addClass(QStringLiteral("000001002"), QStringLiteral("停用类"), a, true);
        const int b = f.addClass(QStringLiteral("000002"), QStringLiteral("电料"), f.top);
        f.addGoods(QStringLiteral("锤子"), a);
        f.addGoods(QStringLiteral("螺丝"), a1);
        f.addGoods(QStringLiteral("钉子"), a2);
        f.addGoods(QStringLiteral("电线"), b);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(a);
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")),
                 (QStringList{QStringLiteral("锤子"), QStringLiteral("螺丝"), QStringLiteral("钉子")}));
        w->dxDBTreeView1->selectKey(a1);
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("螺丝")});
        QCOMPARE(w->dxDBTreeView1->pathOf(a1), QStringLiteral("全部/五金/螺丝类"));
        QVERIFY(w->dxDBTreeView1->rowOfKey(a2) < 0);  // stopped: not in the tree
    }

    // A child's code is its parent's code plus three digits, counted over all the siblings: the
    // stopped 000002001 keeps its number, so the next child becomes 000002002 and the same name is
    // allowed twice.
    void childCodesCountStoppedSiblings()
    {
        TreeFixture f;
        f.signIn(1);
        f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        const int b = f.addClass(QStringLiteral("000002"), QStringLiteral("电料"), f.top);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(b);
        EditorScript ed;
        ed.run({QStringLiteral("电线"), QStringLiteral("save")});
        CHECKED(w->N2Click());
        QVERIFY(ed.opened);
        QCOMPARE(ed.caption, QStringLiteral("新增商品分类"));
        QCOMPARE(ed.parentShown, QStringLiteral("电料"));
        QCOMPARE(f.p.texts(), QStringList{QStringLiteral("保存成功!")});
        // the new category stopped, then a sibling added beside it
        const int wire = f.c->scalar(QStringLiteral("select id from tb_goods_class where class_name='电线'")).toInt();
        // Stopped straight in the database, behind the window, before FDQuery2 is refreshed and
        // the parent selected again.
        f.c->exec(QStringLiteral("update tb_goods_class set is_stop=1 where id=?"), {wire});
        w->FDQuery2.refresh();
        w->dxDBTreeView1->selectKey(b);
        EditorScript ed2;
        ed2.run({QStringLiteral("电线"), QStringLiteral("save")});
        CHECKED(w->N2Click());  // a second child of 电料
        QCOMPARE(f.classes(), (QStringList{QStringLiteral("000:全部:0"), QStringLiteral("000001:五金:0"),
                                           QStringLiteral("000002:电料:0"), QStringLiteral("000002001:电线:1"),
                                           QStringLiteral("000002002:电线:0")}));
        // After adding a child the selection stays on the parent b.
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), b);
        QVERIFY(w->dxDBTreeView1->nodeTexts().contains(QStringLiteral("电线")));
    }

    // With nothing chosen the top stays selected, so N2 adds under 000 and gives 000002; N1 beside
    // 五金 also goes under the top and takes the next number, 000003.
    void siblingAndTopChildCodes()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        auto w = shownTree();
        EditorScript ed;
        ed.run({QStringLiteral("电料"), QStringLiteral("save")});
        CHECKED(w->N2Click());  // under the top category
        QCOMPARE(ed.parentShown, QStringLiteral("全部"));
        w->dxDBTreeView1->selectKey(a);
        EditorScript sib;
        sib.run({QStringLiteral("工具"), QStringLiteral("save")});
        CHECKED(w->N1Click());  // beside 五金: under the top category too
        QCOMPARE(sib.parentShown, QStringLiteral("全部"));
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), a);
        QCOMPARE(f.classes(), (QStringList{QStringLiteral("000:全部:0"), QStringLiteral("000001:五金:0"),
                                           QStringLiteral("000002:电料:0"), QStringLiteral("000003:工具:0")}));
    }

    // A category whose parent is stopped shows at the top level, yet a sibling added beside it
    // still goes under its real parent: 螺母 becomes 000001002 with 五金 as its parent.
    void siblingOfACategoryUnderAStoppedParentGoesUnderThatParent()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top, true);
        const int b = f.addClass(QStringLiteral("000001001"), QStringLiteral("螺丝"), a);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(b);  // shown at the top: its parent is stopped
        EditorScript sib;
        sib.run({QStringLiteral("螺母"), QStringLiteral("save")});
        CHECKED(w->N1Click());
        QCOMPARE(sib.parentShown, QStringLiteral("五金"));
        QCOMPARE(f.classes(), (QStringList{QStringLiteral("000:全部:0"), QStringLiteral("000001:五金:1"),
                                           QStringLiteral("000001001:螺丝:0"), QStringLiteral("000001002:螺母:0")}));
    }

    // Save-and-new saves and leaves the editor open for the next name, so two names in one session
    // give two successes and the consecutive codes 000001 and 000002; cancel then closes it.
    void saveAndNewGivesConsecutiveCodes()
    {
        TreeFixture f;
        f.signIn(1);
        auto w = shownTree();
        EditorScript ed;
        ed.run({QStringLiteral("五金"), QStringLiteral("new"), QStringLiteral("电料"), QStringLiteral("new"),
                QStringLiteral("cancel")});
        CHECKED(w->N2Click());
        QCOMPARE(f.p.texts(), (QStringList{QStringLiteral("保存成功!"), QStringLiteral("保存成功!")}));
        QCOMPARE(f.classes(), (QStringList{QStringLiteral("000:全部:0"), QStringLiteral("000001:五金:0"),
                                           QStringLiteral("000002:电料:0")}));
        QCOMPARE(w->dxDBTreeView1->nodeTexts(),
                 (QStringList{QStringLiteral("全部"), QStringLiteral("五金"), QStringLiteral("电料")}));
    }

    // Saving with no name shows an info box and leaves the editor open with its dataset still
    // inserting; a name of two blanks is not refused and is saved as typed, "000001:  :0".
    void emptyNameIsRefusedAndTheEditorStays()
    {
        TreeFixture f;
        f.signIn(1);
        auto w = shownTree();
        bool stillOpen = false;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditCustomerClass *>(m);
            EndModal end{ed};
            ed->btnsave->click();
            stillOpen = ed->isVisible() && ed->FDQuery1.state() == db::Dataset::Insert;
            ed->edName->setText(QStringLiteral("  "));  // blanks pass
            ed->btnsave->click();
        });
        w->N2Click();
        QVERIFY(stillOpen);
        QCOMPARE(f.p.shown.first().kind, QStringLiteral("info"));
        QCOMPARE(f.p.shown.first().title, QStringLiteral("保存失败"));
        QCOMPARE(f.p.shown.first().text, QStringLiteral("请输入分类名称!"));
        QCOMPARE(f.classes().last(), QStringLiteral("000001:  :0"));
    }

    // Renaming changes only the name: 000001001 stays, the editor shows the old name and the
    // parent's name, and the selection stays on the renamed category.
    void renameKeepsTheCode()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        const int a1 = f.addClass(QStringLiteral("000001001"), QStringLiteral("螺丝"), a);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(a1);
        EditorScript ed;
        ed.run({QStringLiteral("螺钉"), QStringLiteral("save")});
        CHECKED(w->N3Click());
        QCOMPARE(ed.caption, QStringLiteral("修改货品分类"));
        QCOMPARE(ed.parentShown, QStringLiteral("五金"));
        QCOMPARE(ed.nameShown, QStringLiteral("螺丝"));
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), a1);
        QVERIFY(w->dxDBTreeView1->nodeTexts().contains(QStringLiteral("螺钉")));
        // the top category shows its own name as the parent and keeps 000
        w->dxDBTreeView1->selectKey(f.top);
        EditorScript top;
        top.run({QStringLiteral("所有货品"), QStringLiteral("save")});
        CHECKED(w->N3Click());
        QCOMPARE(top.parentShown, QStringLiteral("全部"));
        QCOMPARE(f.classes(), (QStringList{QStringLiteral("000:所有货品:0"), QStringLiteral("000001:五金:0"),
                                           QStringLiteral("000001001:螺钉:0")}));
    }

    // "yes" and "no" are the answers given to the delete question.
    void deleteStopsTheCategoryAndSelectsItsParent_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Deleting asks first and, on yes, only sets is_stop: the code stays, the node leaves the tree
    // and the parent is selected. Either way 螺丝钉 still shows, under 五金 through the prefix 000001
    // or under 螺丝 itself.
    void deleteStopsTheCategoryAndSelectsItsParent()
    {
        QFETCH(bool, answer);
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        const int a1 = f.addClass(QStringLiteral("000001001"), QStringLiteral("螺丝"), a);
        f.addGoods(QStringLiteral("螺丝钉"), a1);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(a1);
        f.p.answers = {answer};
        w->N4Click();
        QCOMPARE(f.p.texts(QStringLiteral("question")), QStringList{QStringLiteral("确定要删除螺丝吗？")});
        QCOMPARE(f.p.last().title, QStringLiteral("删除"));
        QCOMPARE(f.value(QStringLiteral("tb_goods_class"), a1, QStringLiteral("is_stop")).toBool(), answer);
        QCOMPARE(f.value(QStringLiteral("tb_goods_class"), a1, QStringLiteral("class_no")).toString(),
                 QStringLiteral("000001001"));
        QCOMPARE(w->dxDBTreeView1->nodeTexts().contains(QStringLiteral("螺丝")), !answer);
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), answer ? a : a1);
        // its goods still appear under the parent
        QCOMPARE(fieldValues(w->FDQuery1, QStringLiteral("goods_name")), QStringList{QStringLiteral("螺丝钉")});
    }

    // Each row grants every right except the one its popup item needs: the three adding and
    // renaming items need can_edit, delete needs can_del.
    void popupNeedsItsRights_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("del");
        QTest::newRow("新增同级 without can_edit") << QStringLiteral("N1") << false << true;
        QTest::newRow("新增下级 without can_edit") << QStringLiteral("N2") << false << true;
        QTest::newRow("修改 without can_edit") << QStringLiteral("N3") << false << true;
        QTest::newRow("删除 without can_del") << QStringLiteral("N4") << true << false;
    }
    // Each refused item shows the same rights message and adds nothing: 2 categories remain, the
    // top and 五金.
    void popupNeedsItsRights()
    {
        QFETCH(QString, item);
        QFETCH(bool, edit);
        QFETCH(bool, del);
        TreeFixture f;
        f.signInOn(QStringLiteral("货品"), edit, del);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(a);
        QAction *act = item == QLatin1String("N1")   ? w->N1
                       : item == QLatin1String("N2") ? w->N2
                       : item == QLatin1String("N3") ? w->N3
                                                     : w->N4;
        act->trigger();  // no editor opens: a modal one would hang the test
        QCOMPARE(f.p.texts(), QStringList{QStringLiteral("您没有操作此项目的权限！")});
        QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
        QCOMPARE(f.classes().size(), 2);
    }

    // 000001001 is already two levels below the top, so adding a child to it is refused with an
    // error naming the two levels before the editor opens; the 3 categories and the selection stay
    // as they were.
    void categoryBelowTheSecondLevelIsRefused()
    {
        TreeFixture f;
        f.signIn(1);
        const int a = f.addClass(QStringLiteral("000001"), QStringLiteral("五金"), f.top);
        const int a1 = f.addClass(QStringLiteral("000001001"), QStringLiteral("螺丝"), a);
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(a1);
        w->N2Click();  // refused before the editor opens
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(f.p.last().text.contains(QStringLiteral("两级")));
        QCOMPARE(f.classes().size(), 3);
        QCOMPARE(w->dxDBTreeView1->currentKey().toInt(), a1);
        QVERIFY(w->dxDBTreeView1->follow());
    }

    // The top gets 999 children coded 000001 to 000999; a thousandth would need a fourth digit, so
    // saving it is refused with an error naming 999 while the editor stays open to be cancelled;
    // 1000 rows remain, the top plus the 999.
    void thousandthChildIsRefusedAndTheEditorStays()
    {
        TreeFixture f;
        f.signIn(1);
        // lpad(i, 3, '0') turns 1 into 001, so the codes run 000001 to 000999 with parent top.
        f.c->exec(QStringLiteral("insert into tb_goods_class (class_no, class_name, parent_id, is_stop, del) "
                                 "with recursive n(i) as (select 1 union all select i+1 from n where i<999) "
                                 "select concat('000', lpad(i, 3, '0')), concat('c', i), ?, 0, 0 from n"),
                  {f.top});
        auto w = shownTree();
        w->dxDBTreeView1->selectKey(f.top);
        bool stillOpen = false;
        testsupport::onNextModal([&](QWidget *m) {
            auto *ed = qobject_cast<TfrmEditCustomerClass *>(m);
            EndModal end{ed};
            ed->edName->setText(QStringLiteral("又一类"));
            ed->btnsave->click();
            stillOpen = ed->isVisible() && ed->FDQuery1.state() == db::Dataset::Insert;
            ed->btncancel->click();
        });
        w->N2Click();
        QVERIFY(stillOpen);
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QVERIFY(f.p.last().text.contains(QStringLiteral("999")));
        QCOMPARE(f.c->scalar(QStringLiteral("select count(*) from tb_goods_class")).toInt(), 1000);
    }
};

// Returns what QTest::qExec reports; main adds it to the totals of the other test classes in the
// same executable.
int runCategoryTreeTests(int argc, char **argv)
{
    tst_CategoryTree t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_categorytree.moc"

/*
 * Puts a category tree, fed by FDQuery2, to the left of the record grid, and reloads FDQuery1 when
 * the selected category changes. The records shown are those whose category code starts with the
 * selected category's code, or all of them for code "000". Subclasses supply the tables, SQL,
 * captions and record dialog. The popup adds, renames and soft-deletes categories through
 * TfrmEditCustomerClass. Each of those actions remembers the current category and locates it again
 * after FDQuery2 is refreshed. The new and edit buttons open the subclass's record dialog, preset
 * with the selected category.
 */
#include "uListTree.h"

#include "uEditClassed.h"
#include "uEditCustomerClass.h"
#include "core/uBaseEdit.h"
#include "core/uFunction.h"

#include "core/Numbering.h"
#include "platform/ui/DBTreeView.h"
#include "platform/ui/Grid.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <memory>

TfrmListTree::TfrmListTree(QWidget *parent) : TfrmBaseList(parent)
{
    // FDQuery2 shares FDQuery1's connection when FDQuery1 has one.
    if (FDQuery1.connection())
        FDQuery2.setConnection(FDQuery1.connection());
    FDQuery2.setObjectName(QStringLiteral("FDQuery2"));

    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    dxDBTreeView1 = new ui::DBTreeView(cxSplitter1);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setDataset(&FDQuery2, QStringLiteral("id"), QStringLiteral("parent_id"),
                              QStringLiteral("class_name"));
    // The splitter takes the grid's place in the layout, and the grid moves into its right pane.
    layout()->replaceWidget(cxGrid1, cxSplitter1);
    cxSplitter1->addWidget(dxDBTreeView1);
    cxSplitter1->addWidget(cxGrid1);
    // Extra width goes to the grid; the tree starts at 241 pixels and never gets narrower than
    // 120.
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({241, 796});
    dxDBTreeView1->setMinimumWidth(120);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("新增同级"), this, [this] { N1Click(); });
    N2 = PopupMenu1->addAction(QStringLiteral("新增下级"), this, [this] { N2Click(); });
    N3 = PopupMenu1->addAction(QStringLiteral("修改"), this, [this] { N3Click(); });
    N4 = PopupMenu1->addAction(QStringLiteral("删除"), this, [this] { N4Click(); });
    dxDBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup opens only when a tree node is current.
    connect(dxDBTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (dxDBTreeView1->currentKey().isValid())
            PopupMenu1->popup(dxDBTreeView1->viewport()->mapToGlobal(pos));
    });
    connect(dxDBTreeView1, &ui::DBTreeView::currentKeyChanged, this, [this] {
        // While opendata reopens FDQuery2, m_opening stops the tree from reloading the records in
        // the middle of the open.
        if (!m_opening)
            runStep(this, [this] { dxDBTreeView1Change(); });
    });
}

// The tree is a child widget and is deleted by QWidget after the FDQuery2 member is gone, so it is
// detached first.
TfrmListTree::~TfrmListTree() { dxDBTreeView1->setDataset(nullptr, {}, {}, {}); }

void TfrmListTree::opendata()
{
    m_opening = true;
    try {
        FDQuery2.close();
        FDQuery2.open(classSql());
        FDQuery1.close();
        FDQuery1.open(recordSql());
    } catch (...) {
        // The flag is cleared before rethrowing, so a failed open does not silence later tree
        // changes.
        m_opening = false;
        throw;
    }
    m_opening = false;
    // "新增同级" is disabled while the category named "全部" is selected.
    N1->setEnabled(className() != QStringLiteral("全部"));
}

void TfrmListTree::FormShow()
{
    TfrmBaseList::FormShow();
    expandTree();
}

void TfrmListTree::expandTree() { dxDBTreeView1->expandAll(); }

int TfrmListTree::classId() const
{
    return FDQuery2.active() && !FDQuery2.isEmpty() ? FDQuery2.field(QStringLiteral("id")).asInteger() : 0;
}

QString TfrmListTree::className() const
{
    return FDQuery2.active() && !FDQuery2.isEmpty() ? FDQuery2.field(QStringLiteral("class_name")).asString()
                                                    : QString();
}

QString TfrmListTree::classNameOf(const QVariant &id) const
{
    const int r = dxDBTreeView1->rowOfKey(id);
    // rowOfKey's result is used as a record index into FDQuery2; -1 gives an empty name.
    return r < 0 ? QString() : FDQuery2.valueAt(r, FDQuery2.field(QStringLiteral("class_name")).index()).toString();
}

QString TfrmListTree::classNoOf(const QVariant &id) const
{
    const int r = dxDBTreeView1->rowOfKey(id);
    return r < 0 ? QString() : FDQuery2.valueAt(r, FDQuery2.field(QStringLiteral("class_no")).index()).toString();
}

void TfrmListTree::dxDBTreeView1Change()
{
    N1->setEnabled(className() != QStringLiteral("全部"));
    getDataFromClass();
}

void TfrmListTree::getDataFromClass()
{
    FDQuery1.close();
    // With no categories loaded, the code "000" falls back to the full record list.
    const QString code = FDQuery2.active() && !FDQuery2.isEmpty()
                             ? FDQuery2.field(QStringLiteral("class_no")).asString()
                             : QStringLiteral("000");
    if (code == QLatin1String("000")) {
        FDQuery1.open(recordSql());
        return;
    }
    // the records of this category and of every category below it, stopped ones too
    FDQuery1.open(recordSql()
                      + QStringLiteral(" and class_id in (select id from %1 where left(class_no, char_length(?))=?)")
                            .arg(db::quoteName(classTable())),
                  {code, code});
}

void TfrmListTree::addClass(bool child)
{
    // Adding needs the can_edit right and a current category.
    if (!checkRight(QStringLiteral("can_edit")) || !FDQuery2.active() || FDQuery2.isEmpty())
        return;
    std::unique_ptr<TfrmEditCustomerClass> ed(TfrmBaseForm::create<TfrmEditCustomerClass>(this));
    ed->setWindowTitle(addCaption());
    ed->tableName = classTable();
    dxDBTreeView1->setFollow(false);
    // parentOf can move FDQuery2 through locate, so the starting category is kept in order to
    // return to it.
    const QVariant back = FDQuery2.value(QStringLiteral("id"));
    runStep(this, [&] {
        // A child goes under the current category; a sibling goes under the current category's
        // parent.
        ed->parentInfo = parentOf(child ? back : FDQuery2.value(QStringLiteral("parent_id")));
        FDQuery2.locate(QStringLiteral("id"), back);
        // refused before the editor opens: a level too deep
        numbering::childCode(ed->parentInfo.code, 0);
        // The condition 1>2 opens an empty result that still has the table's columns, so append
        // gives a blank row.
        ed->FDQuery1.open(QStringLiteral("select * from %1 where 1>2").arg(db::quoteName(classTable())));
        ed->FDQuery1.append();
        const int result = ed->exec();
        // The tree is also refreshed when the editor is closed without OK but had already saved
        // changes.
        if (result == QDialog::Accepted || ed->changeCount() > 0)
            FDQuery2.refresh();
    });
    // Locating runs as a separate step, so it still happens when the first step failed.
    runStep(this, [&] { FDQuery2.locate(QStringLiteral("id"), back); });
    dxDBTreeView1->setFollow(true);
    expandTree();
}

Tparent TfrmListTree::parentOf(const QVariant &parentId)
{
    Tparent p;
    // A null parentId uses the current row (the top category); a successful locate leaves FDQuery2
    // on the parent row.
    if (parentId.isNull() || FDQuery2.locate(QStringLiteral("id"), parentId)) {
        p.id = FDQuery2.field(QStringLiteral("id")).asInteger();
        p.code = FDQuery2.field(QStringLiteral("class_no")).asString();
        p.name = FDQuery2.field(QStringLiteral("class_name")).asString();
        return p;
    }
    // A parent that is not in the tree, for example a stopped one, is read from the table
    // directly.
    const db::Result r = FDQuery2.connection()->query(QStringLiteral(
                                                          "select id, class_no, class_name from %1 where id=?")
                                                          .arg(db::quoteName(classTable())),
                                                      {parentId});
    if (r.isEmpty())
        throw db::Error(QStringLiteral("上级分类已不存在，请刷新后再试!"));
    p.id = r.value(0, QStringLiteral("id")).toInt();
    p.code = r.value(0, QStringLiteral("class_no")).toString();
    p.name = r.value(0, QStringLiteral("class_name")).toString();
    return p;
}

void TfrmListTree::N1Click() { addClass(false); }
void TfrmListTree::N2Click() { addClass(true); }

void TfrmListTree::N3Click()
{
    if (!checkRight(QStringLiteral("can_edit")) || !FDQuery2.active() || FDQuery2.isEmpty())
        return;
    std::unique_ptr<TfrmEditCustomerClass> ed(TfrmBaseForm::create<TfrmEditCustomerClass>(this));
    ed->setWindowTitle(renameCaption());
    ed->tableName = classTable();
    const QVariant id = FDQuery2.value(QStringLiteral("id"));
    const QVariant parentId = FDQuery2.value(QStringLiteral("parent_id"));
    dxDBTreeView1->setFollow(false);
    runStep(this, [&] {
        ed->parentInfo = parentOf(parentId);  // the top category names itself
        FDQuery2.locate(QStringLiteral("id"), id);
        // Only the edited category's row is opened, then put into edit mode.
        ed->FDQuery1.open(QStringLiteral("select * from %1 where id=?").arg(db::quoteName(classTable())), {id});
        ed->FDQuery1.edit();
        ed->edName->setText(ed->FDQuery1.field(QStringLiteral("class_name")).asString());
        const int result = ed->exec();
        if (result == QDialog::Accepted || ed->changeCount() > 0)
            FDQuery2.refresh();
    });
    runStep(this, [&] { FDQuery2.locate(QStringLiteral("id"), id); });
    dxDBTreeView1->setFollow(true);
}

void TfrmListTree::N4Click()
{
    if (!checkRight(QStringLiteral("can_del")) || !FDQuery2.active() || FDQuery2.isEmpty())
        return;
    if (!askYesNo(this, QStringLiteral("删除"),
                  QStringLiteral("确定要删除") + FDQuery2.field(QStringLiteral("class_name")).asString()
                      + QStringLiteral("吗？")))
        return;
    QVariant parentId;
    // Deleting only sets is_stop; on a failed post, cancel drops the edit before rethrowing.
    const bool stopped = runStep(this, [&] {
        parentId = FDQuery2.value(QStringLiteral("parent_id"));
        FDQuery2.edit();
        try {
            FDQuery2.setValue(QStringLiteral("is_stop"), true);
            FDQuery2.post();
        } catch (...) {
            FDQuery2.cancel();
            throw;
        }
    });
    // Nothing is refreshed when the stop was not saved.
    if (!stopped)
        return;
    runStep(this, [&] {
        FDQuery2.refresh();
        expandTree();
        // After the refresh, the parent of the removed category becomes current.
        FDQuery2.locate(QStringLiteral("id"), parentId);
    });
}

void TfrmListTree::openRecordDialog(int id)
{
    // The subclass creates the dialog; the unique_ptr deletes it when this method returns.
    std::unique_ptr<TfrmEditClassed> ed(newRecordDialog(id));
    ed->ID = id;
    // The dialog gets the tree's selected category, with 0 and an empty name when there is none.
    ed->classID = classId();
    ed->className = className();
    // If opening or append/edit fails, the dialog is not shown.
    if (!runStep(this, [&] {
            ed->openData();
            if (id == 0)
                ed->FDQuery1.append();
            else
                ed->FDQuery1.edit();
        }))
        return;
    ed->exec();
    // The records are reloaded only when the dialog saved something.
    if (ed->changeCount() > 0)
        runStep(this, [this] { FDQuery1.refresh(); });
}

void TfrmListTree::btnNewClick()
{
    if (!checkRight(QStringLiteral("can_edit")))
        return;
    openRecordDialog(0);
}

void TfrmListTree::btnEditClick()
{
    // Editing needs the can_edit right and a current record.
    if (!checkRight(QStringLiteral("can_edit")) || !FDQuery1.active() || FDQuery1.isEmpty())
        return;
    openRecordDialog(FDQuery1.field(QStringLiteral("id")).asInteger());
}

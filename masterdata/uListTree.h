#pragma once
// The list windows filed under a category tree (partners and goods): the tree at the left over the
// categories in FDQuery2, the records of the selected category and every category below it at the
// right, and the tree's popup that adds, renames and deletes categories through the category editor.

#include "core/uBaseList.h"

#include <QString>

class QMenu;
class QAction;
class QSplitter;
class TfrmEditClassed;
namespace ui {
class DBTreeView;
}

// The parent of the category being added or edited.
struct Tparent {
    int id = 0;
    QString code;
    QString name;
};

class TfrmListTree : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListTree(QWidget *parent = nullptr);
    ~TfrmListTree() override;

    // Reloads the records for the selected category.
    void getDataFromClass();
    void opendata() override;

    ui::DBTreeView *dxDBTreeView1;
    QSplitter *cxSplitter1;
    db::Dataset FDQuery2;  // the categories shown in the tree
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N3, *N4;  // "新增同级", "新增下级", "修改", "删除"

public slots:
    // The record dialog: a new record in the selected category, or the current record.
    void btnNewClick() override;
    void btnEditClick() override;
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

protected:
    // What differs between the two trees.
    virtual QString classTable() const = 0;                // tb_goods_class, tb_customer_class
    virtual QString classSql() const = 0;                  // the categories listed in the tree
    virtual QString recordSql() const = 0;                 // the full list of records
    virtual QString addCaption() const = 0;                // editor caption when adding
    virtual QString renameCaption() const = 0;             // editor caption when renaming
    virtual TfrmEditClassed *newRecordDialog(int id) = 0;  // the record dialog, captioned for id (0: new)

    void FormShow() override;
    virtual void dxDBTreeView1Change();
    // The selected category's id and name (0 and empty when none).
    int classId() const;
    QString className() const;
    // class_name (and class_no) of a record's category among the categories in the tree.
    QString classNameOf(const QVariant &classId) const;
    QString classNoOf(const QVariant &classId) const;

private:
    void addClass(bool child);
    // The category parentId names: its tree row, or its table row when it is stopped and not in the tree;
    // the current tree row when parentId is empty (the top category).
    Tparent parentOf(const QVariant &parentId);
    void openRecordDialog(int id);
    void expandTree();
    bool m_opening = false;
};

#pragma once
// A tree over the rows of a dataset: each row a node, its key field naming it, its parent field
// naming the parent node (NULL or a key not in the rows: a top node), its list field the node text.
// The nodes are read again whenever the dataset is opened, closed or refreshed. Selecting a node
// makes its row the dataset's current row. The tree is for choosing only: node texts are not
// edited in place and no key deletes a node.

#include "platform/db/Dataset.h"

#include <QPointer>
#include <QTreeWidget>

namespace ui {

class DBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DBTreeView(QWidget *parent = nullptr);

    void setDataset(db::Dataset *ds);
    db::Dataset *dataset() const { return m_ds; }
    QString keyField = QStringLiteral("id");
    QString parentField = QStringLiteral("parent_id");
    QString listField = QStringLiteral("class_name");

    // Reads the nodes from the dataset's rows.
    void reload();
    // The node of a key; nullptr when absent.
    QTreeWidgetItem *itemOfKey(const QVariant &key) const;
    QVariant keyOf(const QTreeWidgetItem *item) const;
    // The dataset row of a node; -1 when none.
    int rowOf(const QTreeWidgetItem *item) const;
    // Selects the node of the dataset's current row.
    void followDataset();

signals:
    // A node was double-clicked; its row is the dataset's current row.
    void nodeDoubleClicked(QTreeWidgetItem *item);
    // The tree lost the focus.
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem *cur);
    QPointer<db::Dataset> m_ds;
    bool m_loading = false;
};

}  // namespace ui

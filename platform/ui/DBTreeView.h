#pragma once
// A tree over the rows of a dataset: each row a node, its key field naming it, its parent field
// naming the parent node (NULL or a key not in the rows: a top node), its list field the node text.
// The nodes are read again whenever the dataset is opened, closed or refreshed, or gains or loses a
// row. Selecting a node makes its row the dataset's current row, and moving the dataset selects the
// node (setFollow(false) holds both while the caller moves the dataset about). The tree is for
// choosing only: node texts are not edited in place and no key deletes a node.
//
// Drop-down use (setDropDown(true)): hidden until dropDownBelow() shows it under an edit, as wide as
// the edit, fully expanded and focused; it hides itself when it loses the focus or on Escape.

#include "platform/db/Dataset.h"

#include <QPointer>
#include <QTreeWidget>

namespace ui {

class DBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DBTreeView(QWidget *parent = nullptr);

    void setDataset(db::Dataset *ds);
    void setDataset(db::Dataset *ds, const QString &key, const QString &parent, const QString &list);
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
    // The dataset row of a key; -1 when absent.
    int rowOfKey(const QVariant &key) const;
    // Selects the node of the dataset's current row.
    void followDataset();

    // Whether selection and the dataset's current row follow each other (on at start).
    void setFollow(bool on);
    bool follow() const { return m_follow; }
    QVariant currentKey() const { return keyOf(currentItem()); }
    void selectKey(const QVariant &key);
    QStringList nodeTexts() const;              // every node's text, depth first
    QString pathOf(const QVariant &key) const;  // texts from the top node down, joined by "/"

    void setDropDown(bool on);
    // Shows the tree below the edit (gap pixels under its bottom edge), as wide as the edit.
    void dropDownBelow(QWidget *edit, int gap = 1, int height = 260);

signals:
    // A node was double-clicked; its row is the dataset's current row.
    void nodeDoubleClicked(QTreeWidgetItem *item);
    // The tree lost the focus.
    void exited();
    // The selected node changed to another key (not while the tree is held).
    void currentKeyChanged(const QVariant &key);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem *cur);
    void keyChanged();
    QPointer<db::Dataset> m_ds;
    QVariant m_lastKey;
    bool m_loading = false;
    bool m_follow = true;
    bool m_dropDown = false;
};

}  // namespace ui

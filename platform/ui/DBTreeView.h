#pragma once
// A tree over the rows of a dataset: each row is a node, found under the row whose key its parent
// field names (a row whose parent is empty or not loaded is a top node), shown by its text field.
//
// Docked use: selecting a node makes its row the dataset's current row, and moving the dataset
// selects the node (setFollow(false) holds both while the caller moves the dataset about).
// Drop-down use (setDropDown(true)): hidden until dropDownBelow() shows it under an edit, as wide
// as the edit, fully expanded and focused; it hides when it loses the focus. A double click names
// the row in nodeDoubleClicked either way.

#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

namespace db {
class Dataset;
}

namespace ui {

class DBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DBTreeView(QWidget *parent = nullptr);

    void setDataset(db::Dataset *ds, const QString &keyField, const QString &parentField, const QString &textField);
    db::Dataset *dataset() const { return m_ds; }

    // Whether selection and the dataset's current row follow each other (on at start).
    void setFollow(bool on);
    bool follow() const { return m_follow; }

    // Key of the selected node (invalid when none) and the dataset row of a key (-1 when absent).
    QVariant currentKey() const;
    int rowOfKey(const QVariant &key) const;
    QStringList nodeTexts() const;      // every node's text, depth first
    QString pathOf(const QVariant &key) const;  // texts from the top node down, joined by "/"
    void selectKey(const QVariant &key);

    void setDropDown(bool on);
    // Shows the drop-down tree below the widget (gap pixels under its bottom edge), as wide as it.
    void dropDownBelow(QWidget *edit, int gap = 1, int height = 260);

public slots:
    void rebuild();

signals:
    void currentKeyChanged(const QVariant &key);  // the selected node changed to another key
    void nodeDoubleClicked(int dsRow);

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem *cur);
    void onDatasetCurrentChanged();
    QTreeWidgetItem *itemOf(const QVariant &key) const;
    QPointer<db::Dataset> m_ds;
    QString m_key, m_parent, m_text;
    QVariant m_lastKey;
    bool m_follow = true;
    bool m_dropDown = false;
    bool m_syncing = false;
};

}  // namespace ui

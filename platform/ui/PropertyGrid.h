#pragma once
// A vertical property grid: rows of caption and data-aware editor over the current record of a
// dataset, in collapsible groups. Enter and Tab go to the next row; it never moves to another record.

#include "GridColumn.h"

#include <QTreeWidget>

namespace db {
class Dataset;
}

namespace ui {

class PropertyGrid : public QTreeWidget {
    Q_OBJECT
public:
    explicit PropertyGrid(QWidget *parent = nullptr);

    void setDataset(db::Dataset *ds);
    void setHeaderWidth(int w) { setColumnWidth(0, w); }
    void setRowHeight(int h) { m_rowHeight = h; }

    int addCategory(const QString &caption);
    // Adds a row to the last category (or at the top when there is none); returns the editor, a
    // DBLineEdit, DBCheckBox, DBButtonEdit, DBCalcEdit, DBDateEdit, DBComboBox or DBSpinEdit.
    QWidget *addRow(const QString &caption, const QString &field, EditorKind kind = EditorKind::Text,
                    const QStringList &items = {});
    int rowCount() const { return m_editors.size(); }
    QWidget *editor(int row) const { return m_editors.value(row); }
    QWidget *editorOf(const QString &field) const;
    void focusRow(const QString &field);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    db::Dataset *m_ds = nullptr;
    QTreeWidgetItem *m_category = nullptr;
    QVector<QWidget *> m_editors;
    QStringList m_fields;
    int m_rowHeight = 30;
};

}  // namespace ui

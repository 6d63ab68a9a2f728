#pragma once
// Draws a Grid's cells (odd rows, found text, check boxes, row buttons, group rows) and makes the
// in-place editors of its columns.

#include <QPointer>
#include <QStyledItemDelegate>

namespace ui {

class Grid;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(Grid *grid);

    QColor foundText = QColor(Qt::yellow);
    QColor foundBackground = QColor(Qt::red);
    bool lastCommitOk() const { return m_lastOk; }
    void resetCommit() const { m_lastOk = true; }
    QWidget *openEditor() const { return m_open; }
    QModelIndex openIndex() const { return m_openIndex; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    static QRect buttonRect(const QRect &cell);  // the ellipsis button of a button-edit cell

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    void paintGroupRow(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFound(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    Grid *m_grid;
    mutable bool m_lastOk = true;
    bool m_afterDoubleClick = false;  // the release that ends a double click is no click of its own
    mutable bool m_committing = false;
    mutable QPointer<QWidget> m_open;
    mutable QPersistentModelIndex m_openIndex;
};

}  // namespace ui

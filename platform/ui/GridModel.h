#pragma once
// Table model of a Grid over a db::Dataset.
//
// Without find text, sort or grouping the view rows are the dataset rows, handed to the view in
// blocks (canFetchMore/fetchMore) so that opening costs nothing per row. With any of them the model
// keeps a map of view rows: data rows (dataset row numbers) and group rows.

#include "GridColumn.h"
#include "FindQuery.h"
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVector>
#include <functional>

namespace ui {

class GridModel;

// What a cell-drawing hook sees and may change.
struct CellDrawArgs {
    const GridModel *model;
    int dsRow;
    int column;
    const GridColumn *col;
    QColor textColor;  // invalid: the standard colour
    bool bold = false;
    QVariant value(const QString &field) const;  // any field of the cell's row, shown or not
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int FetchBlock = 2000;
    enum Roles { DsRowRole = Qt::UserRole + 1, GroupRole, MatchRole };

    explicit GridModel(QObject *parent = nullptr);

    void setDataset(db::Dataset *ds);
    db::Dataset *dataset() const { return m_ds; }

    // Columns.
    int addColumn(const GridColumn &c);
    void setColumns(const QVector<GridColumn> &cols);
    const QVector<GridColumn> &columns() const { return m_cols; }
    GridColumn &column(int i) { return m_cols[i]; }
    const GridColumn &column(int i) const { return m_cols.at(i); }
    int columnOf(const QString &keyOrField) const;  // by name, else by field; -1 when absent
    int fieldIndex(int column) const;               // index of the column's field in the dataset, -1 none
    void columnsChanged();                          // after changing columns in place

    bool editable = false;
    std::function<void(CellDrawArgs &)> OnCustomDrawCell;
    QColor oddRowColor = QColor(255, 240, 245);

    // Texts and values.
    QVariant value(int dsRow, int column) const;
    QVariant value(int dsRow, const QString &field) const;
    QString cellText(int dsRow, int column) const;
    static QString formatValue(const QVariant &v, int decimals);

    // View rows.
    int dsRow(int viewRow) const;  // -1 for a group row
    int viewRow(int dsRow) const;  // -1 when not shown (filtered out, collapsed, not yet fetched)
    bool isGroupRow(int viewRow) const;
    int rowNumber(int viewRow) const;  // 1-based among the data rows shown, group rows not counted
    void ensureFetched(int dsRow);     // hands rows to the view up to dsRow
    // Every data row that the view would show with all groups expanded, in view order.
    QVector<int> allRows() const;

    // Find panel.
    void setFindText(const QString &text);
    const QString &findText() const { return m_findText; }
    const FindQuery &findQuery() const { return m_find; }
    bool cellMatches(int dsRow, int column) const;

    // Sort (one column) and grouping (one column).
    void setSort(int column, Qt::SortOrder order);
    void clearSort() { setSort(-1, Qt::AscendingOrder); }
    int sortColumn() const { return m_sortCol; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupCol; }
    int groupCount() const { return m_groups.size(); }
    QString groupText(int viewRow) const;
    void setGroupExpanded(int viewRow, bool expanded);
    void toggleGroup(int viewRow);
    void expandAll(bool expanded = true);

    // Footer.
    QVariant summary(int column) const;
    QString summaryText(int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override { setSort(column, order); }

    // Writes a value typed or picked in a cell through the dataset; false when it was refused
    // (the message has been shown).
    bool writeCell(int dsRow, int column, const QVariant &value);
    // True while rows come or go: a view's current index that moves then is no user's move.
    bool changingRows() const { return m_changing > 0; }

signals:
    void summariesChanged();
    void layoutOfRowsChanged();  // find, sort or grouping changed the view rows

private:
    struct Entry {
        int dsRow;  // -1: group row
        int group;
    };
    struct Group {
        QVariant value;
        int first = 0, count = 0;  // range in m_grouped
        bool expanded = false;
    };
    bool mapped() const { return !m_find.isEmpty() || m_sortCol >= 0 || m_groupCol >= 0; }
    void resolveFields();
    void rebuild();
    void buildRows();
    void onReset();
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    bool rowMatches(int dsRow) const;
    QVector<int> m_searched;  // columns the find text looks in
    void invalidateSummaries();
    QVariant convertForField(int column, const QVariant &v, bool *ok) const;

    QPointer<db::Dataset> m_ds;
    QVector<GridColumn> m_cols;
    QVector<int> m_fieldIdx;
    int m_fetched = 0;
    QVector<Entry> m_rows;   // mapped mode: the view rows
    QVector<int> m_grouped;  // mapped mode with groups: data rows ordered group by group
    QVector<Group> m_groups;
    mutable QVector<int> m_viewOf;  // mapped mode: view row of each dataset row, built on demand
    mutable bool m_viewOfValid = false;
    QString m_findText;
    FindQuery m_find;
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_groupCol = -1;
    mutable QVector<QVariant> m_summaries;
    mutable bool m_summariesValid = false;
    int m_changing = 0;
    struct Changing {
        int &n;
        explicit Changing(int &c) : n(c) { ++n; }
        ~Changing() { --n; }
    };
};

}  // namespace ui

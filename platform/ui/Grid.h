#pragma once
// The banded grid over a db::Dataset that list, document and report windows show.
//
// A table view with band headers, a find panel, an indicator column, a footer, grouping by one
// column, in-place editing through the dataset (leaving an edited row posts it with the dataset's
// checks), a cell-drawing hook, cell button and double-click signals, column auto width, a saved
// layout and export of every row to XLSX, XLS and CSV.

#include "GridColumn.h"
#include "GridModel.h"

#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Dataset;
}

namespace ui {

class GridView;
class GridDelegate;
class BandHeader;
class FooterBar;

class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    void setDataset(db::Dataset *ds);
    db::Dataset *dataset() const;
    GridModel *model() const { return m_model; }
    QTableView *view() const;

    // Columns and bands.
    int addColumn(const GridColumn &c);
    int addColumn(const QString &caption, const QString &field, int width = 80);
    int columnCount() const { return m_model->columnCount(); }
    GridColumn &column(int i) { return m_model->column(i); }
    const GridColumn &column(int i) const { return m_model->column(i); }
    int columnOf(const QString &keyOrField) const { return m_model->columnOf(keyOrField); }
    void setColumnVisible(int column, bool visible);
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    int visualIndex(int column) const;
    void moveColumn(int column, int toVisual);
    void columnsChanged();  // after changing column() fields in place
    int addBand(const QString &caption);
    const QVector<GridBand> &bands() const { return m_bands; }
    void setBandHeadersVisible(bool on);
    bool bandHeadersVisible() const { return m_bandHeaders; }

    // Options.
    void setEditable(bool on);  // in-place editing
    bool editable() const { return m_model->editable; }
    void setFindPanelVisible(bool on);
    bool findPanelVisible() const;
    void setFindPrompt(const QString &prompt);
    QString findPrompt() const;
    void setFindDelay(int ms) { m_findTimer.setInterval(ms); }
    int findDelay() const { return m_findTimer.interval(); }
    QLineEdit *findEdit() const { return m_findEdit; }
    void setFindText(const QString &text);  // as if typed: applied after the delay
    void applyFind();                       // applies the typed text now
    QString findText() const;
    void setIndicatorVisible(bool on);
    bool indicatorVisible() const;
    void setIndicatorWidth(int w);
    void setOddRowColor(const QColor &c);
    void setEmptyText(const QString &text) { m_emptyText = text; }
    const QString &emptyText() const { return m_emptyText; }
    // The group-by box above the columns: a column header dragged onto it groups by that column;
    // a click on the box's column ungroups.
    void setGroupBoxVisible(bool on);
    bool groupBoxVisible() const;
    QString groupBoxText() const;
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void setAllowAppend(bool on) { m_allowAppend = on; }
    bool allowAppend() const { return m_allowAppend; }

    // The indicator's texts: "≡" in its header; "➤" on the current row, else the 1-based row number.
    static QString indicatorHeaderText();
    QString indicatorText(int viewRow) const;
    int currentViewRow() const;

    // Cell drawing hook (font colour, bold) and what it decides for a cell.
    void setCustomDrawCell(std::function<void(CellDrawArgs &)> hook);
    QColor cellTextColor(int viewRow, int column) const;

    // Sorting and grouping.
    void setSort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void setGroupColumn(int column);  // -1: no grouping
    int groupColumn() const { return m_model->groupColumn(); }
    void expandAll();
    void collapseAll();

    // Column auto width: columns share the view's width; bestFit sizes them to their contents.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_autoWidth; }
    void bestFit();

    // Footer.
    QString footerText(int column) const { return m_model->summaryText(column); }
    QVariant footerValue(int column) const { return m_model->summary(column); }

    // The current cell's editor: commits it and closes it; false when its value was refused.
    bool commitEditor();
    // Closes the current cell's editor without writing its text (a picker fills the row instead).
    void cancelEditor();
    bool isEditing() const;
    // Opens the editor of the current row's first editable cell (in the order on screen; check
    // boxes left out) and gives it the focus; false when the row has none.
    bool editFirstCell();

    // Layout: column order, widths, visibility, sort, grouping and view options.
    QJsonObject layout() const;
    void applyLayout(const QJsonObject &o);
    bool saveLayout(const QString &path) const;
    bool restoreLayout(const QString &path);  // false when the file is missing or unreadable

    // Export of every row (groups expanded) with the printable columns; the kind by the file's
    // extension as given ("xls", "xlsx", "csv"). Throws std::runtime_error on a write failure.
    void exportToFile(const QString &path, const QString &kind) const;
    QVector<int> printableColumns() const;  // in visual order

signals:
    void cellDoubleClicked(int dsRow, int column);
    void cellButtonClicked(int dsRow, int column);
    // A click on a check box that the grid does not write itself (a read-only grid or column).
    void checkBoxClicked(int dsRow, int column);
    void currentRowChanged(int dsRow);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    friend class GridView;
    friend class GridDelegate;
    void onViewCurrentChanged(const QModelIndex &cur, const QModelIndex &prev);
    void onDatasetCurrentChanged(int row);
    void onDatasetStateChanged();
    void syncCurrent();
    void fitAutoWidth();
    void updateBars();
    void updateGroupBox();
    bool eventFilter(QObject *o, QEvent *e) override;

    GridModel *m_model;
    GridView *m_view;
    GridDelegate *m_delegate;
    QWidget *m_findPanel;
    QPushButton *m_groupBox;
    int m_dragSection = -1;  // header section pressed, dragged towards the group-by box
    QLineEdit *m_findEdit;
    QPushButton *m_findButton;
    QPushButton *m_clearButton;
    BandHeader *m_bandBar;
    FooterBar *m_footer;
    QTimer m_findTimer;
    QVector<GridBand> m_bands;
    QVector<int> m_baseWidths;  // widths before auto width shared the view
    QString m_emptyText;
    bool m_bandHeaders = false;
    bool m_autoWidth = false;
    bool m_allowAppend = true;
    bool m_syncing = false;
    bool m_scrollPending = false;  // the view scrolls to a row the dataset moved to once per pass of the event loop
};

}  // namespace ui

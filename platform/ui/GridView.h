#pragma once
// Internal widgets of Grid: the table view with its indicator column, the band header and the footer.

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

namespace ui {

class Grid;

class IndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit IndicatorHeader(Grid *grid, QWidget *parent);
    int indicatorWidth = 30;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override;

private:
    Grid *m_grid;
};

// The captions' header: its size is measured again only when a caption, the columns shown or the font
// change, not on every layout of the view (the base measures every caption each time rows are added).
class CaptionHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CaptionHeader(QWidget *parent);
    QSize sizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

protected:
    bool event(QEvent *e) override;

private:
    void invalidate() { m_hint = QSize(); }
    mutable QSize m_hint;
    mutable QByteArray m_shown;  // the hidden state of each section when m_hint was measured
};

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(Grid *grid);
    bool commitCurrentEditor();  // false when the value was refused; the editor stays
    bool editingNow() const { return state() == EditingState; }
    void cancelCurrentEditor();  // closes the editor without writing its text

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *e) override;

public:
    void keyboardSearch(const QString &) override {}  // typing never jumps to another row

private:
    Grid *m_grid;
};

class BandHeader : public QWidget {
    Q_OBJECT
public:
    explicit BandHeader(Grid *grid, GridView *view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Grid *m_grid;
    GridView *m_view;
};

class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(Grid *grid, GridView *view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Grid *m_grid;
    GridView *m_view;
};

}  // namespace ui

// Grid::layout and its file: column order, widths, visibility, captions, sort, grouping, options.

#include "Grid.h"
#include "GridView.h"
#include "LayoutStore.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QTableView>

namespace ui {

QJsonObject Grid::layout() const
{
    QJsonArray cols;
    QHeaderView *h = m_view->horizontalHeader();
    // Columns are saved in visual order, read through logicalIndex, so applyLayout can restore the
    // order from position in the array.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const GridColumn &col = column(c);
        cols.append(QJsonObject{{QStringLiteral("key"), col.key()},
                                {QStringLiteral("caption"), col.caption},
                                {QStringLiteral("width"), col.width},
                                {QStringLiteral("visible"), col.visible}});
    }
    QJsonObject o;
    o.insert(QStringLiteral("columns"), cols);
    // Sort and group are saved by column key, with an empty string for none, so they do not depend
    // on column indexes.
    const int sc = m_model->sortColumn();
    o.insert(QStringLiteral("sort"), sc >= 0 ? column(sc).key() : QString());
    o.insert(QStringLiteral("sortOrder"),
             m_model->sortOrder() == Qt::DescendingOrder ? QStringLiteral("desc") : QStringLiteral("asc"));
    const int gc = m_model->groupColumn();
    o.insert(QStringLiteral("group"), gc >= 0 ? column(gc).key() : QString());
    o.insert(QStringLiteral("options"), QJsonObject{{QStringLiteral("autoWidth"), m_autoWidth},
                                                    {QStringLiteral("findPanel"), findPanelVisible()},
                                                    {QStringLiteral("footer"), footerVisible()},
                                                    {QStringLiteral("bandHeaders"), m_bandHeaders},
                                                    {QStringLiteral("indicator"), indicatorVisible()}});
    return o;
}

void Grid::applyLayout(const QJsonObject &o)
{
    QHeaderView *h = m_view->horizontalHeader();
    const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
    int visual = 0;
    for (const QJsonValue &v : cols) {
        const QJsonObject co = v.toObject();
        const int c = columnOf(co.value(QStringLiteral("key")).toString());
        if (c < 0)
            continue;  // a column the window no longer has
        GridColumn &col = m_model->column(c);
        if (co.contains(QStringLiteral("caption")))
            col.caption = co.value(QStringLiteral("caption")).toString();
        // A width is taken only when it is positive, so a missing or zero entry keeps the window's
        // own width; a missing visibility entry means shown.
        if (co.value(QStringLiteral("width")).toInt() > 0)
            col.width = co.value(QStringLiteral("width")).toInt();
        col.visible = co.value(QStringLiteral("visible")).toBool(true);
        h->setSectionHidden(c, !col.visible);
        h->resizeSection(c, col.width);
        // Each listed column moves to the next visual slot in file order, so columns absent from
        // the file end up after them; the min keeps the target inside the header.
        h->moveSection(h->visualIndex(c), std::min(visual++, h->count() - 1));
    }
    // The model is told once, after every column has changed.
    m_model->columnsChanged();
    const QJsonObject opt = o.value(QStringLiteral("options")).toObject();
    // Each option applies only when present, so a file lacking one leaves that setting as it is.
    if (opt.contains(QStringLiteral("findPanel")))
        setFindPanelVisible(opt.value(QStringLiteral("findPanel")).toBool());
    if (opt.contains(QStringLiteral("footer")))
        setFooterVisible(opt.value(QStringLiteral("footer")).toBool());
    if (opt.contains(QStringLiteral("bandHeaders")))
        setBandHeadersVisible(opt.value(QStringLiteral("bandHeaders")).toBool());
    if (opt.contains(QStringLiteral("indicator")))
        setIndicatorVisible(opt.value(QStringLiteral("indicator")).toBool());
    if (opt.contains(QStringLiteral("autoWidth")))
        setColumnAutoWidth(opt.value(QStringLiteral("autoWidth")).toBool());
    const QString sort = o.value(QStringLiteral("sort")).toString();
    // An empty key clears sorting or grouping.
    m_model->setSort(sort.isEmpty() ? -1 : columnOf(sort),
                     o.value(QStringLiteral("sortOrder")).toString() == QLatin1String("desc") ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder);
    const QString group = o.value(QStringLiteral("group")).toString();
    m_model->setGroupColumn(group.isEmpty() ? -1 : columnOf(group));
    // The model's setters are called directly, so the group box and bars are refreshed here at the
    // end.
    updateGroupBox();
    updateBars();
}

bool Grid::saveLayout(const QString &path) const
{
    LayoutStore store;
    // LayoutStore takes a non-const grid even for saving, hence the const_cast; this grid is
    // stored under the name "grid".
    store.addGrid(QStringLiteral("grid"), const_cast<Grid *>(this));
    return store.save(path);
}

bool Grid::restoreLayout(const QString &path)
{
    LayoutStore store;
    store.addGrid(QStringLiteral("grid"), this);
    return store.restore(path);
}

}  // namespace ui

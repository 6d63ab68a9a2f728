/*
 * Draws each cell of a Grid's model and makes, fills and commits its in-place editors. paint sends
 * group rows to paintGroupRow and draws a field-less button column as a push button. It routes
 * cells that the model marks with MatchRole through paintFound, which draws the text in runs at
 * the find query's highlight ranges. createEditor picks a widget by the column's EditorKind and
 * records it and its index in m_open and m_openIndex. setModelData writes the editor's value
 * through the model and keeps in m_lastOk whether it was accepted, and setEditorData reads that
 * flag so it does not overwrite a refused value. editorEvent turns mouse releases into button
 * signals and check box toggles, and eventFilter makes Enter commit and move on.
 */
#include "GridDelegate.h"

#include "Editors.h"
#include "platform/os/ShortDateFormat.h"
#include "Grid.h"
#include "GridModel.h"

#include <QApplication>
#include <utility>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace ui {

GridDelegate::GridDelegate(Grid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// The button is at most 18 pixels wide, flush with the cell's right edge and inset one pixel at
// the top and bottom. For example, a cell spanning x 100..199 gives w 18 and a rect starting at x
// 182 that is 17 wide and two pixels shorter than the cell. A cell narrower than 18 pixels gives
// its whole width to the button.
QRect GridDelegate::buttonRect(const QRect &cell)
{
    const int w = std::min(18, cell.width());
    return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
}

void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GridModel *m = m_grid->model();
    // Group rows get their own look and skip all of the column handling below.
    if (m->isGroupRow(index.row())) {
        paintGroupRow(p, option, index);
        return;
    }
    const GridColumn &c = m->column(index.column());
    // A button column without a field shows only its button text, never a value; editorEvent
    // treats any left release on it as a click.
    if (c.editor == EditorKind::ButtonEdit && c.fieldName.isEmpty()) {
        // a row button
        QStyleOptionButton b;
        b.rect = option.rect.adjusted(1, 1, -1, -1);
        b.text = c.buttonText.isEmpty() ? QStringLiteral("…") : c.buttonText;
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        b.palette = option.palette;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
        return;
    }
    // Cells matching the find text are drawn piece by piece so that the matched runs get their own
    // colours.
    if (index.data(GridModel::MatchRole).toBool())
        paintFound(p, option, index);
    else
        QStyledItemDelegate::paint(p, option, index);
    // The ellipsis of a field-bound button column appears only on a selected cell in an editable
    // grid and a writable column.
    if (c.editor == EditorKind::ButtonEdit && (option.state & QStyle::State_Selected) && m_grid->editable()
        && !c.readOnly) {
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }
}

void GridDelegate::paintGroupRow(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    QRect r = option.rect;
    p->fillRect(r, (option.state & QStyle::State_Selected) ? option.palette.color(QPalette::Highlight).lighter(160)
                                                           : option.palette.color(QPalette::Button));
    // GroupRole says whether the group is expanded and chooses the sign drawn before the group's
    // text.
    const bool expanded = index.data(GridModel::GroupRole).toBool();
    p->setPen(option.palette.color(QPalette::WindowText));
    p->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                (expanded ? QStringLiteral("⊟ ") : QStringLiteral("⊞ ")) + index.data(Qt::DisplayRole).toString());
    p->restore();
}

void GridDelegate::paintFound(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style draws background, selection and focus with the text removed, and the text is then
    // drawn here in runs.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(2, 0, -2, 0);
    // Each highlight is a (start, length) pair into the text. The loop draws the gap before each
    // pair in the base colour and the pair itself in foundText on foundBackground.
    const auto ranges = m_grid->model()->findQuery().highlights(text, index.column());
    const QFontMetrics fm(opt.font);
    const QColor normal = (opt.state & QStyle::State_Selected) ? opt.palette.color(QPalette::HighlightedText)
                                                               : opt.palette.color(QPalette::Text);
    const QVariant fg = index.data(Qt::ForegroundRole);
    // A ForegroundRole colour applies only to unselected cells; selected cells keep the palette's
    // highlighted text colour.
    const QColor base = fg.isValid() && !(opt.state & QStyle::State_Selected) ? fg.value<QColor>() : normal;
    p->save();
    p->setClipRect(textRect);
    p->setFont(opt.font);
    int x = textRect.left();
    // The first run starts where the whole text would start, so right and centred alignment match
    // normal drawing. For example, text 60 pixels wide, right-aligned, starts at textRect.right()
    // − 60.
    const int full = fm.horizontalAdvance(text);
    if (opt.displayAlignment & Qt::AlignRight)
        x = textRect.right() - full;
    else if (opt.displayAlignment & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - full) / 2;
    int at = 0;
    // Each run moves x on by its own width, so neighbouring runs join without gaps, and the clip
    // rect cuts off text that overflows the cell.
    auto draw = [&](const QString &part, bool found) {
        const int w = fm.horizontalAdvance(part);
        const QRect r(x, textRect.top(), w, textRect.height());
        if (found)
            p->fillRect(r, foundBackground);
        p->setPen(found ? foundText : base);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, part);
        x += w;
    };
    for (const auto &range : ranges) {
        if (range.first > at)
            draw(text.mid(at, range.first - at), false);
        draw(text.mid(range.first, range.second), true);
        at = range.first + range.second;
    }
    if (at < text.size())
        draw(text.mid(at), false);
    p->restore();
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn &c = m_grid->model()->column(index.column());
    // The dataset row is taken once here and captured by the button's connection, so the signal
    // reports the row the editor was opened on.
    const int dsRow = m_grid->model()->dsRow(index.row());
    const int column = index.column();
    QWidget *w = nullptr;
    switch (c.editor) {
    case EditorKind::CheckBox: return nullptr;  // toggled by a click or Space
    case EditorKind::ButtonEdit: {
        auto *e = new ButtonEdit(parent);
        connect(e, &ButtonEdit::buttonClicked, m_grid,
                [g = m_grid, dsRow, column] { emit g->cellButtonClicked(dsRow, column); });
        w = e;
        break;
    }
    case EditorKind::Calc: w = new CalcEdit(parent); break;
    case EditorKind::Date: {
        auto *e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(os::shortDateFormat());
        w = e;
        break;
    }
    case EditorKind::Combo: {
        auto *e = new QComboBox(parent);
        // The combo is editable so that a value outside the items can be typed; setModelData takes
        // its current text.
        e->setEditable(true);
        e->addItems(c.items);
        w = e;
        break;
    }
    case EditorKind::Spin: {
        auto *e = new QDoubleSpinBox(parent);
        e->setRange(-1e12, 1e12);
        e->setDecimals(4);
        w = e;
        break;
    }
    case EditorKind::Password: {
        auto *e = new QLineEdit(parent);
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // typed characters as "*"
        w = e;
        break;
    }
    case EditorKind::Text: w = new QLineEdit(parent); break;
    }
    // Auto-filled background keeps the cell's own painting from showing through the editor.
    w->setObjectName(QStringLiteral("cellEditor"));
    w->setAutoFillBackground(true);
    // The open editor and its index are exposed through openEditor and openIndex. Setting m_lastOk
    // for the new edit keeps an earlier refusal from blocking this editor from being filled.
    m_open = w;
    m_openIndex = index;
    m_lastOk = true;
    return w;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // m_committing also covers change notifications the model sends from inside setModelData,
    // which would otherwise reload the editor in the middle of a commit.
    if (editor == m_open && (!m_lastOk || m_committing))
        return;  // a refused value stays in its cell for the user to correct
    const QVariant v = index.data(Qt::EditRole);
    if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        // A null value opens the date editor on today, since QDateEdit has no empty state.
        e->setDate(v.isNull() ? QDate::currentDate() : v.toDate());
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        e->setCurrentText(v.toString());
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(editor)) {
        e->setValue(v.toDouble());
    } else if (auto *e = qobject_cast<CalcEdit *>(editor)) {
        // The calculator editor starts from the displayed text, not from the raw value.
        e->setText(index.data(Qt::DisplayRole).toString());
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // a password cell opens empty: the stored value is never shown nor typed onto
        e->setText(m_grid->column(index.column()).editor == EditorKind::Password
                       ? QString()
                       : index.data(Qt::DisplayRole).toString());
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QVariant v;
    if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        v = e->date();
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        v = e->currentText();
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(editor)) {
        v = e->value();
    } else if (auto *e = qobject_cast<CalcEdit *>(editor)) {
        bool ok = true;
        const double d = e->value(&ok);
        // An empty calculator writes a null value. Text it cannot evaluate is passed on as a
        // string, leaving the model to accept or refuse it.
        v = e->isEmptyValue() ? QVariant() : (ok ? QVariant(d) : QVariant(e->text()));
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (!e->isModified())
            return;  // opened and left without typing (a new row's first cell): the stored value stays
        v = e->text();
    }
    m_committing = true;
    // A refused write still counts as accepted when the cell is not editable at all, so a
    // read-only cell never holds its editor open.
    m_lastOk = model->setData(index, v, Qt::EditRole) || !(model->flags(index) & Qt::ItemIsEditable);
    m_committing = false;
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    GridModel *m = m_grid->model();
    // Invalid indexes and group rows get the base behaviour; the column lookups below apply only
    // to data cells.
    if (!index.isValid() || m->isGroupRow(index.row()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const GridColumn &c = m->column(index.column());
    // The press of a double click sets the flag, and the next release reads and clears it whatever
    // its button.
    if (event->type() == QEvent::MouseButtonDblClick)
        m_afterDoubleClick = true;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        const bool ofDoubleClick = std::exchange(m_afterDoubleClick, false);
        // A release of another button returns unhandled, after the flag has already been cleared.
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint pos = me->position().toPoint();
        const int dsRow = m->dsRow(index.row());
        if (c.editor == EditorKind::ButtonEdit && c.fieldName.isEmpty()) {
            emit m_grid->cellButtonClicked(dsRow, index.column());
            return true;
        }
        // A field-bound button column reacts only inside buttonRect, and only in an editable grid
        // and a writable column.
        if (c.editor == EditorKind::ButtonEdit && m_grid->editable() && !c.readOnly
            && buttonRect(option.rect).contains(pos)) {
            emit m_grid->cellButtonClicked(dsRow, index.column());
            return true;
        }
        // A writable check box is toggled here by flipping its CheckStateRole value.
        if (c.editor == EditorKind::CheckBox && (m->flags(index) & Qt::ItemIsEditable)) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return true;
        }
        // A check box the grid does not write only reports the click, and the release ending a
        // double click reports nothing.
        if (c.editor == EditorKind::CheckBox && !ofDoubleClick) {
            emit m_grid->checkBoxClicked(dsRow, index.column());
            return true;
        }
    }
    // Presses and double clicks on check boxes are left unhandled, so the base delegate's own
    // check box handling never runs for them.
    if (c.editor == EditorKind::CheckBox
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter leaves the cell for the next one, like Tab
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    if (editor && event->type() == QEvent::FocusOut) {
        // a popup of the editor (calendar, list, calculator) keeps it open; a click into the grid
        // commits through the grid's own mouse handling
        QWidget *f = QApplication::focusWidget();
        QAbstractItemView *view = m_grid->view();
        // Focus moving into the editor's own children or onto the view keeps the editor open; any
        // other loss of focus goes to the base filter.
        if (f && (editor->isAncestorOf(f) || f == view || f == view->viewport()))
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace ui

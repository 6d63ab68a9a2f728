/*
 * Data-aware editors keep one dataset field and one editor widget in step through a FieldLink. The
 * link listens to the dataset's reset, current-row, state and row signals and pushes the stored
 * value into the widget through its show callback. The widget's own signals call beginEdit on the
 * first change and write when editing finishes. The link's dirty flag is the state both sides
 * share: it is set once an edit has begun, cleared by reload and write, and read by commitEditors
 * to flush pending typing. Numeric text passes through the calculator's evaluator before it is
 * written, and an application-wide event filter makes Enter move the focus within one window.
 */
#include "DBEditors.h"

#include "Grid.h"
#include "GridModel.h"
#include "Prompter.h"
#include "platform/db/Dataset.h"
#include "platform/os/ShortDateFormat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace ui {

// ---- link

FieldLink::FieldLink(QWidget *editor, std::function<void(const QVariant &)> show)
    : m_editor(editor), m_show(std::move(show))
{
}

void FieldLink::bind(db::Dataset *ds, const QString &field)
{
    // Rebinding first drops every connection from the previous dataset to this link, so that
    // dataset's signals no longer reload an editor now bound elsewhere.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_field = field;
    if (ds) {
        connect(ds, &db::Dataset::reset, this, &FieldLink::reload);
        connect(ds, &db::Dataset::currentChanged, this, &FieldLink::reload);
        connect(ds, &db::Dataset::stateChanged, this, &FieldLink::reload);
        connect(ds, &db::Dataset::rowChanged, this, &FieldLink::onRowChanged);
    }
    // Shows the new field's value at once; with a null or inactive dataset the editor shows a null
    // value and is disabled.
    reload();
}

// A field is looked up only while a dataset is bound and active; otherwise the result is nullptr.
db::Field *FieldLink::field() const { return m_ds && m_ds->active() ? m_ds->findField(m_field) : nullptr; }

namespace {
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal and a null never equals a non-null; otherwise values match by QVariant
    // comparison or by their text, so an int 5 and the string "5" count as the same value and no
    // needless edit is begun.
    return a.isNull() == b.isNull() && (a.isNull() || a == b || a.toString() == b.toString());
}
}  // namespace

QVariant FieldLink::rowValue() const
{
    db::Field *f = field();
    // An empty dataset has no current row, so its value reads as null rather than being taken from
    // the field.
    return f && !m_ds->isEmpty() ? f->value() : QVariant();
}

void FieldLink::onRowChanged(int row)
{
    // Only a change to the row this editor shows matters; changes to other rows are ignored.
    if (!m_ds || row != m_ds->row())
        return;
    // text typed and not yet written stays, also in an editor that lost the focus (a box came up, the
    // window was left): only a new value of this very field replaces it
    if (dirty && (m_editor->hasFocus() || sameValue(rowValue(), m_shownValue)))
        return;
    reload();
}

void FieldLink::reload()
{
    if (m_beginning)
        return;  // the edit that the user's first key began keeps what was typed
    // m_loading tells the widget's signal handlers that this text change comes from here and not
    // from the user, so it begins no edit.
    m_loading = true;
    // Any pending typed text is replaced by the stored value, so nothing is left to write.
    dirty = false;
    // Remembered so onRowChanged can tell whether a row change brought a new value of this very
    // field.
    m_shownValue = rowValue();
    m_show(m_shownValue);
    m_loading = false;
    // The editor is usable only while a dataset is bound and active.
    m_editor->setEnabled(m_ds && m_ds->active());
}

bool FieldLink::beginEdit()
{
    db::Field *f = field();
    // No field, or an empty dataset that is not already editing (there is no row to edit), refuses
    // and puts the stored value back.
    if (!f || (m_ds->isEmpty() && !m_ds->editing())) {
        reload();
        return false;
    }
    if (f->readOnly || m_ds->readOnly) {
        reload();
        return false;
    }
    // A dataset already editing, or a field whose kind is not Data, needs no edit call: the result
    // is true without touching the dataset.
    if (m_ds->editing() || f->kind() != db::Field::Data)
        return true;
    try {
        // edit() raises state changes that call reload; m_beginning keeps that reload from erasing
        // the text the user's first key put in.
        m_beginning = true;
        m_ds->edit();
        m_beginning = false;
        return true;
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        Prompter::instance().error(m_editor, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        Prompter::instance().error(m_editor, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    // An Abort is a refusal with no message, while other errors appear in an error box first;
    // every failure resets the flag and shows the stored value again.
    m_beginning = false;
    reload();
    return false;
}

bool FieldLink::write(const QVariant &v)
{
    // Cleared first, so both a success and a refusal (which reloads) leave the link clean.
    dirty = false;
    db::Field *f = field();
    if (!f)
        return false;
    // A value equal by sameValue counts as success without beginning an edit, so leaving an
    // untouched editor never puts the row into edit state.
    if (sameValue(f->value(), v))
        return true;
    if (!beginEdit())
        return false;
    QVariant value = v;
    // A date written into a date-time field is stored as that day at 00:00.
    if (f->type() == QMetaType::QDateTime && v.typeId() == QMetaType::QDate)
        value = QDateTime(v.toDate(), QTime(0, 0));
    try {
        f->setValue(value);
        // After success the editor shows the value as read back from the field.
        reload();
        return true;
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        Prompter::instance().error(m_editor, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        Prompter::instance().error(m_editor, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    reload();
    return false;
}

namespace {

QString textOf(const FieldLink &l, const QVariant &v)
{
    db::Field *f = l.field();
    // Formats like the grid does, with the field's decimals, or with -1 when no field is bound.
    return GridModel::formatValue(v, f ? f->decimals : -1);
}

// Turns typed text into the value to write. Numeric fields go through the calculator, so "2*3"
// into an Int field gives 6 and "7/2" gives qlonglong(3.5) = 3; other types get the untrimmed
// text. *ok becomes false only for an unreadable number, after a warning.
QVariant numberOrText(FieldLink &l, const QString &text, QWidget *owner, bool *ok)
{
    *ok = true;
    db::Field *f = l.field();
    const QString s = text.trimmed();
    if (!f)
        return text;
    switch (f->type()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Blank input to a numeric field writes null.
        if (s.isEmpty())
            return {};
        double d = 0;
        if (!CalcEdit::evaluate(s, &d)) {
            *ok = false;
            Prompter::instance().warning(owner, QStringLiteral("错误"), QStringLiteral("“%1”不是有效的数值").arg(s));
            return {};
        }
        if (f->type() == QMetaType::Double || f->type() == QMetaType::Float)
            return d;
        return qlonglong(d);
    }
    default: return text;
    }
}

// Shared by the three line-edit based editors. textEdited fires only on user typing, and its first
// key begins the edit; editingFinished (Enter or focus loss) writes only when something was typed.
void wireText(QLineEdit *e, FieldLink &link)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e, &link] {
        if (link.loading())
            return;
        // When beginEdit refuses, dirty stays false and its reload replaces the typed key.
        if (!link.dirty && !link.beginEdit())
            return;
        link.dirty = true;
        Q_UNUSED(e);
    });
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, &link] {
        if (!link.dirty)
            return;
        bool ok = true;
        const QVariant v = numberOrText(link, e->text(), e, &ok);
        // A rejected number is replaced by the stored value rather than left in the box.
        if (ok)
            link.write(v);
        else
            link.reload();
    });
}

}  // namespace

DBLineEdit::DBLineEdit(QWidget *parent)
    : QLineEdit(parent), m_link(this, [this](const QVariant &v) { setText(textOf(m_link, v)); })
{
    wireText(this, m_link);
}

DBButtonEdit::DBButtonEdit(QWidget *parent)
    : ButtonEdit(parent), m_link(this, [this](const QVariant &v) { setText(textOf(m_link, v)); })
{
    wireText(this, m_link);
}

void DBButtonEdit::mouseReleaseEvent(QMouseEvent *e)
{
    ButtonEdit::mouseReleaseEvent(e);
    // Emits clicked only for a left-button release inside the edit, after the line edit has
    // handled the release.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

DBCalcEdit::DBCalcEdit(QWidget *parent)
    : CalcEdit(parent), m_link(this, [this](const QVariant &v) { setText(textOf(m_link, v)); })
{
    wireText(this, m_link);
}

// ---- date

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent), m_link(this, [this](const QVariant &v) { setDate(v.isNull() ? minimumDate() : v.toDate()); })
{
    setCalendarPopup(true);
    setDisplayFormat(os::shortDateFormat());
    // 1900-01-01 doubles as the empty date: the special value text shows a blank for it, reload
    // shows a null as it, and commit writes it back as null.
    setMinimumDate(QDate(1900, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, [this] {
        // dateChanged also fires while reload sets the date; loading() keeps that from beginning
        // an edit.
        if (m_link.loading() || m_link.dirty)
            return;
        if (m_link.beginEdit())
            m_link.dirty = true;
    });
    connect(this, &QDateEdit::editingFinished, this, &DBDateEdit::commit);
    // A calendar click is committed on the next event-loop pass, so commit runs after the click
    // has been handled.
    if (QCalendarWidget *cal = calendarWidget())
        connect(cal, &QCalendarWidget::clicked, this, [this] { QTimer::singleShot(0, this, &DBDateEdit::commit); });
}

void DBDateEdit::commit()
{
    if (!m_link.dirty)
        return;
    m_link.write(date() == minimumDate() ? QVariant() : QVariant(date()));
}

void DBDateEdit::pick(const QDate &d)
{
    setDate(d);
    commit();
}

// ---- check, combo, spin

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(this, [this](const QVariant &v) { setChecked(v.toBool()); })
{
    // A click writes at once; write begins the edit itself, and a refusal reloads, which restores
    // the old check state.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_link.write(on); });
}

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent), m_link(this, [this](const QVariant &v) { setCurrentText(v.toString()); })
{
    setEditable(true);
    // Picking an item from the list counts as a change and is written immediately.
    connect(this, &QComboBox::activated, this, [this] {
        m_link.dirty = true;
        commit();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_link.loading() && !m_link.dirty && m_link.beginEdit())
            m_link.dirty = true;
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, &DBComboBox::commit);
}

void DBComboBox::commit()
{
    if (m_link.dirty)
        m_link.write(currentText());
}

DBSpinEdit::DBSpinEdit(QWidget *parent)
    : QDoubleSpinBox(parent), m_link(this, [this](const QVariant &v) { setValue(v.toDouble()); })
{
    setRange(-1e12, 1e12);
    // Whole numbers are shown; editingFinished writes a double for Double or Float fields and a
    // qlonglong for any other bound field.
    setDecimals(0);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_link.loading() && !m_link.dirty && m_link.beginEdit())
            m_link.dirty = true;
    });
    connect(this, &QDoubleSpinBox::editingFinished, this, [this] {
        if (!m_link.dirty)
            return;
        db::Field *f = m_link.field();
        const bool whole = f && f->type() != QMetaType::Double && f->type() != QMetaType::Float;
        m_link.write(whole ? QVariant(qlonglong(value())) : QVariant(value()));
    });
}

// Grids commit first. Then each data-aware editor with pending text has its editingFinished
// emitted by hand, which runs the same write path as leaving it.
bool commitEditors(QWidget *root)
{
    bool ok = true;
    for (Grid *g : root->findChildren<Grid *>())
        ok = g->commitEditor() && ok;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        FieldLink *link = nullptr;
        if (auto *e = qobject_cast<DBLineEdit *>(w))
            link = &e->link();
        else if (auto *e = qobject_cast<DBButtonEdit *>(w))
            link = &e->link();
        else if (auto *e = qobject_cast<DBCalcEdit *>(w))
            link = &e->link();
        else if (auto *e = qobject_cast<DBDateEdit *>(w))
            link = &e->link();
        else if (auto *e = qobject_cast<DBComboBox *>(w))
            link = &e->link();
        else if (auto *e = qobject_cast<DBSpinEdit *>(w))
            link = &e->link();
        if (!link || !link->dirty)
            continue;
        // The combo box is tested before QLineEdit because its pending text lives in its inner
        // line edit, whose signal the combo's commit is connected to.
        if (auto *c = qobject_cast<QComboBox *>(w))
            emit c->lineEdit()->editingFinished();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            emit e->editingFinished();
        else if (auto *e = qobject_cast<QAbstractSpinBox *>(w))
            emit e->editingFinished();
        // Any editor still dirty after the emit makes the result false.
        ok = !link->dirty && ok;
    }
    return ok;
}

// ---- Enter moves the focus

namespace {

// Installed on the whole application, so it sees key presses for every widget and keeps only those
// inside its window; it never consumes the key.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent *>(e)->key();
        auto *w = qobject_cast<QWidget *>(o);
        if ((k != Qt::Key_Return && k != Qt::Key_Enter) || !w || !m_window || !m_window->isAncestorOf(w))
            return false;
        if (w->property("handlesEnter").toBool())
            return false;  // the control acts on Enter and puts the focus where it belongs
        // Any item view between the widget and the window keeps Enter, cell editors included,
        // unless the widget has the enterMovesFocus property.
        for (QWidget *p = w; p && p != m_window; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p) && !w->property("enterMovesFocus").toBool())
                return false;  // grids move between their cells
        // A second Enter before the queued move has run queues no second move.
        if (m_pending)
            return false;
        m_pending = true;
        // The move is queued so the control handles Enter first; the QPointer skips it if the
        // widget is destroyed in the meantime.
        QPointer<QWidget> from = w;
        QTimer::singleShot(0, this, [this, from] {
            m_pending = false;
            if (from)
                moveOn(from);
        });
        return false;  // the control still gets the key
    }

    void moveOn(QWidget *from)
    {
        // Walks the focus chain once around from the widget, wrapping at its end, and stops if it
        // comes back to the widget.
        for (QWidget *n = from->nextInFocusChain(); n && n != from; n = n->nextInFocusChain()) {
            if (n->window() != m_window || !n->isVisible() || !n->isEnabled() || !(n->focusPolicy() & Qt::TabFocus))
                continue;
            // Widgets with a focus proxy are skipped; focus goes only to widgets that take it
            // directly.
            if (n->focusProxy())
                continue;
            n->setFocus(Qt::TabFocusReason);
            return;
        }
    }

private:
    QPointer<QWidget> m_window;
    bool m_pending = false;
};

}  // namespace

// The filter is parented to the window, so it is deleted along with the window.
void installEnterMovesFocus(QWidget *window) { qApp->installEventFilter(new EnterFilter(window)); }

}  // namespace ui

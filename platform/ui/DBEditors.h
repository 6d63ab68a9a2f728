#pragma once
// Data-aware editors: each shows one field of a dataset's current row and writes what the user
// types or picks into it. The first change begins an edit of the row (the dataset's BeforeEdit may
// refuse it, and the editor then shows the stored value again); the value is written when the user
// leaves the editor, presses Enter, or picks (check box, combo, calendar). A value that the field's
// check refuses is shown again as stored.

#include "Editors.h"
#include "platform/db/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace ui {

class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget *editor, std::function<void(const QVariant &)> show);
    void bind(db::Dataset *ds, const QString &field);
    db::Dataset *dataset() const { return m_ds; }
    const QString &fieldName() const { return m_field; }
    db::Field *field() const;
    // The first change of the user: begins an edit of the row; false when it was refused.
    bool beginEdit();
    // Writes the value into the field; false when refused (the stored value is shown again).
    bool write(const QVariant &v);
    void reload();
    bool dirty = false;
    bool loading() const { return m_loading; }

private:
    void onRowChanged(int row);
    QVariant rowValue() const;
    QWidget *m_editor;
    std::function<void(const QVariant &)> m_show;
    QPointer<db::Dataset> m_ds;
    QString m_field;
    QVariant m_shownValue;  // the field's value when the editor last showed it
    bool m_loading = false;
    bool m_beginning = false;
};

class DBLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBLineEdit(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

protected:
    FieldLink m_link;
};

class DBButtonEdit : public ButtonEdit {
    Q_OBJECT
public:
    explicit DBButtonEdit(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    FieldLink m_link;
};

class DBCalcEdit : public CalcEdit {
    Q_OBJECT
public:
    explicit DBCalcEdit(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
};

class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }
    // Sets the date as a user pick would and writes it.
    void pick(const QDate &d);

private:
    void commit();
    FieldLink m_link;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &text = QString(), QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
};

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

private:
    void commit();
    FieldLink m_link;
};

class DBSpinEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget *parent = nullptr);
    void bind(db::Dataset *ds, const QString &field) { m_link.bind(ds, field); }
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
};

// Writes what the user typed but has not yet left in every data-aware editor and grid cell under
// root (a toolbar button that takes no focus leaves them); false when a value was refused.
bool commitEditors(QWidget *root);

// Enter in any control of the window moves the focus on to the next control in tab order that takes
// the focus (the order wraps); the key still reaches the control. Grids keep their own Enter, and so
// does a control whose property "handlesEnter" is true.
void installEnterMovesFocus(QWidget *window);

}  // namespace ui

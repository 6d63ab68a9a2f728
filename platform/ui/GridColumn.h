#pragma once
// One column of a Grid: what it shows, how it is edited and what the footer sums.

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace ui {

enum class EditorKind { Text, CheckBox, ButtonEdit, Calc, Date, Combo, Password, Spin };
enum class FooterKind { None, Sum, Count, Min, Max, Average };

struct GridColumn {
    QString name;  // component name, the key of the saved layout (falls back to fieldName)
    QString caption;
    QString fieldName;  // empty: a column without a field (a row button)
    int width = 80;
    bool visible = true;
    int tag = 0;  // free tag; printing leaves out the columns tagged 999
    bool readOnly = false;
    EditorKind editor = EditorKind::Text;
    QStringList items;   // combo items
    QString buttonText;  // text of a row button column (empty: "…")
    int band = 0;        // index in Grid::bands()
    Qt::Alignment headerAlignment = Qt::AlignCenter;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool exported = true;  // false: kept out of prints and exports
    FooterKind footer = FooterKind::None;
    QString footerFormat;                                // "总共0笔", "0.00"; empty: general number
    std::function<QString(const QVariant &)> OnGetText;  // cell text in place of the standard one
    QList<QIcon> images;  // a picture column: the value is the index of the picture shown, no text

    QString key() const { return name.isEmpty() ? fieldName : name; }
    // Printed and exported: shown, not a password, not marked otherwise.
    bool printable() const { return visible && exported && editor != EditorKind::Password && tag != 999; }
    bool exportable() const { return printable() && !fieldName.isEmpty(); }
};

struct GridBand {
    QString caption;
    bool visible = true;
};

// Formats a number by a mask whose first run of 0 # . , is the number ("总共0笔", "0.00", "#,##0.00").
QString formatByMask(double v, const QString &mask);

}  // namespace ui

/*
 * Builds grid columns and the checks made before a post. Each check returns quietly when the field
 * passes; otherwise it shows a warning and throws db::Abort, and that throw is what stops the
 * post.
 */
#include "CatalogueSupport.h"

#include "core/uFunction.h"

namespace catalogue {

ui::GridColumn column(const QString &caption, const QString &field, int width, ui::EditorKind editor, bool readOnly)
{
    ui::GridColumn c;
    // For example, the field "code" gives the layout key "cxGrid1DBBandedTableView1code".
    c.name = QStringLiteral("cxGrid1DBBandedTableView1") + field;
    c.caption = caption;
    c.fieldName = field;
    c.width = width;
    c.editor = editor;
    c.readOnly = readOnly;
    return c;
}

void requireText(QWidget *owner, db::Dataset &ds, const QString &field, const QString &message)
{
    if (!ds.field(field).asString().isEmpty())
        return;
    showWarning(owner, QStringLiteral("保存"), message);
    throw db::Abort();
}

void requireFits(QWidget *owner, db::Dataset &ds, const QString &field, int length, const QString &caption)
{
    // size counts UTF-16 units, so a length of 10 lets 10 Chinese characters through, while a
    // character outside the basic plane counts as two.
    if (ds.field(field).asString().size() <= length)
        return;
    showWarning(owner, QStringLiteral("保存"),
                QStringLiteral("%1最多%2个字符，请修改后再保存!").arg(caption).arg(length));
    throw db::Abort();
}

}  // namespace catalogue

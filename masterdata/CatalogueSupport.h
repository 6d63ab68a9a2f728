#pragma once
// Small pieces the catalogue windows share: grid columns and the checks before a row is posted.

#include "platform/db/Dataset.h"
#include "platform/ui/GridColumn.h"

#include <QString>

class QWidget;

namespace catalogue {

// A grid column bound to a field; its layout key is the view's name followed by the field.
ui::GridColumn column(const QString &caption, const QString &field, int width,
                      ui::EditorKind editor = ui::EditorKind::Text, bool readOnly = false);

// A field left as empty text: the warning box titled "保存" with the message, and the post stops.
// Blanks are not empty.
void requireText(QWidget *owner, db::Dataset &ds, const QString &field, const QString &message);

// A text longer than the column holds: the warning box titled "保存" naming the column's caption
// and its length, and the post stops (the server would refuse it, never cut it silently).
void requireFits(QWidget *owner, db::Dataset &ds, const QString &field, int length, const QString &caption);

}  // namespace catalogue

// The engine's modal windows: printer dialog, preview and designer.
#include "platform/report/DesignerDialog.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

bool showPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

void Report::showPreparedReport(QWidget *parent)
{
    if (previewHook) {
        previewHook(*this, parent);
        return;
    }
    PreviewDialog dialog(*this, parent);
    dialog.exec();
}

void Report::designReport(QWidget *parent)
{
    DesignerDialog dialog(*this, parent);
    dialog.exec();
}

}  // namespace report

// "导出" of the list base: the grid's rows to XLS, XLSX or CSV, then the file opened.

#include "uBaseList.h"

#include "uBaseEdit.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QFileInfo>

void TfrmBaseList::btnexportClick()
{
    if (!checkRight(QStringLiteral("can_export")))
        return;
    const ui::FileChoice f =
        ui::Prompter::instance().saveFile(this, QString(), QString(), SaveDialog1Filter, SaveDialog1DefaultExt);
    if (f.path.isEmpty())
        return;
    if (runStep(this, [&] {
            ui::BusyCursor busy;
            exportTo(f.path);
        }))
        shellOpen(f.path);
}

// The kind by the name's extension as typed; any other extension writes nothing.
void TfrmBaseList::exportTo(const QString &path)
{
    const QString ext = QFileInfo(path).suffix();
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xls") || ext == QLatin1String("csv"))
        cxGrid1->exportToFile(path, ext);
}

// "导出" of the list base: the grid's rows to XLS, XLSX or CSV, then the file opened.

#include "uBaseList.h"

#include "uBaseEdit.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_exportFolder;
}  // namespace

QString TfrmBaseList::exportFolder()
{
    if (!g_exportFolder.isEmpty() && QFileInfo(g_exportFolder).isDir())
        return g_exportFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TfrmBaseList::btnexportClick()
{
    if (!checkRight(QStringLiteral("can_export")))
        return;
    const ui::FileChoice f = ui::Prompter::instance().saveFile(this, QString(), exportFolder(), SaveDialog1Filter,
                                                               SaveDialog1DefaultExt);
    if (f.path.isEmpty())
        return;
    g_exportFolder = QFileInfo(f.path).absolutePath();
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

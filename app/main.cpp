// zelvo: the warehouse client.

#include "core/Startup.h"
#include "documents/DocumentWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "reports/ReportWindows.h"
#include "platform/os/HeapReuse.h"
#include "platform/ui/Texts.h"

int main(int argc, char *argv[])
{
    os::keepFreedMemory();
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelvo"));
    ui::loadQtChineseTexts();  // Qt's own dialogs and calendars in Chinese
    addMasterdataWindows();
    addDocumentWindows();
    addReportWindows();
    return runClient();
}

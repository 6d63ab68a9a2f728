// zelvo: the warehouse client.

#include "core/uStartup.h"
#include "documents/DocumentWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "reports/ReportWindows.h"
#include "platform/os/HeapReuse.h"

int main(int argc, char *argv[])
{
    os::keepFreedMemory();
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zelvo"));
    addMasterdataWindows();
    addDocumentWindows();
    addReportWindows();
    return runClient();
}

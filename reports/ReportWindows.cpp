#include "ReportWindows.h"

#include "core/WindowCatalog.h"

void addReportWindows()
{
}

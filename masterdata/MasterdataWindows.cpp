#include "MasterdataWindows.h"

#include "TfrmClearData.h"
#include "TfrmCompany.h"
#include "TfrmListRole.h"
#include "TfrmListUser.h"

#include "core/WindowCatalog.h"

void addMasterdataWindows()
{
    windows::addList<TfrmListRole>(QStringLiteral("TfrmListRole"));
    windows::addList<TfrmListUser>(QStringLiteral("TfrmListUser"));
    windows::addDialog<TfrmCompany>(QStringLiteral("TfrmCompany"));
    windows::addDialog<TfrmClearData>(QStringLiteral("TfrmClearData"));
}

#include "MasterdataWindows.h"

#include "TfrmListRole.h"

#include "core/WindowCatalog.h"

void addMasterdataWindows()
{
    windows::addList<TfrmListRole>(QStringLiteral("TfrmListRole"));
}

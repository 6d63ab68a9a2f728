#include "MasterdataWindows.h"

#include "uListDepart.h"
#include "uListEmployee.h"
#include "uListStore.h"
#include "uListUnit.h"

#include "core/WindowCatalog.h"

void addMasterdataWindows()
{
    windows::addList<TfrmListStore>(QStringLiteral("TfrmListStore"));
    windows::addList<TfrmListDepart>(QStringLiteral("TfrmListDepart"));
    windows::addList<TfrmListEmployee>(QStringLiteral("TfrmListEmployee"));
    windows::addList<TfrmListUnit>(QStringLiteral("TfrmListUnit"));
}

/*
 * Registers each catalogue and administration window under its class name: lists through addList
 * and the two dialogs through addDialog. These names can only be looked up in the catalog after
 * this has run.
 */
#include "MasterdataWindows.h"

#include "uClearData.h"
#include "uCompany.h"
#include "uListRole.h"
#include "uListUser.h"
#include "uListCustomer.h"
#include "uListDepart.h"
#include "uListEmployee.h"
#include "uListGoods.h"
#include "uListStore.h"
#include "uListUnit.h"

#include "core/WindowCatalog.h"

void addMasterdataWindows()
{
    windows::addList<TfrmListStore>(QStringLiteral("TfrmListStore"));
    windows::addList<TfrmListDepart>(QStringLiteral("TfrmListDepart"));
    windows::addList<TfrmListEmployee>(QStringLiteral("TfrmListEmployee"));
    windows::addList<TfrmListUnit>(QStringLiteral("TfrmListUnit"));
    windows::addList<TfrmListRole>(QStringLiteral("TfrmListRole"));
    windows::addList<TfrmListUser>(QStringLiteral("TfrmListUser"));
    windows::addDialog<TfrmCompany>(QStringLiteral("TfrmCompany"));
    // This TfrmClearData is the class declared in uClearData.h, which is the header included
    // above.
    windows::addDialog<TfrmClearData>(QStringLiteral("TfrmClearData"));
    windows::addList<TfrmListCustomer>(QStringLiteral("TfrmListCustomer"));
    windows::addList<TfrmListGoods>(QStringLiteral("TfrmListGoods"));
}

/*
 * Registers the thirteen type windows, the stock count and the opening stock with the window
 * catalog, each under a string equal to its class name.
 */
#include "DocumentWindows.h"

#include "DocumentTypeWindows.h"
#include "uBill_KCPD.h"
#include "uListStoreBegin.h"

#include "core/WindowCatalog.h"

// Each entry goes through windows::addList with the class as the template argument. A new type
// window therefore needs a subclass in DocumentTypeWindows.h and a line here.
void addDocumentWindows()
{
    windows::addList<TfrmBill_CGYK>(QStringLiteral("TfrmBill_CGYK"));
    windows::addList<TfrmBill_XSYK>(QStringLiteral("TfrmBill_XSYK"));
    windows::addList<TfrmBill_SCYK>(QStringLiteral("TfrmBill_SCYK"));
    windows::addList<TfrmBill_LLYK>(QStringLiteral("TfrmBill_LLYK"));
    windows::addList<TfrmBill_JHYK>(QStringLiteral("TfrmBill_JHYK"));
    windows::addList<TfrmBill_HHYK>(QStringLiteral("TfrmBill_HHYK"));
    windows::addList<TfrmBill_CGTK>(QStringLiteral("TfrmBill_CGTK"));
    windows::addList<TfrmBill_XSCK>(QStringLiteral("TfrmBill_XSCK"));
    windows::addList<TfrmBill_SCCK>(QStringLiteral("TfrmBill_SCCK"));
    windows::addList<TfrmBill_LLCK>(QStringLiteral("TfrmBill_LLCK"));
    windows::addList<TfrmBill_HHCK>(QStringLiteral("TfrmBill_HHCK"));
    windows::addList<TfrmBill_JHCK>(QStringLiteral("TfrmBill_JHCK"));
    windows::addList<TfrmBill_CKDB>(QStringLiteral("TfrmBill_CKDB"));
    windows::addList<TfrmBill_KCPD>(QStringLiteral("TfrmBill_KCPD"));
    windows::addList<TfrmListStoreBegin>(QStringLiteral("TfrmListStoreBegin"));
}

/*
 * Hands every report and query window class of this folder to the window catalog through
 * windows::addList, each under a string naming it. The list covers the stock and loan windows, the
 * document search and the log, then the eight movement summaries and the eight movement details.
 */
#include "ReportWindows.h"

#include "uReportBorrowIn.h"
#include "uReportBorrowOut.h"
#include "uReportGoodsStore.h"
#include "uReportGoodsStoreHZ.h"
#include "uReportGoodsStoreMX.h"
#include "uReportGoodsStoreWarn.h"
#include "MovementDetails.h"
#include "MovementSummaries.h"
#include "uReportFindBill.h"
#include "uReportLog.h"

#include "core/WindowCatalog.h"

void addReportWindows()
{
    // Each string spells its class exactly, because windows are asked for by class name: the
    // pickers by Picker::className, the document search by a document type's window class. A class
    // renamed without its string here can no longer be found under its new name.
    windows::addList<TfrmReportGoodsStore>(QStringLiteral("TfrmReportGoodsStore"));
    windows::addList<TfrmReportGoodsStoreWarn>(QStringLiteral("TfrmReportGoodsStoreWarn"));
    windows::addList<TfrmReportGoodsStoreHZ>(QStringLiteral("TfrmReportGoodsStoreHZ"));
    windows::addList<TfrmReportGoodsStoreMX>(QStringLiteral("TfrmReportGoodsStoreMX"));
    windows::addList<TfrmReportBorrowIn>(QStringLiteral("TfrmReportBorrowIn"));
    windows::addList<TfrmReportBorrowOut>(QStringLiteral("TfrmReportBorrowOut"));
    windows::addList<TfrmReportFindBill>(QStringLiteral("TfrmReportFindBill"));
    windows::addList<TfrmReportLog>(QStringLiteral("TfrmReportLog"));
    // The summaries differ only in the movement member each passes to TfrmMovementSummary, so a
    // new summary needs a member, a subclass and a line here.
    windows::addList<TfrmReportGYSHZ>(QStringLiteral("TfrmReportGYSHZ"));
    windows::addList<TfrmReportKHHZ>(QStringLiteral("TfrmReportKHHZ"));
    windows::addList<TfrmReportDepartHZ>(QStringLiteral("TfrmReportDepartHZ"));
    windows::addList<TfrmReportDepartLYHZ>(QStringLiteral("TfrmReportDepartLYHZ"));
    windows::addList<TfrmReportCGHPHZ>(QStringLiteral("TfrmReportCGHPHZ"));
    windows::addList<TfrmReportXSHPHZ>(QStringLiteral("TfrmReportXSHPHZ"));
    windows::addList<TfrmReportSCHPHZ>(QStringLiteral("TfrmReportSCHPHZ"));
    windows::addList<TfrmReportLYHPHZ>(QStringLiteral("TfrmReportLYHPHZ"));
    windows::addList<TfrmReportGYSMX>(QStringLiteral("TfrmReportGYSMX"));
    windows::addList<TfrmReportCGHPMX>(QStringLiteral("TfrmReportCGHPMX"));
    windows::addList<TfrmReportKHMX>(QStringLiteral("TfrmReportKHMX"));
    windows::addList<TfrmReportXSHPMX>(QStringLiteral("TfrmReportXSHPMX"));
    windows::addList<TfrmReportDepartMX>(QStringLiteral("TfrmReportDepartMX"));
    windows::addList<TfrmReportSCHPMX>(QStringLiteral("TfrmReportSCHPMX"));
    windows::addList<TfrmReportDepartLYMX>(QStringLiteral("TfrmReportDepartLYMX"));
    windows::addList<TfrmReportLYHPMX>(QStringLiteral("TfrmReportLYHPMX"));
}

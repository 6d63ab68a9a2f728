#include "ReportWindows.h"

#include "TfrmReportBorrowIn.h"
#include "TfrmReportBorrowOut.h"
#include "TfrmReportGoodsStore.h"
#include "TfrmReportGoodsStoreHZ.h"
#include "TfrmReportGoodsStoreMX.h"
#include "TfrmReportGoodsStoreWarn.h"

#include "core/WindowCatalog.h"

void addReportWindows()
{
    windows::addList<TfrmReportGoodsStore>(QStringLiteral("TfrmReportGoodsStore"));
    windows::addList<TfrmReportGoodsStoreWarn>(QStringLiteral("TfrmReportGoodsStoreWarn"));
    windows::addList<TfrmReportGoodsStoreHZ>(QStringLiteral("TfrmReportGoodsStoreHZ"));
    windows::addList<TfrmReportGoodsStoreMX>(QStringLiteral("TfrmReportGoodsStoreMX"));
    windows::addList<TfrmReportBorrowIn>(QStringLiteral("TfrmReportBorrowIn"));
    windows::addList<TfrmReportBorrowOut>(QStringLiteral("TfrmReportBorrowOut"));
}

/*
 * Holds the fixed table of document types and finds rows by sign or by window class with a linear
 * scan. all() hands the rows out in table order, so a new row goes where it should appear in that
 * order. Each lookup returns a pointer into the static array, valid for the whole run, or nullptr
 * when nothing matches.
 */
#include "DocumentTypes.h"

#include <iterator>

namespace doctypes {

namespace {

// Picture colours shared by the rows: one for the stock-in types, one for the stock-out types and
// one for the transfer and the count.
constexpr unsigned kIn = 0x279c4c, kOut = 0xe27220, kOther = 0x8e44ad;

// The rows follow the field order of DocumentType. Signs must stay distinct, because bySign
// returns the first match.
const DocumentType types[] = {
    {0, "CGYK", "CGYK", "采购入库", "采购入库", "采购入库", nullptr, Kind::StockIn, "采购部门：", "采购人：",
     "进货仓：", nullptr, "供应商：", kIn},
    {1, "XSYK", "XSTK", "销售退货", "销售退货", "销售退货", nullptr, Kind::StockIn, "销售部门：", "业务员：",
     "进货仓：", nullptr, "客户：", kIn},
    {2, "SCYK", "SCYK", "生产入库", "生产入库", "生产入库", nullptr, Kind::StockIn, "生产部门：", "生产员工：",
     "进货仓：", nullptr, nullptr, kIn},
    {3, "LLYK", "TLYK", "退料入库", "退料入库", "退料入库", nullptr, Kind::StockIn, "退料部门：", "退料人：",
     "进货仓：", nullptr, nullptr, kIn},
    {4, "JHYK", "JHYK", "借货入库", "借货入库", "借货入库", nullptr, Kind::StockIn, "借货部门：", "借货人：",
     "进货仓：", nullptr, "借货单位：", kIn},
    {5, "HHYK", "HHYK", "借出还入", "还货入库", "还货入库", nullptr, Kind::StockIn, "借货部门：", "借货人：",
     "进货仓：", nullptr, "借货单位：", kIn},
    {10, "CGTK", "CGTK", "采购退货", "采购退货", nullptr, "采购退货", Kind::StockOut, "采购部门：", "采购人：", nullptr,
     "出货仓：", "供应商：", kOut},
    {11, "XSCK", "XSCK", "销售出库", "销售出库", nullptr, "销售出库", Kind::StockOut, "销售部门：", "业务员：", nullptr,
     "出货仓：", "客户：", kOut},
    {12, "SCCK", "SCCK", "生产出库", "生产出库", nullptr, "生产退库", Kind::StockOut, "生产部门：", "生产员工：",
     nullptr, "出货仓：", nullptr, kOut},
    {13, "LLCK", "LLCK", "领料出库", "领料出库", nullptr, "领料出库", Kind::StockOut, "领料部门：", "领料人：", nullptr,
     "出货仓：", nullptr, kOut},
    {14, "HHCK", "JHTK", "借入还出", "借入还出", nullptr, "借入还出", Kind::StockOut, "借货部门：", "借货人：", nullptr,
     "出货仓：", "借货单位：", kOut},
    {15, "JHCK", "JHCK", "借货出库", "借货出库", nullptr, "借货出库", Kind::StockOut, "借货部门：", "借货人：", nullptr,
     "出货仓：", "借货单位：", kOut},
    {19, "CKDB", "CKDB", "仓库调拨", "仓库调拨", "调拨入库", "调拨出库", Kind::Transfer, nullptr, nullptr, "调入仓：",
     "调出仓：", nullptr, kOther},
    {20, "KCPD", "KCPD", "库存盘点", "库存盘点", "库存盘点", nullptr, Kind::Count, nullptr, nullptr, "盘点仓：",
     nullptr, nullptr, kOther},
};

}  // namespace

Range all() { return {std::begin(types), std::end(types)}; }

const DocumentType *bySign(int sign)
{
    for (const DocumentType &t : types)
        if (t.sign == sign)
            return &t;
    return nullptr;
}

// Compares against each row's windowClass(), so the name must carry the TfrmBill_ prefix:
// TfrmBill_XSCK finds sign 11, while XSCK alone finds nothing.
const DocumentType *byWindowClass(const QString &cls)
{
    for (const DocumentType &t : types)
        if (cls == t.windowClass())
            return &t;
    return nullptr;
}

}  // namespace doctypes

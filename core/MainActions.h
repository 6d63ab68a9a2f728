#pragma once
// The main window's actions: name, caption (the module of its rights and the caption of its tab),
// the window class it opens, how it opens, and the character of its picture.
//   Docked: a tab of the page control; Dialog: modal; About: the about box; Web: the product page.

#define ZELVO_MAIN_ACTIONS(X)                                                      \
    X(actCompany, "公司信息", "TfrmCompany", Dialog, "司")                         \
    X(actStore, "仓库", "TfrmListStore", Docked, "仓")                             \
    X(actDepart, "部门", "TfrmListDepart", Docked, "部")                           \
    X(actEmployee, "职员", "TfrmListEmployee", Docked, "员")                       \
    X(actUnit, "计量单位", "TfrmListUnit", Docked, "量")                           \
    X(actCompanyClass, "往来单位", "TfrmListCustomer", Docked, "客")               \
    X(actGoods, "货品", "TfrmListGoods", Docked, "货")                             \
    X(actStoreBegin, "期初库存", "TfrmListStoreBegin", Docked, "初")               \
    X(actRole, "用户角色", "TfrmListRole", Docked, "角")                           \
    X(actUser, "用户", "TfrmListUser", Docked, "户")                               \
    X(actCGYK, "采购入库", "TfrmBill_CGYK", Docked, "购")                          \
    X(actXSYK, "销售退货", "TfrmBill_XSYK", Docked, "退")                          \
    X(actSCYK, "生产入库", "TfrmBill_SCYK", Docked, "产")                          \
    X(actLLYK, "退料入库", "TfrmBill_LLYK", Docked, "料")                          \
    X(actJHYK, "借货入库", "TfrmBill_JHYK", Docked, "借")                          \
    X(actHHYK, "借出还入", "TfrmBill_HHYK", Docked, "还")                          \
    X(actCGTK, "采购退货", "TfrmBill_CGTK", Docked, "退")                          \
    X(actXSCK, "销售出库", "TfrmBill_XSCK", Docked, "销")                          \
    X(actSCCK, "生产出库", "TfrmBill_SCCK", Docked, "产")                          \
    X(actLLCK, "领料出库", "TfrmBill_LLCK", Docked, "领")                          \
    X(actHHCK, "借入还出", "TfrmBill_HHCK", Docked, "还")                          \
    X(actJHCK, "借货出库", "TfrmBill_JHCK", Docked, "借")                          \
    X(actKCPD, "库存盘点", "TfrmBill_KCPD", Docked, "盘")                          \
    X(actCKDB, "仓库调拨", "TfrmBill_CKDB", Docked, "调")                          \
    X(act货品库存, "货品库存表", "TfrmReportGoodsStore", Docked, "存")             \
    X(act货品库存报警, "货品库存报警表", "TfrmReportGoodsStoreWarn", Docked, "警") \
    X(actRPStoreHZ, "货品收发汇总表", "TfrmReportGoodsStoreHZ", Docked, "汇")      \
    X(actRPStoreMX, "货品收发明细表", "TfrmReportGoodsStoreMX", Docked, "明")      \
    X(actRPGYSHZ, "供应商采购汇总表", "TfrmReportGYSHZ", Docked, "汇")             \
    X(actRPGYSMX, "供应商采购明细表", "TfrmReportGYSMX", Docked, "明")             \
    X(actRPCGHPHZ, "货品采购汇总表", "TfrmReportCGHPHZ", Docked, "汇")             \
    X(actRPCGHPMX, "货品采购明细表", "TfrmReportCGHPMX", Docked, "明")             \
    X(actRPKHXSHZ, "客户销售汇总表", "TfrmReportKHHZ", Docked, "汇")               \
    X(actRPKHXSMX, "客户销售明细表", "TfrmReportKHMX", Docked, "明")               \
    X(actRPHPXSHZ, "货品销售汇总表", "TfrmReportXSHPHZ", Docked, "汇")             \
    X(actRPXSHPMX, "货品销售明细表", "TfrmReportXSHPMX", Docked, "明")             \
    X(actRPDepartHZ, "部门生产汇总表", "TfrmReportDepartHZ", Docked, "汇")         \
    X(actRPDepartMX, "部门生产明细表", "TfrmReportDepartMX", Docked, "明")         \
    X(act生产产品汇总表, "产品入库汇总表", "TfrmReportSCHPHZ", Docked, "汇")       \
    X(act生产产品明细表, "产品入库明细表", "TfrmReportSCHPMX", Docked, "明")       \
    X(act部门领料汇总表, "部门领料汇总表", "TfrmReportDepartLYHZ", Docked, "汇")   \
    X(act部门领料明细表, "部门领料明细表", "TfrmReportDepartLYMX", Docked, "明")   \
    X(act货品领用汇总表, "货品领用汇总表", "TfrmReportLYHPHZ", Docked, "汇")       \
    X(act货品领用明细表, "货品领用明细表", "TfrmReportLYHPMX", Docked, "明")       \
    X(act借进货品查询, "借进货品查询", "TfrmReportBorrowIn", Docked, "进")         \
    X(act借出货品查询, "借出货品查询", "TfrmReportBorrowOut", Docked, "出")        \
    X(act查找单据, "查找单据", "TfrmReportFindBill", Docked, "查")                 \
    X(act操作日志, "操作日志", "TfrmReportLog", Docked, "志")                      \
    X(act清除数据, "清除数据", "TfrmClearData", Dialog, "清")                      \
    X(act关于, "关于本系统", "TfrmAbout", About, "i")                              \
    X(act作者网站, "访问作者网站", "", Web, "网")

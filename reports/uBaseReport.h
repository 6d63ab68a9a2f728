#pragma once
// Base of the report and query windows: the list base without its editing buttons, a read-only grid
// that selects whole rows, and the filter strip above it that every report builds from the same
// pieces: the date pair and its check, the catalogue pickers (ids only from confirmed picks), the
// drop-down category tree, the search button "查询", the rounded display of quantities and amounts,
// the best fit after a run and the wait cursor while the window waits for the server.
//
// A report form builds its strip in its constructor (addDatePair, addStoreItem, addClassItem,
// addGoodsItem, addStripItem, addSearchButton), gives FDQuery1 its designed statement, adds its
// columns and overrides cxButton1Click. Procedure windows run with callAndRead, query windows with
// openQuery.

#include "core/uBaseList.h"

#include "platform/ui/Editors.h"

#include <QDate>
#include <QSize>

class QDateEdit;
class QGridLayout;
class QPushButton;
namespace ui {
class DBTreeView;
}

class TfrmBaseReport : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmBaseReport(QWidget *parent = nullptr);
    ~TfrmBaseReport() override;

    // The filter strip and its items; an item the window does not have stays nullptr.
    QWidget *dxLayoutControl1;
    QDateEdit *cxDateEdit1 = nullptr;        // "起始日期"
    QDateEdit *cxDateEdit2 = nullptr;        // "截止日期"
    ui::ButtonEdit *edStore = nullptr;       // first picker; its id goes to storeID
    ui::ButtonEdit *edGoodsClass = nullptr;  // category of the stock windows
    ui::ButtonEdit *edClass = nullptr;       // category of the movement windows
    ui::ButtonEdit *edGoodsName = nullptr;   // goods picker (the creator in the document search); id to goodsId
    QPushButton *cxButton1 = nullptr;        // the search button
    ui::DBTreeView *dxDBTreeView1;           // the drop-down category tree, hidden until called
    db::Dataset fdGoodsClass;                // select * from tb_goods_class

    // The catalogue window behind a picker edit, made through the window catalog by class name.
    struct Picker {
        QString className;  // "TfrmListStore", "TfrmListGoods", ...
        QString nameField;  // the picked row's column put into the edit: "store_name", ...
        QSize size;         // the picker's outer size; empty: its own
    };
    // Shows the picker modally; only on OK sets the edit's text to the picked row's name field and id
    // to its selectId. A cancelled pick changes neither. Returns whether a row was picked.
    bool pickInto(ui::ButtonEdit *edit, const Picker &from, int &id);

    // Text of a quantity or amount cell: rounded to the company's decimals, general number format.
    static QString FDQuery1quantityGetText(const QVariant &v);
    static QString FDQuery1amountGetText(const QVariant &v);
    // A number in general format: no thousands separator, no trailing zeros.
    static QString generalNumber(double v);

public slots:
    virtual void cxButton1Click() {}
    void btnRefreshClick() override;

protected:
    // false in the query windows, whose designed statement is every row unfiltered: nothing to
    // read again before a first search
    bool refreshBeforeRun = true;
    int storeID = 0;                        // id from the first picker; 0: none picked
    QString classNo = QStringLiteral("0");  // class_no from the category tree; "0": none picked
    int goodsId = 0;                        // id from the goods (creator) picker; 0: none picked
    Picker storePicker;                     // the catalogue behind edStore (set by addStoreItem)
    Picker goodsPicker{QStringLiteral("TfrmListGoods"), QStringLiteral("goods_name"), QSize(1200, 800)};

    void FormCreate() override;
    void FormShow() override;
    void DataSource1StateChange() override;

    // ---- the strip, row by row (row 0 first)
    void addDatePair(int row = 0);
    ui::ButtonEdit *addStoreItem(int row, const QString &caption, const QString &className, const QString &nameField);
    // edGoodsClass (stock windows) or edClass (movement windows), by the given object name
    ui::ButtonEdit *addClassItem(int row, const char *name = "edGoodsClass");
    // The box "edClass" at row 1 with the tree over ds, which reads every row of table.
    void addCategoryTree(db::Dataset &ds, const QString &table);
    ui::ButtonEdit *addGoodsItem(int row, const QString &caption = QStringLiteral("货品"));
    // A captioned control of the window's own (combo boxes, a button edit).
    void addStripItem(int row, const QString &caption, QWidget *w);
    void addSearchButton(int row);
    // The strip of the stock windows: "仓库", "分类", "货品" and the search button in one row.
    void addStockStrip();

    // ---- columns
    // A grid column; numbers are right-aligned; getText replaces the standard cell text.
    int addReportColumn(const QString &caption, const QString &field, int width, int band = 0, bool number = false,
                        std::function<QString(const QVariant &)> getText = {});
    // "货号", "品名", "型号", "规格", "单位" in the band.
    void addGoodsColumns(int band = 0);

    // ---- the steps of a run
    // The date check: an end date before the start date shows the warning, focuses the end date
    // box and gives false; nothing is to be queried then.
    bool checkDates();
    // The period as sent to the server: the first day, and the day after the last day.
    QString firstDayText() const;
    QString dayAfterText() const;
    // Procedure windows: an empty edit resets its id (storeID 0, classNo "0", goodsId 0).
    void resetEmptyFilters();
    // Procedure windows: calls the procedure with its arguments bound, then reads the result table
    // again with the designed statement, then the best fit (bestFitAfterRun). The wait cursor meanwhile.
    void callAndRead(const QString &call, const QVariantList &args);
    // Runs after each read of a run, before the best fit (the detail expands its groups).
    virtual void afterRead() {}
    // Query windows: opens FDQuery1 with the built statement and its parameters, then (fit) the best
    // fit. The wait cursor meanwhile.
    void openQuery(const QString &sql, const QVariantList &params, bool fit = true);
    void bestFitAfterRun(bool fit);
    // ---- handlers bound to the strip
    virtual void cxButtonEdit2PropertiesButtonClick();  // first picker
    virtual void cxButtonEdit1PropertiesButtonClick();  // goods picker
    virtual void edGoodsClassPropertiesButtonClick();   // drops the tree over fdGoodsClass, read again
    virtual void edClassPropertiesButtonClick();        // drops the tree over its dataset, as it is
    virtual void dxDBTreeView1DblClick();               // takes the category
    virtual void dxDBTreeView1Exit();                   // hides the tree
    // Shows the tree over the dataset under the edit: as wide as the edit, its top gap pixels below it.
    void dropTree(ui::ButtonEdit *edit, db::Dataset *classes, int gap);

private:
    ui::ButtonEdit *addPickerEdit(int row, const QString &caption, const char *name);
    QGridLayout *m_strip;
    QVector<int> m_rowItems;               // items placed in each row
    ui::ButtonEdit *m_treeEdit = nullptr;  // the edit whose tree is shown
    bool m_fitDone = false;                // a run has fitted or kept the columns once
    // The procedure call of the last run and the session it filled its result table in: a refresh
    // on a later session (after a restart) finds that table empty and calls again.
    QString m_lastCall;
    QVariantList m_lastArgs;
    quint64 m_callSession = 0;
};

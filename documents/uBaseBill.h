#pragma once
// The window of every stock document: the header (one tb_in_out_main row) above, the entry strip
// in the middle and the lines (tb_in_out_detail rows) in the grid below. Header and lines are
// cached: nothing reaches the database before "保存". Its sign picks its row of the document
// types (core/DocumentTypes.h); the type windows (DocumentTypeWindows.h) derive from it.
//
// Files: uBaseBill.cpp (form, header, toolbar states), uBaseBillNavigation.cpp (moves, new, edit,
// cancel, print, refresh), uBaseBillLines.cpp (entry strip, lines, arithmetic),
// uBaseBillSave.cpp (checks, save, delete), uBaseBillPickers.cpp (header pickers).

#include "core/DocumentTypes.h"
#include "core/uBaseList.h"

#include "platform/db/Dataset.h"

#include <QHash>
#include <QString>
#include <QVector>

class QLabel;
class QPushButton;
class QRadioButton;
class QLineEdit;
class QGridLayout;
class QHBoxLayout;
namespace ui {
class ButtonEdit;
class CalcEdit;
class DBButtonEdit;
class DBDateEdit;
class DBLineEdit;
}  // namespace ui

class TfrmBaseBill : public TfrmBaseList {
    Q_OBJECT
    // the document search sets these on a window it found by class name
    Q_PROPERTY(QString billGUID MEMBER billGUID)
    Q_PROPERTY(int billID MEMBER billID)
public:
    explicit TfrmBaseBill(QWidget *parent = nullptr);
    ~TfrmBaseBill() override;

    using TfrmBaseList::mainSql;  // header query, ends in "where 1=1"
    QString detailSql;            // line query, ends in "where 1=1"
    QString billGUID;             // guid of the document to show
    int billID = 0;               // its id; navigation moves relative to it
    int sign = 0;                 // document type number

    bool editing() const { return Fediting; }
    void setEditing(bool v) { Fediting = v; }
    bool isFirst() const { return FisFirst; }
    void setIsFirst(bool v) { FisFirst = v; }
    bool isLast() const { return FisLast; }
    void setIsLast(bool v) { FisLast = v; }
    bool isEmpty() const { return FisEmpty; }
    void setIsEmpty(bool v) { FisEmpty = v; }

    virtual void updateStore() {}
    virtual void init() {}

    void setButton();
    void setInputType();
    void getCompanyInfo();
    // val rounded to the company's decimals of its kind as they were when the window was made
    // (flag 1 quantity, 2 price, 3 amount, else whole): a change of them meanwhile changes nothing here
    double formatFloat(double val, int flag) const;
    bool verification();
    bool checkStore();

    // Datasets (FDQuery1, the header, comes from the list base).
    db::Dataset fdDetail;  // lines, detail of FDQuery1 on guid
    db::Dataset fdMain;    // ids of navigation
    db::Dataset fdgoods;   // goods of the last look-up of the strip
    db::Dataset fdtmp;     // scratch of the stock check

    // Header.
    QLabel *lblTitle;
    ui::DBDateEdit *cxDBDateEdit1;      // create_date
    ui::DBLineEdit *cxDBTextEdit1;      // bill_no
    ui::DBLineEdit *cxDBTextEdit2;      // original_bill_no
    ui::DBLineEdit *cxDBTextEdit3;      // 制单
    ui::DBButtonEdit *cxDBButtonEdit1;  // 部门
    ui::DBButtonEdit *cxDBButtonEdit2;  // 经办人
    ui::DBButtonEdit *cxDBButtonEdit3;  // 进仓
    ui::DBButtonEdit *edCustomer;       // 往来单位
    ui::DBButtonEdit *cxDBButtonEdit4;  // 出仓
    ui::DBLineEdit *cxDBTextEdit4;      // memo
    QLabel *lblDepart, *lblEmp, *lblInStore, *lblCustomer, *lblOutStore;

    // Entry strip.
    QRadioButton *rbBarCode, *rbGoodsNo;
    QLabel *lblBarcode, *lblGoodsno, *lblQuantity;
    QLineEdit *edBarcode;
    ui::ButtonEdit *edGoodsno;
    QLineEdit *edGoodsName, *edModel, *edspecs;
    ui::CalcEdit *edQuantity;
    QPushButton *btnAddGoods;
    QHBoxLayout *stripLayout;

    // Line grid columns.
    int colGoodsNo, colGoodsName, colSpecs, colModel, colUnit, colQuantity, colPrice, colAmount, colMemo, colDelete,
        colStop;

public slots:
    void btnFirstClick() override;
    void btnForwardClick() override;
    void btnNextClick() override;
    void btnLastClick() override;
    void btnNewClick() override;
    void btnEditClick() override;
    void btnDelClick() override;
    void btnSaveClick() override;
    void btnCancelClick() override;
    void btnPrintClick() override;
    void btnRefreshClick() override;
    // A document being changed (header or lines) asks first; on Yes it is cancelled (its new number
    // given back).
    bool closeQuery() override;

    // Header pickers.
    void cxDBButtonEdit1PropertiesButtonClick();
    void cxDBButtonEdit2PropertiesButtonClick();
    void cxDBButtonEdit3PropertiesButtonClick();
    void cxDBButtonEdit4PropertiesButtonClick();
    void edCustomerPropertiesButtonClick();

    // Entry strip.
    void rbBarCodeClick() { setInputType(); }
    void rbGoodsNoClick() { setInputType(); }
    virtual void edBarcodeKeyPress();
    void cxTextEdit4KeyPress();
    virtual void cxTextEdit4PropertiesButtonClick();
    virtual void edQuantityKeyPress();
    virtual void btnAddGoodsClick();
    void cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FDQuery1BeforeInsert() override;
    void FDQuery1NewRecord() override;
    void FDQuery1AfterScroll() override {}
    void DataSource1StateChange() override;
    void DataSource2StateChange();
    void FDQuery1create_dateValidate();
    void fdDetailNewRecord();
    void fdDetailquantityValidate();
    void fdDetailamountValidate();

    // The header editors a type shows, in order, each with its label; the others are hidden.
    struct HeaderEditor {
        QWidget *editor;
        QString label;
    };
    void showHeaderEditors(const QVector<HeaderEditor> &editors);
    // The newest document of a type: billGUID and billID (empty and 0 when there is none).
    void newestOfType(int typeSign);
    // Header and lines of billGUID; isEmpty when there is no header; the toolbar.
    void openBill();

    // A goods to add to the lines.
    struct Goods {
        int id = 0;
        QString goods_no, goods_name, model, specs, unit;
    };
    static Goods goodsOf(const db::Dataset &ds, int row);
    static Goods goodsOf(const db::Result &r, int row);
    enum class AddPath { Barcode, GoodsNo, Picker };
    void addGoods(const Goods &g, double quantity, AddPath path);
    // A goods ticked in the goods picker: added with the quantity box, skipped when already on a line.
    virtual void addPickedGoods(const Goods &g);
    // Row of the line of a goods, -1 when the document has none.
    int lineOf(int goodsId) const;
    // The goods columns of the line being appended.
    void setLineGoods(const Goods &g);
    // Warehouse of the price of a new line.
    int priceStore() const;
    bool noStore() const;
    // The number in one of the strip's boxes (what: its name in the message); a text that is no sum
    // is refused with a warning and the focus on the box.
    double stripNumber(ui::CalcEdit *box, const QString &what);
    // Goods of the strip's look-ups: the first goods whose column equals text (deleted ones only
    // when withDeleted); into fdgoods. False when none.
    bool lookUpGoods(const QString &column, const QString &text, bool withDeleted);
    bool hasFoundGoods() const { return fdgoods.active() && !fdgoods.isEmpty(); }
    void clearGoodsBoxes();
    // Header value of a column as an id; 0 when empty.
    int headerId(const QString &field) const;

private:
    mutable QHash<int, int> m_lineIndex;  // goods id -> its first line, for lines 0 .. m_lineIndexed - 1
    mutable int m_lineIndexed = 0;
    mutable bool m_lineIndexValid = false;
    void buildHeader();
    void buildStrip();
    void buildGrid();
    void applyPending(qint64 stamp);
    void saveLines(const QString &guid);
    bool savedWithStamp(const QString &guid, qint64 stamp);
    void takeAsSaved();
    bool settleUnconfirmedSave();
    void moveTo(const QString &sql, int step);

    QHash<QWidget *, QWidget *> m_editorBox;  // editor -> its label-and-editor box
    QHBoxLayout *m_headerRow = nullptr;
    bool Fediting = false, FisFirst = false, FisLast = false, FisEmpty = false;
    bool m_inNewRecord = false;
    QString m_unconfirmedGuid;  // a save whose commit was sent and not confirmed, and its stamp
    qint64 m_unconfirmedStamp = 0;
    int m_decimals[4] = {0, 0, 0, 0};  // by flag, read by getCompanyInfo
    bool m_inArithmetic = false;       // one rule of the line arithmetic is setting a field
    bool m_enterInstalled = false;
};

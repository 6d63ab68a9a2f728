#pragma once
// The print window: the print templates of one window (tb_report under its caption), built from the
// caller's grid or imported, designed, previewed and printed with the caller's records.

#include "core/ReportDataset.h"
#include "core/uBaseForm.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace ui {
class Grid;
}

class TfrmPrint : public TfrmBaseForm {
    Q_OBJECT
public:
    // The one print window, made on first use.
    static TfrmPrint *getInstance();
    static void freeInstance();
    static TfrmPrint *instance() { return s_instance; }

    // A field of a document's header, as a new template shows it above the lines: "日期：" and create_date.
    struct HeaderField {
        QString caption;
        QString fieldName;
    };

    // The caller's whole print step: can_print on the caption, company record, templates of the
    // caption, the window modally, "打印" in the log when a print was made, the window freed.
    // Returns whether a print was made.
    static bool printFrom(QWidget *owner, const QString &caption, db::Dataset *dataset, ui::Grid *grid,
                          db::Dataset *detail = nullptr, const QList<HeaderField> &headerFields = {});

    // Folder of scratch and template files: "report" in the program folder, or the one set (tests).
    static QString reportFolder();
    static void setReportFolder(const QString &folder);  // empty: the program folder's
    // File name made from a template name: characters that may not stand in a file name replaced.
    static QString safeFileName(const QString &name);
    // The scratch file of a template name, directly in the report folder.
    static QString scratchFile(const QString &reportName);

    db::Dataset *dataset() const { return m_dataset; }
    void setDataset(db::Dataset *ds);
    db::Dataset *datasetDetail() const { return m_datasetDetail; }
    void setDatasetDetail(db::Dataset *ds);
    QString ModularName;
    ui::Grid *BandedTableView = nullptr;
    QList<HeaderField> headerFields;  // a document's header fields, for a new template of its lines
    bool printed = false;

    void getMainData();

    // Builds the page of a new template from BandedTableView into frxReport: a header cell per column and
    // its field under it on the data band, over the rows the grid shows ("子表" for a document's lines,
    // with headerFields on the title band; else "主表").
    void buildPage(const QString &reportName, bool portrait);

    // Toolbar.
    QToolButton *btnNew, *btnEdit, *btnDel, *btnPrint, *btnPreview;
    // Panel of a new template.
    QWidget *Panel1;
    QLineEdit *edReportName;
    QRadioButton *cxRadioButton1, *cxRadioButton2;
    QCheckBox *cbAll;
    QPushButton *btnCancel, *btnImport, *btnSave;
    // The templates.
    ui::Grid *cxGrid1;
    db::Dataset cdsMain;

    report::Report frxReport;
    ReportDataset frxdbset, frxdbsetDetail, frxdbsetCompany;

    void btnNewClick();
    void btnEditClick();
    void btnDelClick();
    void btnPrintClick();
    void btnPreviewClick();
    void btnCancelClick();
    void btnImportClick();
    void btnSaveClick();

private:
    explicit TfrmPrint(QWidget *parent = nullptr);
    ~TfrmPrint() override;
    void FormCreate();
    // Writes the selected template to its scratch file, loads it and sets the range of "主表".
    bool loadSelected();
    void appendTemplate(const QString &path, const QByteArray &bytes);
    void applyChanges();
    bool checkName();

    db::Dataset *m_dataset = nullptr;
    db::Dataset *m_datasetDetail = nullptr;
    static TfrmPrint *s_instance;
    static QString s_reportFolder;
};

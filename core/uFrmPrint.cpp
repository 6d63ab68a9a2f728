/*
 * Runs the modal print window for one caption. It lists the stored report templates (tb_report
 * rows whose formtype is the caption) and lets the user build a template from the grid's columns,
 * import a template file, or design, print, preview or delete one. printFrom is the entry point:
 * it checks the print right, creates the single instance, binds the master, detail and company
 * datasets and loads the list. It then shows the window modally and destroys it afterwards.
 * Templates are stored as file bytes; each action that uses one first writes it to a file in the
 * report folder and loads it from there. cdsMain caches its updates, which applyChanges then sends
 * to the server.
 */
#include "core/uFrmPrint.h"

#include "core/uFunction.h"
#include "core/udm.h"
#include "platform/os/AppPath.h"
#include "platform/report/Error.h"
#include "platform/report/Xml.h"
#include "platform/ui/BusyCursor.h"
#include "platform/reportui/ReportDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

// The one print window: created by getInstance, deleted and reset to null by freeInstance, so each
// printFrom starts with a new one.
TfrmPrint *TfrmPrint::s_instance = nullptr;
// Empty means the default folder "report" under the application path.
QString TfrmPrint::s_reportFolder;

namespace {

// The names the three datasets are registered under. Templates built by buildPage refer to fields
// as [主表."field"] and store these names, and loadSelected sets ranges by them, so renaming one
// breaks the link to existing templates.
const QString kMaster = QStringLiteral("主表");
const QString kDetail = QStringLiteral("子表");
const QString kCompany = QStringLiteral("企业信息");

// Throws report::Error with the path and the system's reason; guarded shows it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw report::Error(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure too, as does a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw report::Error(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

// Runs a step of the window; an error goes to the application's error box.
void guarded(QWidget *owner, const std::function<void()> &step)
{
    // db::Abort ends the step silently. The three listed error kinds are shown in an error box;
    // any other exception passes on to the caller.
    try {
        step();
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        ui::Prompter::instance().error(owner, QStringLiteral("错误"), e.text());
    } catch (const report::Error &e) {
        ui::Prompter::instance().error(owner, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        ui::Prompter::instance().error(owner, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

QPushButton *pushButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- the one window

TfrmPrint *TfrmPrint::getInstance()
{
    if (!s_instance)
        s_instance = new TfrmPrint;
    return s_instance;
}

void TfrmPrint::freeInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

bool TfrmPrint::printFrom(QWidget *owner, const QString &caption, db::Dataset *dataset, ui::Grid *grid,
                          db::Dataset *detail, const QList<HeaderField> &headerFields)
{
    // Without a data module, or without the can_print right on this caption, the user gets the
    // warning and nothing is opened.
    if (!frmDM || !frmDM->checkUserRight(caption, QStringLiteral("can_print"))) {
        showWarning(owner, QStringLiteral("权限验证失败"), QStringLiteral("您没有操作此项目的权限！"));
        return false;
    }
    bool done = false;
    guarded(owner, [&]() {
        // Held in an optional so the busy cursor can be dropped at busy.reset(), before the modal
        // exec.
        std::optional<ui::BusyCursor> busy(std::in_place);
        // Company data is read again on each print and bound under 企业信息.
        frmDM->getCompanyInfo();
        TfrmPrint *f = getInstance();
        f->frxdbsetCompany.setDataSet(&frmDM->fdCompany);
        f->setDataset(dataset);
        f->setDatasetDetail(detail);
        // a password column's stored form reaches no template
        QStringList hidden;
        // Collects the field names of the grid's password columns; passing no grid hides nothing.
        if (grid)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->column(c).editor == ui::EditorKind::Password && !grid->column(c).fieldName.isEmpty())
                    hidden << grid->column(c).fieldName;
        f->frxdbset.setHiddenFields(hidden);
        f->ModularName = caption;
        f->BandedTableView = grid;
        f->headerFields = headerFields;
        // The template list has to be loaded before exec so the window opens with it.
        f->getMainData();
        busy.reset();
        f->exec();
        // printed is set only by btnPrintClick, so only a print, not a preview or a design, writes
        // the log row.
        done = f->printed;
        if (done)
            frmDM->writeLog(caption, QStringLiteral("打印"));
    });
    // Runs once guarded returns, including after a shown error, so the next print gets a new
    // window.
    freeInstance();
    return done;
}

// ---- files

QString TfrmPrint::reportFolder()
{
    // The trailing separator lets callers append a file name directly.
    QString folder = s_reportFolder.isEmpty() ? os::appPath() + QStringLiteral("report") : s_reportFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TfrmPrint::setReportFolder(const QString &folder) { s_reportFolder = folder; }

// Makes a name usable as a file name: "A/B:1" becomes "A_B_1", and control characters below 0x20
// become "_" as well.
QString TfrmPrint::safeFileName(const QString &name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name)
        out += (reserved.contains(ch) || ch.unicode() < 0x20) ? QLatin1Char('_') : ch;
    // "." and ".." would name a folder, not a file
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.fill(QLatin1Char('_'));
    return out;
}

// The same report name always maps to the same file, so a later template of that name overwrites
// it.
QString TfrmPrint::scratchFile(const QString &reportName)
{
    return reportFolder() + safeFileName(reportName) + QStringLiteral(".fr3");
}

// ---- window

TfrmPrint::TfrmPrint(QWidget *parent) : TfrmBaseForm(parent), cdsMain(frmDM ? &frmDM->FDConnection1 : nullptr)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("打印"));
    setModal(true);
    // Fixed size; the name panel appears above the list and takes room from the grid.
    setFixedSize(392, 568);
    setStyleSheet(QStringLiteral("QLineEdit:focus { border: 1px solid red; }"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    btnNew = toolButton(bar, QStringLiteral("btnNew"), QStringLiteral("新增"), QStyle::SP_FileIcon);
    btnEdit = toolButton(bar, QStringLiteral("btnEdit"), QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = toolButton(bar, QStringLiteral("btnDel"), QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnPrint = toolButton(bar, QStringLiteral("btnPrint"), QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
    btnPreview = toolButton(bar, QStringLiteral("btnPreview"), QStringLiteral("预览"),
                            QStyle::SP_FileDialogContentsView);

    // Hidden until 新增; 取消 and a successful save or import hide it again.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    edReportName = new QLineEdit(Panel1);
    edReportName->setObjectName(QStringLiteral("edReportName"));
    edReportName->setMaxLength(50);
    auto *options = new QGroupBox(QStringLiteral("打印选项"), Panel1);
    cxRadioButton1 = new QRadioButton(QStringLiteral("纵向"), options);
    cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
    // Defaults for a new template: portrait, and print all records.
    cxRadioButton1->setChecked(true);
    cxRadioButton2 = new QRadioButton(QStringLiteral("横向"), options);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    cbAll = new QCheckBox(QStringLiteral("打印全部"), options);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    cbAll->setChecked(true);
    btnCancel = pushButton(Panel1, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    btnImport = pushButton(Panel1, QStringLiteral("btnImport"), QStringLiteral("导入"));
    btnSave = pushButton(Panel1, QStringLiteral("btnSave"), QStringLiteral("保存"));

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("报表名称"), Panel1));
    nameRow->addWidget(edReportName, 1);
    auto *optionRow = new QHBoxLayout(options);
    optionRow->addWidget(cxRadioButton1);
    optionRow->addWidget(cxRadioButton2);
    optionRow->addWidget(cbAll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnSave);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addLayout(nameRow);
    panelLayout->addWidget(options);
    panelLayout->addLayout(buttons);
    Panel1->hide();

    // Changes to cdsMain stay local until applyChanges sends them.
    cdsMain.setCachedUpdates(true);
    cxGrid1 = new ui::Grid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui::GridColumn col;
    col.name = QStringLiteral("cxGrid1DBTableView1report_name");
    col.caption = QStringLiteral("报表列表");
    col.fieldName = QStringLiteral("report_name");
    col.readOnly = true;
    col.headerAlignment = Qt::AlignCenter;
    cxGrid1->addColumn(col);
    cxGrid1->setEditable(false);
    cxGrid1->setAllowAppend(false);
    cxGrid1->setFindPanelVisible(false);
    cxGrid1->setIndicatorVisible(false);
    cxGrid1->setColumnAutoWidth(true);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setDataset(&cdsMain);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);

    // Registered once; setDataset and setDatasetDetail later only swap the dataset behind each
    // name.
    frxReport.registerDataSet(kMaster, &frxdbset);
    frxReport.registerDataSet(kDetail, &frxdbsetDetail);
    frxReport.registerDataSet(kCompany, &frxdbsetCompany);
    if (frmDM)
        frxdbsetCompany.setDataSet(&frmDM->fdCompany);

    connect(btnNew, &QToolButton::clicked, this, &TfrmPrint::btnNewClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmPrint::btnEditClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmPrint::btnDelClick);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmPrint::btnPrintClick);
    connect(btnPreview, &QToolButton::clicked, this, &TfrmPrint::btnPreviewClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPrint::btnCancelClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmPrint::btnImportClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmPrint::btnSaveClick);

    // Runs in the constructor, so the report folder exists before any template is written.
    FormCreate();
}

// Members are destroyed before the base class deletes child widgets, so the grid is detached first
// and never points at the destroyed cdsMain.
TfrmPrint::~TfrmPrint() { cxGrid1->setDataset(nullptr); }

// A failure to create the folder is only a warning; writing files there will fail later with their
// own error.
void TfrmPrint::FormCreate()
{
    const QString folder = reportFolder();
    if (!QDir().mkpath(folder))
        showWarning(this, QStringLiteral("打印"),
                    QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
}

void TfrmPrint::setDataset(db::Dataset *ds)
{
    m_dataset = ds;
    frxdbset.setDataSet(ds);
}

void TfrmPrint::setDatasetDetail(db::Dataset *ds)
{
    m_datasetDetail = ds;
    frxdbsetDetail.setDataSet(ds);
}

// The caption is bound as the parameter, so only this window's templates are listed.
void TfrmPrint::getMainData()
{
    cdsMain.close();
    cdsMain.open(QStringLiteral("select * from tb_report where formtype=?"), {ModularName});
}

// ---- a new template

namespace {

// Right is tested before centre, so an alignment that has both right and centre flags prints as
// right-aligned.
report::HAlign alignOf(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return report::HAlign::Right;
    if (a & Qt::AlignHCenter)
        return report::HAlign::Center;
    return report::HAlign::Left;
}

// fieldText("子表", "qty") gives [子表."qty"], the template's reference to that field.
QString fieldText(const QString &dataSet, const QString &field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

}  // namespace

// Builds a one-page template from the grid: a title band with the name and header fields, a page
// header of column captions, and a data band with each column's field below its caption.
void TfrmPrint::buildPage(const QString &reportName, bool portrait)
{
    using namespace report;
    frxReport.clear();
    Page &page = frxReport.addPage();
    page.setLandscape(!portrait);
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 10;

    // the rows the grid shows: a document's lines are "子表", its header fields go on the title band
    const ui::Grid *g = BandedTableView;
    // Detail mode applies only when the grid shows exactly the detail dataset given to
    // setDatasetDetail.
    const bool lines = g && m_datasetDetail && g->dataset() == m_datasetDetail;
    const QString rows = lines ? kDetail : kMaster;
    const QList<HeaderField> heads = lines ? headerFields : QList<HeaderField>();
    const int perRow = 3;
    // Rounds up to whole rows: 7 header fields with 3 per row give (7 + 2) / 3 = 3 rows, so the
    // title band is 30 + 3 * 22 = 96 high.
    const double headRows = double((heads.size() + perRow - 1) / perRow);

    Band &title = frxReport.addBand(page, BandKind::ReportTitle, 10, 30 + headRows * 22);
    // Centred and 300 wide; on a band narrower than 300 it starts at 0.
    ReportObject &name = frxReport.addText(title, std::max(0.0, (title.width - 300) / 2), 0, 300, 30, reportName);
    name.font.setPointSize(14);
    name.font.style = FontBold;
    name.hAlign = HAlign::Center;
    name.vAlign = VAlign::Center;
    const double headWidth = title.width / perRow;
    for (int i = 0; i < heads.size(); ++i) {
        // Field i goes to column i % 3 and row i / 3. For example, i = 4 lands at x = headWidth, y
        // = 30 + 22 = 52.
        ReportObject &o = frxReport.addText(title, (i % perRow) * headWidth, 30 + (i / perRow) * 22, headWidth, 20,
                                            heads[i].caption + fieldText(kMaster, heads[i].fieldName));
        o.vAlign = VAlign::Center;
    }

    // The page header sits 10 below the title; the data band starts 50 below the header's top,
    // which leaves 20 under its 30-high captions.
    const double headerTop = title.top + title.height + 10;
    Band &header = frxReport.addBand(page, BandKind::PageHeader, headerTop, 30);
    Band &data = frxReport.addBand(page, BandKind::MasterData, headerTop + 50, 20, rows);
    if (g) {
        QVector<int> order;
        for (int c = 0; c < g->columnCount(); ++c)
            order << c;
        // Sorted by the grid's visual order, so the template follows the columns as the user
        // arranged them. The stable sort keeps the logical order for equal positions.
        std::stable_sort(order.begin(), order.end(),
                         [g](int a, int b) { return g->visualIndex(a) < g->visualIndex(b); });
        // The master set's hidden list applies only when the rows come from the master set.
        const QStringList hidden = lines ? QStringList() : frxdbset.hiddenFields();
        double left = 0;
        for (int c : order) {
            const ui::GridColumn &col = g->column(c);
            if (col.tag == 999)
                continue;
            const int shown = g->columnWidth(c);
            // A visible column with a width uses its on-screen width; otherwise it uses its
            // designed width.
            const double width = col.visible && shown > 0 ? shown : col.width;
            ReportObject &cell = frxReport.addText(header, left, 0, width, 30, col.caption);
            // The caption is printed as written; brackets in it are not evaluated as expressions.
            cell.allowExpressions = false;
            cell.frame = FrameAll;
            cell.hAlign = HAlign::Center;
            cell.vAlign = VAlign::Center;
            cell.color = clInactiveBorder;
            // its field under it, as wide; a column without a field, or one no template sees, an empty cell
            const bool readable = !col.fieldName.isEmpty() && col.editor != ui::EditorKind::Password
                                  && !hidden.contains(col.fieldName, Qt::CaseInsensitive);
            ReportObject &value = frxReport.addText(data, left, 0, width, 20,
                                                    readable ? fieldText(rows, col.fieldName) : QString());
            value.frame = FrameAll;
            value.hAlign = alignOf(col.alignment);
            value.vAlign = VAlign::Center;
            // Columns sit edge to edge, each cell's header and value sharing the same left edge
            // and width.
            left += width;
        }
    }
}

bool TfrmPrint::checkName()
{
    // A name made only of spaces counts as empty.
    if (!edReportName->text().trimmed().isEmpty())
        return true;
    showInfo(this, QStringLiteral("验证"), QStringLiteral("请输入报表名称"));
    edReportName->setFocus();
    return false;
}

void TfrmPrint::applyChanges()
{
    // A non-zero return means some change was refused. The cached changes are dropped and the
    // server's text is thrown for guarded to show.
    if (cdsMain.applyUpdates() != 0) {
        // the list goes back to the stored rows, so that the next change is not held up by this one
        const QString error = cdsMain.lastApplyError();
        cdsMain.cancelUpdates();
        throw db::Error(error);
    }
    // Clears the change log once the server has accepted everything.
    cdsMain.commitUpdates();
}

void TfrmPrint::appendTemplate(const QString &path, const QByteArray &bytes)
{
    // On any failure while filling or posting, the appended row is cancelled so it does not stay
    // in append mode.
    cdsMain.append();
    try {
        cdsMain.setValue(QStringLiteral("report_name"), edReportName->text());
        cdsMain.setValue(QStringLiteral("formtype"), ModularName);
        // Stored with native separators; btnDelClick converts it back before comparing paths.
        cdsMain.setValue(QStringLiteral("report_path"), QDir::toNativeSeparators(path));
        cdsMain.setValue(QStringLiteral("print_all"), cbAll->isChecked());
        cdsMain.setValue(QStringLiteral("report_file"), bytes);
        cdsMain.post();
    } catch (...) {
        cdsMain.cancel();
        throw;
    }
    applyChanges();
    // Rereads the list so it shows the server's copy of the new row.
    cdsMain.refresh();
    Panel1->hide();
}

void TfrmPrint::btnNewClick()
{
    Panel1->show();
    edReportName->setFocus();
}

void TfrmPrint::btnCancelClick() { Panel1->hide(); }

void TfrmPrint::btnSaveClick()
{
    if (!checkName())
        return;
    guarded(this, [this]() {
        const ui::BusyCursor busy;
        const QString name = edReportName->text();
        buildPage(name, cxRadioButton1->isChecked());
        const QString path = scratchFile(name);
        // The template is saved to the scratch file and read back, and those bytes are what the
        // row stores.
        frxReport.saveToFile(path);
        appendTemplate(path, readFile(path));
    });
}

void TfrmPrint::btnImportClick()
{
    if (!checkName())
        return;
    const ui::FileChoice choice = ui::Prompter::instance().openFile(this, QStringLiteral("打开"), QString(),
                                                                    QStringLiteral("*.FR3|*.fr3|所有文件|*.*"));
    if (choice.path.isEmpty())
        return;
    guarded(this, [this, &choice]() {
        // the server ends a session sent more than it accepts in one statement; such a file is refused here
        const quint64 limit = cdsMain.connection()->maxPacket();
        const quint64 room = limit > 65536 ? limit - 65536 : 0;
        if (quint64(QFileInfo(choice.path).size()) > room) {
            showWarning(this, QStringLiteral("导入"),
                        QStringLiteral("模板文件太大（%1 MB），数据库最多能保存 %2 MB 的模板，文件没有导入。")
                            .arg(double(QFileInfo(choice.path).size()) / 1048576.0, 0, 'f', 1)
                            .arg(double(room) / 1048576.0, 0, 'f', 1));
            return;
        }
        const ui::BusyCursor busy;
        const QByteArray bytes = readFile(choice.path);
        // a file that is not a template is refused here, not at its first preview
        report::templateFromXml(report::parseXml(bytes));
        // bounded(1000, 9999) returns 1000 to 9998, which is appended to the caption to name the
        // copy in the report folder.
        const int number = QRandomGenerator::global()->bounded(1000, 9999);
        const QString copy = reportFolder() + safeFileName(ModularName + QString::number(number))
                             + QStringLiteral(".fr3");
        if (!QFileInfo::exists(copy))
            writeFile(copy, bytes);
        appendTemplate(copy, bytes);
    });
}

// ---- a chosen template

bool TfrmPrint::loadSelected()
{
    // With no list or no row, every caller stops without doing anything.
    if (!cdsMain.active() || cdsMain.isEmpty())
        return false;
    const QString path = scratchFile(cdsMain.field(QStringLiteral("report_name")).asString());
    // The stored bytes overwrite the scratch file of that name before the report loads from it.
    writeFile(path, cdsMain.value(QStringLiteral("report_file")).toByteArray());
    frxReport.loadFromFile(path);
    // print_all chooses between all master rows and only the current one; detail and company rows
    // are always printed in full.
    frxReport.setRange(kMaster, cdsMain.field(QStringLiteral("print_all")).asBoolean() ? report::Range::AllRecords
                                                                                       : report::Range::CurrentRecord);
    frxReport.setRange(kDetail, report::Range::AllRecords);
    frxReport.setRange(kCompany, report::Range::AllRecords);
    return true;
}

void TfrmPrint::btnEditClick()
{
    guarded(this, [this]() {
        // A false return from prepareReport ends the step quietly.
        if (!loadSelected() || !report::prepareReport(frxReport, this))
            return;
        // The designer edits the file that was loaded, so its bytes are read back from this path
        // afterwards and stored in the row.
        const QString path = frxReport.fileName();
        report::designReport(frxReport, this);
        const ui::BusyCursor busy;
        // The row may still be in edit from an earlier failed step; edit() is called only when it
        // is not.
        if (!cdsMain.editing())
            cdsMain.edit();
        try {
            cdsMain.setValue(QStringLiteral("report_file"), readFile(path));
            cdsMain.post();
        } catch (...) {
            cdsMain.cancel();
            throw;
        }
        applyChanges();
    });
}

void TfrmPrint::btnPrintClick()
{
    guarded(this, [this]() {
        if (!loadSelected() || !report::prepareReport(frxReport, this))
            return;
        report::printReport(frxReport, this);
        // Marks the window so that printFrom writes the 打印 log row after exec returns.
        printed = true;
    });
}

void TfrmPrint::btnPreviewClick()
{
    guarded(this, [this]() {
        if (!loadSelected() || !report::prepareReport(frxReport, this))
            return;
        report::showPreparedReport(frxReport, this);
    });
}

void TfrmPrint::btnDelClick()
{
    // No row means nothing to delete, and the question is not asked.
    if (!cdsMain.active() || cdsMain.isEmpty())
        return;
    if (!askYesNo(this, QStringLiteral("确认"), QStringLiteral("确定要删除记录吗？")))
        return;
    guarded(this, [this]() {
        const ui::BusyCursor busy;
        // Read before remove(), while the row still exists.
        const QString path = QDir::fromNativeSeparators(cdsMain.field(QStringLiteral("report_path")).asString());
        cdsMain.remove();
        applyChanges();
        // only a file of the report folder goes with its row
        const QFileInfo file(path);
        // Files are compared by canonical path, so the folder prefix test follows symbolic links.
        // The trailing "/" keeps a sibling folder such as report2 from matching report.
        const QString folder = QFileInfo(reportFolder()).canonicalFilePath();
        const QString canonical = file.canonicalFilePath();
        if (!path.isEmpty() && !folder.isEmpty() && !canonical.isEmpty() && file.isFile()
            && canonical.startsWith(folder + QLatin1Char('/')))
            QFile::remove(canonical);
    });
}

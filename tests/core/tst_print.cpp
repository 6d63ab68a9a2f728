// The print window: templates of a window, the page built from the caller's grid, print and preview
// ranges, import, design, delete and the caller's print routine.
#include "CoreFixture.h"
#include "core/uFrmPrint.h"
#include "platform/report/Report.h"
#include "platform/reportui/ReportDialogs.h"
#include "platform/ui/Grid.h"
#include "support/ModalHelper.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTableView>
#include <QtTest>

using testsupport::child;

namespace {

// Tests the print window by driving its buttons against a temporary report folder and three
// warehouse rows. The global print-dialog and preview hooks are replaced, so printing writes a PDF
// into a temporary directory and previewing records the page texts without opening a window. Each
// test builds its own PrintFixture, which sets the report folder, signs in a user, fills the
// caller's records and grid, and on destruction frees the window singleton and clears the folder
// and user. Templates come either from templateBytes or from the window's own save, which builds a
// page from the grid. They are read back with report::Report to check bands, positions and printed
// texts. kCaption is the window's module name and the formtype under which its templates are
// stored.
const QString kCaption = QStringLiteral("仓库信息");

// Returns an empty array when the file cannot be opened, so a comparison against a missing file
// fails instead of matching stale data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes a rewrite replace the old content entirely. QVERIFY only returns from this
// helper, so callers wrap each call in CHECKED.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A template with the title text and one master band line printing a field of "主表".
QByteArray templateBytes(const QString &title, const QString &field = QStringLiteral("store_name"))
{
    // The title band sits at top 0 and is 30 high; the master band sits at 40 and is 20 high and
    // is bound to "主表". The text object holds a reference of the form [主表."field"], which the
    // report fills in for each record. An unknown field name makes preparation fail, which
    // designerStaysShutWhenPrepareFails relies on.
    report::Report r;
    report::Page &p = r.addPage();
    report::Band &t = r.addBand(p, report::BandKind::ReportTitle, 0, 30);
    r.addText(t, 0, 0, 300, 30, title);
    report::Band &m = r.addBand(p, report::BandKind::MasterData, 40, 20, QStringLiteral("主表"));
    r.addText(m, 0, 0, 200, 20, QStringLiteral("[主表.\"%1\"]").arg(field));
    return r.saveToBytes();
}

// Both hooks are global, and their lambdas capture this. The destructor therefore resets them to
// nullptr, so no later test calls into a destroyed Hooks. A second live Hooks would replace the
// first one's hooks.
struct Hooks {
    QTemporaryDir out;
    int printDialogs = 0, previews = 0;
    bool accept = false;
    QStringList texts;  // texts of the prepared pages at the last print or preview
    Hooks()
    {
        // accept stands for the user's choice in the printer dialog. The output is redirected to
        // printed.pdf in the temporary directory, so with accept false no file content is
        // produced.
        report::DialogHooks::printDialog = [this](QPrinter &printer, QWidget *) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
            return accept;
        };
        // Counts each preview and copies its prepared texts, so tests can check what would have
        // been shown without a visible window.
        report::DialogHooks::preview = [this](report::Report &r, QWidget *) {
            ++previews;
            keep(r);
        };
    }
    ~Hooks()
    {
        report::DialogHooks::printDialog = nullptr;
        report::DialogHooks::preview = nullptr;
    }
    // The texts of each prepared page are appended in page order. Clearing first means texts
    // reflects only the latest print or preview, not an earlier one.
    void keep(const report::Report &r)
    {
        texts.clear();
        for (const auto &pg : r.preparedPages())
            texts << pg.texts();
    }
};

// A signed-in user, three warehouses as the caller's records, the caller's grid and a report folder.
struct PrintFixture : CoreFixture {
    // Members are destroyed in reverse order, after the destructor body. freeInstance in that body
    // therefore drops the window, which holds pointers to records and grid, before those members
    // go away.
    QTemporaryDir folder;
    db::Dataset records;
    ui::Grid grid;
    Hooks hooks;

    // The report folder is set before any window is created, and the signed-in user exists before
    // records are opened.
    PrintFixture() : records(&dm->FDConnection1)
    {
        TfrmPrint::setReportFolder(folder.path());
        signIn(true);
        // store_no takes the first character of each name, so the rows' numbers are "一", "二" and
        // "三". The line-grid test expects these between the names.
        for (const char *name : {"一号库", "二号库", "三号库"})
            c->exec(QStringLiteral("insert into tb_store (store_no, store_name, is_stop, del) values (?, ?, 0, 0)"),
                    {QString::fromUtf8(name).left(1), QString::fromUtf8(name)});
        // Ordering by id keeps rows 0 to 2 in insertion order, so row 1 is always "二号库", which
        // printRange relies on.
        records.open(QStringLiteral("select * from tb_store order by id"));
        grid.setDataset(&records);
    }
    ~PrintFixture()
    {
        TfrmPrint::freeInstance();
        TfrmPrint::setReportFolder(QString());
        delete dm->user;
        dm->user = nullptr;
    }

    // Replaces any earlier user and requeries the role's rights. The fixture signs in as super
    // with role 1; printFromRefusesWithoutRight signs in without super, so that its inserted
    // rights row decides.
    void signIn(bool super, int role = 1)
    {
        delete dm->user;
        dm->user = new TUser;
        dm->user->role_id = role;
        dm->user->isSuper = super;
        dm->user->name = QStringLiteral("张三");
        // Closing first forces the rights dataset to be queried again with the new role id instead
        // of keeping the previous role's rows.
        dm->FDRoleRight.close();
        dm->FDRoleRight.open(QStringLiteral("select * from tb_role_rights where role_id=?"), {role});
    }

    // The template is stored under kCaption with an empty report_path unless one is given. The
    // returned id lets the design test read its row back.
    int addTemplate(const QString &name, const QByteArray &bytes, bool printAll, const QString &path = QString())
    {
        c->exec(QStringLiteral("insert into tb_report (formtype, report_name, report_path, print_all, report_file) "
                               "values (?, ?, ?, ?, ?)"),
                {kCaption, name, path, printAll, bytes});
        return int(c->lastInsertId());
    }

    // The window as the caller hands it over, not shown.
    TfrmPrint *window()
    {
        // getInstance returns the live singleton, or a new one after freeInstance. Calling
        // window() twice on a live instance resets these fields on the same object.
        TfrmPrint *w = TfrmPrint::getInstance();
        w->setDataset(&records);
        w->ModularName = kCaption;
        w->BandedTableView = &grid;
        // getMainData runs after ModularName is set, so the template list holds only rows whose
        // formtype matches the caption.
        w->getMainData();
        return w;
    }

    // Counts log rows for this module and action. printFrom tests use it to see whether "打印" was
    // written.
    int logCount(const QString &action)
    {
        return c
            ->query(QStringLiteral("select count(*) from tb_user_log where module=? and action=?"), {kCaption, action})
            .value(0, 0)
            .toInt();
    }

    // Rows come back in insertion order, so the last row is the most recently added template.
    db::Result reports() { return c->query(QStringLiteral("select * from tb_report order by id")); }
};

// Tests compare canonical paths of this result, so symlinked temporary directories and relative
// segments still compare equal.
QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

}  // namespace

// Each slot builds its own PrintFixture, so database rows, the report folder, hooks and the window
// singleton start fresh in every test.
class tst_Print : public QObject {
    Q_OBJECT
private slots:
    // Changes the panel, the orientation range, the printed flag and the all checkbox, then frees
    // and recreates the window. The new window shows every default, which proves freeInstance
    // discards the old object instead of reusing it.
    void newWindowStartsFresh()
    {
        PrintFixture f;
        TfrmPrint *w = f.window();
        w->printed = true;
        w->Panel1->show();
        w->cbAll->setChecked(false);
        TfrmPrint::freeInstance();
        QVERIFY(!TfrmPrint::instance());
        w = f.window();
        QVERIFY(w->Panel1->isHidden());
        QVERIFY(w->cxRadioButton1->isChecked());
        QVERIFY(w->cbAll->isChecked());
        QVERIFY(!w->printed);
        QCOMPARE(w->size(), QSize(392, 568));
        QCOMPARE(w->windowTitle(), QStringLiteral("打印"));
    }

    // The template list's one column takes the list's whole width, each time the window is shown.
    void theListFillsItsWidthEachTimeItIsShown()
    {
        PrintFixture f;
        f.addTemplate(QStringLiteral("月度收发汇总"), templateBytes(QStringLiteral("甲")), true);
        // Runs twice because the second pass gets a new instance, whose column must be widened
        // again when it is shown.
        for (int time = 0; time < 2; ++time) {
            TfrmPrint *w = f.window();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTableView *v = w->cxGrid1->view();
            // QTRY_VERIFY2 waits for layout to settle after showing. A two-pixel slack allows for
            // the view's borders.
            QTRY_VERIFY2(v->columnWidth(0) >= v->viewport()->width() - 2,
                         qPrintable(QStringLiteral("%1 of %2").arg(v->columnWidth(0)).arg(v->viewport()->width())));
            TfrmPrint::freeInstance();
        }
    }

    // The second row has another formtype and no file. A record count of 1 shows the list is
    // filtered by the window's caption.
    void listShowsOnlyTheWindowsTemplates()
    {
        PrintFixture f;
        f.addTemplate(QStringLiteral("甲"), templateBytes(QStringLiteral("甲")), true);
        f.c->exec(QStringLiteral("insert into tb_report (formtype, report_name) values ('其他窗口', '乙')"));
        TfrmPrint *w = f.window();
        QCOMPARE(w->cdsMain.recordCount(), 1);
        QCOMPARE(w->cdsMain.value(QStringLiteral("report_name")).toString(), QStringLiteral("甲"));
    }

    // Columns 80, (Tag 999), hidden 120, kept out of exports 80, 60: cells at 0/80, 80/120, 200/80,
    // 280/60, each with its field under it.
    void saveBuildsThePageFromTheGrid()
    {
        PrintFixture f;
        ui::GridColumn del;
        del.caption = QStringLiteral("删除");
        del.tag = 999;
        del.width = 40;
        ui::GridColumn secret;
        secret.caption = QStringLiteral("备注");
        secret.fieldName = QStringLiteral("pym");
        secret.exported = false;
        // Worked example: 编号 at 0, width 80. The Tag 999 column is dropped. 名称 is hidden but still
        // placed at 0+80=80, width 120. 备注 has no width set and lands at 80+120=200, width 80. 停用
        // follows at 200+80=280, width 60.
        f.grid.addColumn(QStringLiteral("编号"), QStringLiteral("store_no"), 80);
        f.grid.addColumn(del);
        const int hidden = f.grid.addColumn(QStringLiteral("名称"), QStringLiteral("store_name"), 120);
        f.grid.addColumn(secret);
        f.grid.addColumn(QStringLiteral("停用"), QStringLiteral("is_stop"), 60);
        f.grid.setColumnVisible(hidden, false);

        TfrmPrint *w = f.window();
        // btnNew opens Panel1 for the name and range. A successful save hides it again and reloads
        // the list, which then holds the new row.
        w->btnNew->click();
        QVERIFY(!w->Panel1->isHidden());
        w->edReportName->setText(QStringLiteral("仓库清单"));
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QVERIFY(w->Panel1->isHidden());

        const db::Result rows = f.reports();
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("formtype")).toString(), kCaption);
        QCOMPARE(rows.value(0, QStringLiteral("report_name")).toString(), QStringLiteral("仓库清单"));
        const QString path = rows.value(0, QStringLiteral("report_path")).toString();
        // The generated file is written inside the report folder, and the row's report_file holds
        // exactly the bytes of that file.
        QCOMPARE(QDir(folderOf(path)).canonicalPath(), QDir(f.folder.path()).canonicalPath());
        QCOMPARE(rows.value(0, QStringLiteral("report_file")).toByteArray(), readAll(path));
        QCOMPARE(w->cdsMain.recordCount(), 1);

        report::Report r;
        r.loadFromBytes(rows.value(0, QStringLiteral("report_file")).toByteArray());
        QCOMPARE(int(r.pages().size()), 1);
        const report::Page &page = r.pages().front();
        // The page is portrait with margins of 10. The title band starts at 10, the header band at
        // 50 with height 30, and the data band at 100 with height 20. The title text is bold, 300
        // wide, and carries the report name.
        QVERIFY(!page.landscape);
        QCOMPARE(page.leftMargin, 10.0);
        QCOMPARE(page.topMargin, 10.0);
        QCOMPARE(int(page.bands.size()), 3);
        const report::Band &title = page.bands.at(0);
        QCOMPARE(title.kind, report::BandKind::ReportTitle);
        QCOMPARE(title.top, 10.0);
        QCOMPARE(title.objects.at(0).text, QStringLiteral("仓库清单"));
        QCOMPARE(title.objects.at(0).width, 300.0);
        QVERIFY(title.objects.at(0).font.style & report::FontBold);

        const report::Band &header = page.bands.at(1);
        QCOMPARE(header.kind, report::BandKind::PageHeader);
        QCOMPARE(header.top, 50.0);
        QCOMPARE(header.height, 30.0);
        // Each header cell is framed on all sides, centred both ways, filled with clInactiveBorder
        // and as high as the band. Its text, left and width are joined for one list comparison.
        QStringList cells;
        for (const auto &o : header.objects) {
            cells << QStringLiteral("%1@%2/%3").arg(o.text).arg(o.left).arg(o.width);
            QCOMPARE(o.frame, int(report::FrameAll));
            QCOMPARE(o.hAlign, report::HAlign::Center);
            QCOMPARE(o.vAlign, report::VAlign::Center);
            QCOMPARE(o.color, report::clInactiveBorder);
            QCOMPARE(o.height, 30.0);
        }
        QCOMPARE(cells, (QStringList{QStringLiteral("编号@0/80"), QStringLiteral("名称@80/120"),
                                     QStringLiteral("备注@200/80"), QStringLiteral("停用@280/60")}));

        const report::Band &data = page.bands.at(2);
        QCOMPARE(data.kind, report::BandKind::MasterData);
        QCOMPARE(data.top, 100.0);
        QCOMPARE(data.height, 20.0);
        QCOMPARE(data.dataSetName, QStringLiteral("主表"));
        QStringList fields;
        // Each data field is framed, sits at the band's top and is 20 high. Its text references
        // the column's fieldName under "主表", hidden and non-exported columns included.
        for (const auto &o : data.objects) {
            fields << QStringLiteral("%1@%2/%3").arg(o.text).arg(o.left).arg(o.width);
            QCOMPARE(o.frame, int(report::FrameAll));
            QCOMPARE(o.top, 0.0);
            QCOMPARE(o.height, 20.0);
        }
        QCOMPARE(fields,
                 (QStringList{QStringLiteral("[主表.\"store_no\"]@0/80"),
                              QStringLiteral("[主表.\"store_name\"]@80/120"), QStringLiteral("[主表.\"pym\"]@200/80"),
                              QStringLiteral("[主表.\"is_stop\"]@280/60")}));
    }

    // Made from the grid and previewed at once: every record of the grid, a field per column; a
    // password column keeps its header over an empty cell, a right-aligned column prints right-aligned.
    void aNewTemplatePrintsTheGridsRowsAsItIs()
    {
        PrintFixture f;
        f.grid.addColumn(QStringLiteral("编号"), QStringLiteral("store_no"), 80);
        f.grid.addColumn(QStringLiteral("名称"), QStringLiteral("store_name"), 120);
        ui::GridColumn pw;
        pw.caption = QStringLiteral("密码");
        pw.fieldName = QStringLiteral("store_name");
        pw.editor = ui::EditorKind::Password;
        f.grid.addColumn(pw);
        // The id column is made right-aligned. The password column reuses store_name but must
        // print nothing, so its header appears and its cell is empty.
        const int id = f.grid.addColumn(QStringLiteral("序号"), QStringLiteral("id"), 50);
        f.grid.column(id).alignment = Qt::AlignRight | Qt::AlignVCenter;
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("仓库清单"));
        w->btnSave->click();
        w->btnPreview->click();
        // The preview uses the row just saved, since it is the only one in the list.
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(f.hooks.previews, 1);
        QStringList expected{QStringLiteral("仓库清单"), QStringLiteral("编号"), QStringLiteral("名称"),
                             QStringLiteral("密码"), QStringLiteral("序号")};
        // Expected texts: the title, four headers, then for each record store_no, store_name and
        // id. The password cell is absent because empty texts are removed below.
        for (int r = 0; r < f.records.recordCount(); ++r)
            expected << f.records.valueAt(r, f.records.field(QStringLiteral("store_no")).index()).toString()
                     << f.records.valueAt(r, f.records.field(QStringLiteral("store_name")).index()).toString()
                     << f.records.valueAt(r, f.records.field(QStringLiteral("id")).index()).toString();
        QStringList printed = f.hooks.texts;
        // Removing empty strings drops blank cells such as the password field, leaving only
        // printed values to compare.
        printed.removeAll(QString());
        QCOMPARE(printed, expected);
        report::Report r;
        r.loadFromBytes(f.reports().value(0, QStringLiteral("report_file")).toByteArray());
        const report::Band &data = r.pages().front().bands.at(2);
        // Object 2 of the data band is the password column's field with empty text; object 3 is
        // the id column, right-aligned like its grid column.
        QCOMPARE(data.objects.at(2).text, QString());
        QCOMPARE(data.objects.at(3).hAlign, report::HAlign::Right);
    }

    // A document's line grid: the data band runs over "子表", the header fields stand in the title band.
    void aNewTemplateOfADocumentsLinesTakesTheLinesAndTheHeader()
    {
        PrintFixture f;
        db::Dataset header(&f.dm->FDConnection1);
        header.open(QStringLiteral("select 'CGYK202401020001' as bill_no, '华东商贸' as customer_name"));
        f.grid.addColumn(QStringLiteral("货号"), QStringLiteral("store_no"), 80);
        f.grid.addColumn(QStringLiteral("品名"), QStringLiteral("store_name"), 120);
        TfrmPrint *w = f.window();
        // These calls override the dataset window() set, making the header record the master and
        // the warehouse rows the detail.
        w->setDataset(&header);
        w->setDatasetDetail(&f.records);
        w->headerFields = {{QStringLiteral("单号："), QStringLiteral("bill_no")},
                           {QStringLiteral("供应商："), QStringLiteral("customer_name")}};
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("入库单"));
        w->btnSave->click();
        report::Report r;
        r.loadFromBytes(f.reports().value(0, QStringLiteral("report_file")).toByteArray());
        const report::Page &page = r.pages().front();
        QCOMPARE(page.bands.at(2).dataSetName, QStringLiteral("子表"));
        QCOMPARE(page.bands.at(2).objects.at(1).text, QStringLiteral("[子表.\"store_name\"]"));
        // The title band holds the title plus two header fields, each label followed by a
        // [主表."field"] reference.
        QCOMPARE(page.bands.at(0).objects.size(), size_t(3));
        QCOMPARE(page.bands.at(0).objects.at(1).text, QStringLiteral("单号：[主表.\"bill_no\"]"));
        // bands one below the other
        QVERIFY(page.bands.at(1).top >= page.bands.at(0).top + page.bands.at(0).height);
        QVERIFY(page.bands.at(2).top >= page.bands.at(1).top + page.bands.at(1).height);

        w->btnPreview->click();
        QStringList printed = f.hooks.texts;
        printed.removeAll(QString());
        // Texts 0 to 2 are the title and the two filled header lines. Texts 3 and 4 are the column
        // headers. From index 5 on come store_no and store_name for each line record.
        QCOMPARE(printed.mid(0, 3), (QStringList{QStringLiteral("入库单"), QStringLiteral("单号：CGYK202401020001"),
                                                 QStringLiteral("供应商：华东商贸")}));
        QCOMPARE(printed.mid(5),
                 (QStringList{QStringLiteral("一"), QStringLiteral("一号库"), QStringLiteral("二"),
                              QStringLiteral("二号库"), QStringLiteral("三"), QStringLiteral("三号库")}));
    }

    // cxRadioButton2 selects landscape and cxRadioButton1 portrait. cbAll maps to the row's
    // print_all.
    void saveTakesOrientationAndRange_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("all");
        QTest::newRow("portrait, all") << false << true;
        QTest::newRow("landscape, current") << true << false;
    }
    void saveTakesOrientationAndRange()
    {
        QFETCH(bool, landscape);
        QFETCH(bool, all);
        PrintFixture f;
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("清单"));
        (landscape ? w->cxRadioButton2 : w->cxRadioButton1)->setChecked(true);
        w->cbAll->setChecked(all);
        w->btnSave->click();
        const db::Result rows = f.reports();
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("print_all")).toBool(), all);
        report::Report r;
        r.loadFromBytes(rows.value(0, QStringLiteral("report_file")).toByteArray());
        QCOMPARE(r.pages().front().landscape, landscape);
    }

    // An empty name and a name of blanks both count as missing. Save and import both refuse with
    // the same message.
    void missingNameIsRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("save") << QStringLiteral("btnSave") << QString();
        QTest::newRow("import") << QStringLiteral("btnImport") << QString();
        QTest::newRow("save, blanks") << QStringLiteral("btnSave") << QStringLiteral("   ");
    }
    void missingNameIsRefused()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        PrintFixture f;
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(name);
        w->findChild<QPushButton *>(button)->click();
        QCOMPARE(f.p.shown.size(), 1);
        QCOMPARE(f.p.last().kind, QStringLiteral("info"));
        QCOMPARE(f.p.last().title, QStringLiteral("验证"));
        QCOMPARE(f.p.last().text, QStringLiteral("请输入报表名称"));
        // Nothing is stored and Panel1 stays open, so the user can type a name and try again.
        QCOMPARE(f.reports().rows.size(), 0);
        QVERIFY(!w->Panel1->isHidden());
    }

    // print_all false prints the caller's current record only, true every record.
    void printRange_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("current") << false << QStringList{QStringLiteral("二号库")};
        QTest::newRow("all") << true
                             << QStringList{QStringLiteral("一号库"), QStringLiteral("二号库"),
                                            QStringLiteral("三号库")};
    }
    void printRange()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, expected);
        PrintFixture f;
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("标题")), all);
        // The caller's dataset is on the second record. With print_all false only that record
        // prints; with true all three print.
        f.records.moveTo(1);
        TfrmPrint *w = f.window();
        w->btnPrint->click();
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(f.hooks.printDialogs, 1);
        // All records fit on one prepared page, whose texts are the title followed by the printed
        // names.
        QCOMPARE(w->frxReport.preparedPages().size(), 1);
        QCOMPARE(w->frxReport.preparedPages().at(0).texts(), QStringList{QStringLiteral("标题")} + expected);
        // Printing may move through records, but afterwards the caller's dataset must be back on
        // the record it was on.
        QCOMPARE(f.records.row(), 1);  // the caller stays on its record

        w->btnPreview->click();
        QCOMPARE(f.hooks.previews, 1);
        QCOMPARE(f.hooks.texts, QStringList{QStringLiteral("标题")} + expected);
    }

    // Printing sets printed also when the printer dialog is cancelled; a preview never does.
    void printedFlag_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("printed");
        QTest::newRow("print") << QStringLiteral("btnPrint") << true << true;
        QTest::newRow("print, dialog cancelled") << QStringLiteral("btnPrint") << false << true;
        QTest::newRow("preview") << QStringLiteral("btnPreview") << true << false;
    }
    void printedFlag()
    {
        QFETCH(QString, button);
        QFETCH(bool, accept);
        QFETCH(bool, printed);
        PrintFixture f;
        f.hooks.accept = accept;
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("标题")), true);
        TfrmPrint *w = f.window();
        // The buttons are looked up by object name, so the data rows' names must match the
        // window's children.
        w->findChild<QToolButton *>(button)->click();
        QCOMPARE(w->printed, printed);
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        // The PDF has content only when the printer dialog was accepted; a cancelled print still
        // sets printed.
        if (button == QLatin1String("btnPrint"))
            QCOMPARE(QFileInfo(f.hooks.out.filePath(QStringLiteral("printed.pdf"))).size() > 0, accept);
    }

    // With no templates, edit, print, preview and delete each do nothing: no prompt, no dialog, no
    // preview and printed stays false.
    void emptyListDoesNothing()
    {
        PrintFixture f;
        TfrmPrint *w = f.window();
        for (QToolButton *b : {w->btnEdit, w->btnPrint, w->btnPreview, w->btnDel})
            b->click();
        QCOMPARE(f.p.shown.size(), 0);
        QCOMPARE(f.hooks.printDialogs + f.hooks.previews, 0);
        QVERIFY(!w->printed);
    }

    // Both rows share one scratch file name; each use rewrites the file from its own row.
    void sameNameTemplatesPrintTheirOwn()
    {
        PrintFixture f;
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("甲式")), true);
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("乙式")), true);
        TfrmPrint *w = f.window();
        QCOMPARE(w->cdsMain.recordCount(), 2);
        // Going back to row 0 after row 1 shows the shared scratch file is rewritten from the
        // selected row each time, not reused.
        for (int row : {0, 1, 0}) {
            w->cdsMain.moveTo(row);
            w->btnPreview->click();
            QCOMPARE(f.hooks.texts.value(0), row == 0 ? QStringLiteral("甲式") : QStringLiteral("乙式"));
        }
        // Both templates are named 清单, so only one scratch file, 清单.fr3, ever exists in the
        // folder.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("清单.fr3")});
    }

    // Names with separators, parent references, a drive prefix with characters not allowed in file
    // names, and a bare "..".
    void scratchFileStaysInTheReportFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("月报/2024");
        QTest::newRow("up and back") << QStringLiteral("..\\..\\出库");
        QTest::newRow("up") << QStringLiteral("../../x");
        QTest::newRow("drive") << QStringLiteral("C:*?\"<>|");
        QTest::newRow("dots") << QStringLiteral("..");
    }
    void scratchFileStaysInTheReportFolder()
    {
        QFETCH(QString, name);
        PrintFixture f;
        QTemporaryDir outside;
        // The folder is nested under directories that do not exist yet. Saving must create it and
        // write the file there, leaving nothing in outside, a or a/b.
        TfrmPrint::setReportFolder(outside.path() + QStringLiteral("/a/b/report"));
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(name);
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        const QString path = f.reports().value(0, QStringLiteral("report_path")).toString();
        QCOMPARE(QDir(folderOf(path)).canonicalPath(), QDir(TfrmPrint::reportFolder()).canonicalPath());
        QVERIFY(QFileInfo(path).isFile());
        // Only the file name is altered; the report name is stored exactly as typed.
        QCOMPARE(f.reports().value(0, QStringLiteral("report_name")).toString(), name);

        w->btnPreview->click();  // the scratch file written again
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.hooks.previews, 1);
        // Hidden files are included, so a file whose name starts with a dot is counted too.
        const auto files = QDir::Files | QDir::Hidden;
        QCOMPARE(QDir(outside.path()).entryList(files), QStringList());
        QCOMPARE(QDir(outside.path() + QStringLiteral("/a")).entryList(files), QStringList());
        QCOMPARE(QDir(outside.path() + QStringLiteral("/a/b")).entryList(files), QStringList());
        // Exactly one file means the preview rewrote the same scratch file instead of adding
        // another.
        QCOMPARE(QDir(TfrmPrint::reportFolder()).entryList(files).size(), 1);
    }

    void importCopiesTheFile_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("caption") << kCaption;
        // A module name with separators checks that the copy's file name is derived through
        // safeFileName.
        QTest::newRow("caption with separators") << QStringLiteral("../入库/单");
    }
    void importCopiesTheFile()
    {
        QFETCH(QString, module);
        PrintFixture f;
        QTemporaryDir source;
        const QString file = source.path() + QStringLiteral("/外来.fr3");
        const QByteArray bytes = templateBytes(QStringLiteral("导入的"));
        CHECKED(writeAll(file, bytes));
        TfrmPrint *w = f.window();
        w->ModularName = module;
        w->getMainData();
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("外来"));
        // Unchecking cbAll before import must be stored as print_all false in the new row.
        w->cbAll->setChecked(false);
        f.p.files = {ui::FileChoice{file, QString()}};
        w->btnImport->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.p.last().kind, QStringLiteral("open"));
        QVERIFY(w->Panel1->isHidden());

        const db::Result rows = f.c->query(QStringLiteral("select * from tb_report where formtype=?"), {module});
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.value(0, QStringLiteral("report_file")).toByteArray(), bytes);
        QCOMPARE(rows.value(0, QStringLiteral("print_all")).toBool(), false);
        const QString path = rows.value(0, QStringLiteral("report_path")).toString();
        QCOMPARE(QDir(folderOf(path)).canonicalPath(), QDir(f.folder.path()).canonicalPath());
        // The copy is named safeFileName(module) followed by four digits and .fr3, with the digits
        // between 1000 and 9998. Its bytes equal the source file's.
        const QRegularExpression copyName(QRegularExpression::escape(TfrmPrint::safeFileName(module))
                                          + QStringLiteral("(\\d{4})\\.fr3"));
        const QRegularExpressionMatch m = copyName.match(QFileInfo(path).fileName());
        QVERIFY2(m.hasMatch(), qPrintable(path));
        QVERIFY(m.captured(1).toInt() >= 1000 && m.captured(1).toInt() <= 9998);
        QCOMPARE(readAll(path), bytes);
        QCOMPARE(w->cdsMain.recordCount(), 1);
    }

    void importOverTheServersLimitIsRefusedAndTheSessionKept()
    {
        PrintFixture f;
        TfrmPrint *w = f.window();
        db::Connection &c = *w->cdsMain.connection();
        const QVariant session = c.scalar(QStringLiteral("select connection_id()"));
        QTemporaryDir source;
        const QString file = source.path() + QStringLiteral("/大.fr3");
        QByteArray bytes = templateBytes(QStringLiteral("大"));
        // The file is padded with spaces to exactly the connection's maxPacket size, so with the
        // other values the insert would exceed the server's limit.
        bytes.append(QByteArray(int(c.maxPacket()) - bytes.size(), ' '));
        CHECKED(writeAll(file, bytes));
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("大"));
        f.p.files = {ui::FileChoice{file, QString()}};
        w->btnImport->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
        // The import is refused with a warning containing 太大, not an error. No row or file is
        // added.
        QVERIFY2(f.p.last().text.contains(QStringLiteral("太大")), qPrintable(f.p.last().text));
        QCOMPARE(f.reports().rows.size(), 0);
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
        // An unchanged connection_id shows the session was kept rather than dropped and reopened.
        // No updates stay pending on cdsMain.
        QCOMPARE(c.scalar(QStringLiteral("select connection_id()")), session);
        QVERIFY(!w->cdsMain.updatesPending());
    }

    // Plain text, XML with another root, and a TfrxReport root with 20,000 nested elements are
    // each refused.
    void importOfAFileThatIsNotATemplateIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("not a template");
        QTest::newRow("other XML") << QByteArray("<html><body/></html>");
        QTest::newRow("nested 20,000 deep") << QByteArray("<TfrxReport>") + QByteArray("<a>").repeated(20000)
                                                   + QByteArray("</a>").repeated(20000) + QByteArray("</TfrxReport>");
    }
    void importOfAFileThatIsNotATemplateIsRefused()
    {
        QFETCH(QByteArray, bytes);
        PrintFixture f;
        QTemporaryDir source;
        const QString file = source.path() + QStringLiteral("/坏.fr3");
        CHECKED(writeAll(file, bytes));
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("坏"));
        f.p.files = {ui::FileChoice{file, QString()}};
        w->btnImport->click();
        // Each bad file gives one error and leaves neither a row nor a copied file behind.
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(f.reports().rows.size(), 0);
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
    }

    void importCancelledChangesNothing()
    {
        PrintFixture f;
        TfrmPrint *w = f.window();
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("外来"));
        // An empty FileChoice stands for a cancelled file chooser.
        f.p.files = {ui::FileChoice{}};
        w->btnImport->click();
        QCOMPARE(f.reports().rows.size(), 0);
        // The panel stays open and the folder stays empty, so the user can choose again.
        QVERIFY(!w->Panel1->isHidden());
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
    }

    void deleteAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<bool>("rowKept");
        QTest::addColumn<bool>("fileKept");
        // Answering no keeps both rows. Yes removes the row and its file when the file lies in the
        // report folder. Yes with the file elsewhere removes the row but leaves the file.
        QTest::newRow("no") << false << true << true << true;
        QTest::newRow("yes") << true << true << false << false;
        QTest::newRow("yes, file outside the folder") << true << false << false << true;
    }
    void deleteAsks()
    {
        QFETCH(bool, yes);
        QFETCH(bool, inFolder);
        QFETCH(bool, rowKept);
        QFETCH(bool, fileKept);
        PrintFixture f;
        QTemporaryDir elsewhere;
        const QString file = (inFolder ? f.folder.path() : elsewhere.path()) + QStringLiteral("/清单.fr3");
        // The file's content is not a template; only whether it still exists afterwards matters.
        CHECKED(writeAll(file, "x"));
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("甲")), true, file);
        f.addTemplate(QStringLiteral("另一个"), templateBytes(QStringLiteral("乙")), true);
        TfrmPrint *w = f.window();
        f.p.answers = {yes};
        w->btnDel->click();
        QCOMPARE(f.p.count(QStringLiteral("question")), 1);
        QCOMPARE(f.p.last().title, QStringLiteral("确认"));
        QCOMPARE(f.p.last().text, QStringLiteral("确定要删除记录吗？"));
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        const db::Result rows = f.reports();
        QCOMPARE(rows.rows.size(), rowKept ? 2 : 1);
        // The remaining row is 另一个, so only the selected first row was deleted.
        QCOMPARE(rows.value(rows.rows.size() - 1, QStringLiteral("report_name")).toString(), QStringLiteral("另一个"));
        QCOMPARE(w->cdsMain.recordCount(), rowKept ? 2 : 1);
        QCOMPARE(QFileInfo::exists(file), fileKept);
    }

    // The designer saves to the scratch file; closing it stores the file's bytes in the row.
    void designStoresWhatTheDesignerSaved()
    {
        PrintFixture f;
        const int id = f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("旧")), true);
        const QByteArray changed = templateBytes(QStringLiteral("新"));
        TfrmPrint *w = f.window();
        bool opened = false;
        // Runs when the designer opens modally. It writes new bytes to the scratch path of 清单 and
        // closes the designer, as a user saving and leaving would.
        testsupport::onNextModal([&](QWidget *designer) {
            opened = true;
            CHECKED(writeAll(TfrmPrint::scratchFile(QStringLiteral("清单")), changed));
            designer->close();
        });
        CHECKED(w->btnEdit->click());
        QVERIFY(opened);
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        // After the click returns, the row holds the bytes the designer saved, not the old
        // template.
        QCOMPARE(f.c->query(QStringLiteral("select report_file from tb_report where id=?"), {id})
                     .value(0, 0)
                     .toByteArray(),
                 changed);
        QVERIFY(!w->cdsMain.updatesPending());
    }

    void designerStaysShutWhenPrepareFails()
    {
        PrintFixture f;
        // A reference to an unknown field makes preparation fail before the designer would open.
        f.addTemplate(QStringLiteral("坏的"), templateBytes(QStringLiteral("标题"), QStringLiteral("no_such_field")),
                      true);
        TfrmPrint *w = f.window();
        testsupport::ModalWatch watch;
        CHECKED(w->btnEdit->click());
        // Waits 400 ms so a designer that did open would have been seen. None was, and one warning
        // names the bad field.
        QTest::qWait(400);
        QCOMPARE(watch.closed(), QStringList());
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
        QVERIFY(f.p.last().text.contains(QStringLiteral("no_such_field")));
    }

    // The caller's routine: the window modally, "打印" logged only after a print, the window freed.
    void printFromLogsOnlyAPrint_data()
    {
        QTest::addColumn<QString>("button");  // empty: closed at once
        QTest::addColumn<bool>("printed");
        QTest::newRow("print") << QStringLiteral("btnPrint") << true;
        QTest::newRow("preview") << QStringLiteral("btnPreview") << false;
        QTest::newRow("closed") << QString() << false;
    }
    void printFromLogsOnlyAPrint()
    {
        QFETCH(QString, button);
        QFETCH(bool, printed);
        PrintFixture f;
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("标题")), true);
        QString seen;
        int listed = -1;
        // Records the modal's object name and list size, optionally clicks a button, then closes
        // the window so printFrom can return.
        testsupport::onNextModal([&](QWidget *m) {
            auto *w = qobject_cast<TfrmPrint *>(m);
            seen = m->objectName();
            if (w) {
                listed = w->cdsMain.recordCount();
                if (!button.isEmpty())
                    w->findChild<QToolButton *>(button)->click();
            }
            m->close();
        });
        // printFrom returns the window's printed flag, writes the "打印" log only when it is true,
        // and frees the window afterwards.
        QCOMPARE(TfrmPrint::printFrom(nullptr, kCaption, &f.records, &f.grid), printed);
        QCOMPARE(seen, QStringLiteral("frmPrint"));
        QCOMPARE(listed, 1);
        QCOMPARE(f.logCount(QStringLiteral("打印")), printed ? 1 : 0);
        QVERIFY(!TfrmPrint::instance());
    }

    void printFromRefusesWithoutRight_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::newRow("no right") << false;
        QTest::newRow("right") << true;
    }
    void printFromRefusesWithoutRight()
    {
        QFETCH(bool, canPrint);
        PrintFixture f;
        // A role with read right on the module and can_print set per row. signIn without super
        // makes that row decide.
        const int role = f.addRole(QStringLiteral("库管"));
        f.c->exec(QStringLiteral(
                      "insert into tb_role_rights (role_id, module, can_read, can_print) values (?, ?, 1, ?)"),
                  {role, kCaption, canPrint});
        f.signIn(false, role);
        testsupport::ModalWatch watch;
        QVERIFY(!TfrmPrint::printFrom(nullptr, kCaption, &f.records, &f.grid));
        // Without the right, the test waits 400 ms to give a window the chance to appear; none
        // does. With the right, the window opens and closes unprinted, so printFrom still returns
        // false.
        QTest::qWait(canPrint ? 0 : 400);
        QCOMPARE(watch.closed(), canPrint ? QStringList{QStringLiteral("TfrmPrint")} : QStringList());
        if (!canPrint) {
            QCOMPARE(f.p.shown.size(), 1);
            QCOMPARE(f.p.last().kind, QStringLiteral("warning"));
            QCOMPARE(f.p.last().title, QStringLiteral("权限验证失败"));
            QCOMPARE(f.p.last().text, QStringLiteral("您没有操作此项目的权限！"));
        }
        QVERIFY(!TfrmPrint::instance());
        QCOMPARE(f.logCount(QStringLiteral("打印")), 0);
    }

    // The company record is read again for each print, so a change by another client shows.
    void printFromReadsTheCompanyAgain()
    {
        PrintFixture f;
        // The company name changes before printFrom. The template prints company_name from 企业信息
        // for the current record only.
        f.c->exec(QStringLiteral("update tb_company set company_name=?"), {QStringLiteral("新公司")});
        f.addTemplate(QStringLiteral("清单"), templateBytes(QStringLiteral("[企业信息.\"company_name\"]")), false);
        testsupport::onNextModal([&](QWidget *m) {
            if (auto *w = qobject_cast<TfrmPrint *>(m))
                w->btnPreview->click();
            m->close();
        });
        TfrmPrint::printFrom(nullptr, kCaption, &f.records, &f.grid);
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        // The first preview text is the new name, showing the company data was read when printing,
        // not earlier.
        QCOMPARE(f.hooks.texts.value(0), QStringLiteral("新公司"));
    }

    void uncreatableFolderIsReported()
    {
        PrintFixture f;
        // A plain file is used as a parent, so a folder beneath it cannot be created.
        const QString file = f.folder.filePath(QStringLiteral("plain"));
        CHECKED(writeAll(file, "x"));
        TfrmPrint::setReportFolder(file + QStringLiteral("/report"));
        TfrmPrint *w = f.window();
        QVERIFY(w);
        // The window is still returned, with one warning titled 打印 whose text names the folder.
        QCOMPARE(f.p.count(QStringLiteral("warning")), 1);
        QCOMPARE(f.p.last().title, QStringLiteral("打印"));
        QVERIFY(f.p.last().text.contains(QStringLiteral("report")));
    }

    // A save the database refuses is shown as an error, never as done.
    void failedSaveIsReported()
    {
        PrintFixture f;
        TfrmPrint *w = f.window();
        // The check constraint rejects only the name 清单, so the first save fails and the second
        // succeeds.
        f.c->exec(QStringLiteral("alter table tb_report add constraint no_new check (report_name <> '清单')"));
        w->btnNew->click();
        w->edReportName->setText(QStringLiteral("清单"));
        w->btnSave->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        // After the failed save, the panel stays open and neither the table nor the list gains a
        // row.
        QVERIFY(!w->Panel1->isHidden());
        QCOMPARE(f.reports().rows.size(), 0);
        QCOMPARE(w->cdsMain.recordCount(), 0);

        w->edReportName->setText(QStringLiteral("月报"));
        w->btnSave->click();
        // The error count stays at 1, so the second save shows no new error and the window stays
        // usable after a failure.
        QCOMPARE(f.p.count(QStringLiteral("error")), 1);
        QCOMPARE(f.reports().rows.size(), 1);
        QCOMPARE(w->cdsMain.recordCount(), 1);
    }

    // A document's header with its lines: each master record prints its own lines.
    void detailFollowsItsMaster()
    {
        PrintFixture f;
        const int a = f.addRole(QStringLiteral("甲组"));
        const int b = f.addRole(QStringLiteral("乙组"));
        // Role a gets the rights rows 入库 and 出库; role b gets 盘点.
        for (const auto &r : {qMakePair(a, QStringLiteral("入库")), qMakePair(a, QStringLiteral("出库")),
                              qMakePair(b, QStringLiteral("盘点"))})
            f.c->exec(QStringLiteral("insert into tb_role_rights (role_id, module) values (?, ?)"),
                      {r.first, r.second});
        db::Dataset master(&f.dm->FDConnection1), lines(&f.dm->FDConnection1);
        master.open(QStringLiteral("select * from tb_role where id in (?, ?) order by id"), {a, b});
        lines.setSql(QStringLiteral("select * from tb_role_rights where role_id=? order by id"));
        // The lines follow master by id to role_id, so each master record sees only its own rights
        // rows.
        lines.setMaster(&master, QStringLiteral("id"), QStringLiteral("role_id"));
        lines.open();

        report::Report r;
        report::Page &p = r.addPage();
        r.addText(r.addBand(p, report::BandKind::MasterData, 0, 20, QStringLiteral("主表")), 0, 0, 200, 20,
                  QStringLiteral("[主表.\"role_name\"]"));
        r.addText(r.addBand(p, report::BandKind::DetailData, 30, 20, QStringLiteral("子表")), 0, 0, 200, 20,
                  QStringLiteral("[子表.\"module\"]"));
        f.addTemplate(QStringLiteral("单据"), r.saveToBytes(), true);

        TfrmPrint *w = f.window();
        w->setDataset(&master);
        w->setDatasetDetail(&lines);
        w->btnPreview->click();
        QCOMPARE(f.p.count(QStringLiteral("error")), 0);
        QCOMPARE(f.hooks.texts, (QStringList{QStringLiteral("甲组"), QStringLiteral("入库"), QStringLiteral("出库"),
                                             QStringLiteral("乙组"), QStringLiteral("盘点")}));
        // After the preview, master is back on row 0, and lines again holds role a's two rows.
        QCOMPARE(master.row(), 0);
        QCOMPARE(lines.recordCount(), 2);
    }
};

// Runs every slot of tst_Print with the given command-line arguments and returns QTest's result,
// which is zero only when all tests pass.
int runPrintTests(int argc, char **argv)
{
    tst_Print t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_print.moc"

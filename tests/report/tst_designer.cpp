// The designer, driven through its widgets on the offscreen platform: typed positions, mouse moves,
// new bands and objects with fields from the registered datasets, saving to the template file.

#include "ReportFixture.h"
#include "support/Checked.h"
#include "platform/reportui/DesignCanvas.h"
#include "platform/reportui/DesignerDialog.h"
#include "platform/report/Report.h"
#include "platform/reportui/ReportDialogs.h"
#include "support/ModalHelper.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace reporttest;

namespace {

// Looks the QAction up by object name below the dialog and triggers it, so a command runs the same
// way whether it sits in a menu or a toolbar.
void act(QWidget *w, const char *name) { testsupport::child<QAction>(w, name)->trigger(); }

// Enters a value the way a user would: the old text is selected so the typed keys replace it, and
// Return commits it before the next step reads the value or saves.
void type(QDoubleSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

// Each test copies the template afresh and opens the designer with designReport. It drives the
// designer from a callback that runs while the designer is modal, then reloads the file into a
// second Report to see what was written.
class DesignerTest : public QObject {
    Q_OBJECT
private:
    // Shared by every test in the class; load() reuses one file name in it, so each test starts
    // from an unchanged copy.
    QTemporaryDir dir;
    QString path;
    // Two goods, filled once in initTestCase and registered as 主表 by every load(); their three
    // fields are what the designer's field list offers.
    MemorySource goods;

    // A copy of the hand-written template to design.
    void load(Report &r)
    {
        // The copy has a non-ASCII name, so every save in these tests writes through such a path.
        path = dir.filePath(QStringLiteral("货品.fr3"));
        // QFile::copy does not overwrite an existing file, so the previous test's copy is removed
        // first.
        QFile::remove(path);
        // A failing QVERIFY here returns only from load(), not from the test, which is why the
        // tests call load() through CHECKED.
        QVERIFY(QFile::copy(dataFile("goods.fr3"), path));
        // QFile::copy carries over the source file's permissions; an owner-writable copy lets the
        // designer save over it.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        r.loadFromFile(path);
        r.registerDataSet(QStringLiteral("主表"), &goods);
    }

private slots:
    // Runs once before the first test; goods keeps its two records for the whole class.
    void initTestCase() { fillGoods(goods, 2); }

    void typedPositionIsSaved()
    {
        Report r;
        CHECKED(load(r));
        testsupport::ScriptedPrompter prompter;
        // designReport blocks while the designer is shown, so the steps are registered beforehand
        // to run on the next modal window; they have to close it for designReport to return.
        testsupport::onNextModal([&](QWidget *w) {
            auto *canvas = testsupport::child<DesignCanvas>(w, "designCanvas");
            // Band 1 and its object 1 are the memo the reload below finds as Memo3; clicking the
            // centre of its on-screen rectangle selects it.
            Band &header = canvas->page()->bands[1];
            ReportObject &memo = header.objects[1];
            QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->objectRect(header, memo).center().toPoint());
            QCOMPARE(canvas->selectedObject(), &memo);
            // 80 is the memo's left in the template as loaded, so the editor shows the selected
            // object's stored position.
            QCOMPARE(testsupport::child<QDoubleSpinBox>(w, "edLeft")->value(), 80.0);
            type(testsupport::child<QDoubleSpinBox>(w, "edLeft"), QStringLiteral("37"));
            type(testsupport::child<QDoubleSpinBox>(w, "edTop"), QStringLiteral("4"));
            // Saving before closing leaves no unsaved change, so closing asks nothing, as the
            // question count below checks.
            act(w, "actSave");
            act(w, "actClose");
        });
        CHECKED(designReport(r));
        QCOMPARE(prompter.count(QStringLiteral("question")), 0);  // saved: nothing to ask

        Report saved;
        saved.loadFromFile(path);
        const ReportObject &memo = saved.pages().front().bands[1].objects[1];
        QCOMPARE(memo.name, QStringLiteral("Memo3"));
        // Only left and top were typed; the checks after this one show size, font, frame and text
        // come through the save unchanged.
        QCOMPARE(QPointF(memo.left, memo.top), QPointF(37, 4));
        QCOMPARE(QSizeF(memo.width, memo.height), QSizeF(120, 30));
        QCOMPARE(memo.font.name, QStringLiteral("Arial"));  // nothing else changed
        QCOMPARE(memo.frame, int(FrameAll));
        QCOMPARE(memo.text, QStringLiteral("名称"));
        // The written file still holds a TfrxDataPage element named Data.
        QVERIFY(QString::fromUtf8(readFile(path)).contains(QStringLiteral("<TfrxDataPage Name=\"Data\"")));
    }

    // A drag from the centre moves the memo by the mouse offset, from 0,0 to 25,7. A drag from its
    // bottom-right corner then resizes it: width 300 − 100 = 200, height 30 + 10 = 40, as the
    // reload checks.
    void objectMovesAndSizesWithTheMouse()
    {
        Report r;
        CHECKED(load(r));
        testsupport::ScriptedPrompter prompter;
        // The move is still unsaved when the window closes, so one question follows; true answers
        // it with save.
        prompter.answers << true;  // save on close
        testsupport::onNextModal([&](QWidget *w) {
            auto *canvas = testsupport::child<DesignCanvas>(w, "designCanvas");
            Band &title = canvas->page()->bands[0];
            ReportObject &memo = title.objects[0];
            const QRectF at = canvas->objectRect(title, memo);
            const QPoint start = at.center().toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, start);
            QTest::mouseMove(canvas, start + QPoint(25, 7));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(25, 7));
            QCOMPARE(testsupport::child<QDoubleSpinBox>(w, "edLeft")->value(), 25.0);
            // The rectangle is read again after the move; pressing on its bottom-right corner
            // resizes instead of moving.
            const QPoint corner = canvas->objectRect(title, memo).bottomRight().toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
            QTest::mouseMove(canvas, corner + QPoint(-100, 10));
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(-100, 10));
            // Closing the window directly goes through the same unsaved-changes question as
            // actClose.
            w->close();
        });
        CHECKED(designReport(r));
        QCOMPARE(prompter.count(QStringLiteral("question")), 1);
        Report saved;
        saved.loadFromFile(path);
        const ReportObject &memo = saved.pages().front().bands[0].objects[0];
        QCOMPARE(QRectF(memo.left, memo.top, memo.width, memo.height), QRectF(25, 7, 200, 40));
    }

    void newBandAndObjectsWithAFieldAreSaved()
    {
        Report r;
        CHECKED(load(r));
        testsupport::ScriptedPrompter prompter;
        testsupport::onNextModal([&](QWidget *w) {
            auto *canvas = testsupport::child<DesignCanvas>(w, "designCanvas");
            // Adds a DetailData band and selects it; the objects added next go into the selected
            // band.
            act(w, "actAddDetailData");
            QCOMPARE(canvas->selectedBand()->kind, BandKind::DetailData);
            act(w, "actAddText");
            auto *fields = testsupport::child<QListWidget>(w, "lstFields");
            // Only 主表 is registered here, so the list holds its three fields.
            QCOMPARE(fields->count(), 3);
            auto *text = testsupport::child<QPlainTextEdit>(w, "edText");
            text->setFocus();
            // Text inserted without key events, as an input method commits it; the designer still
            // has to take the change from the editor.
            text->insertPlainText(QStringLiteral("名称："));  // as an input method commits it
            // Double-clicking a field inserts it at the cursor as [主表."goods_name"], after the
            // text already typed.
            QListWidgetItem *name = fields->findItems(QStringLiteral("主表.\"goods_name\""), Qt::MatchExactly).first();
            emit fields->itemDoubleClicked(name);
            act(w, "actAddBarcode");
            act(w, "actAddLine");
            act(w, "actAddPicture");
            // After adding, the picture is the selected object, so this removes it and leaves
            // text, barcode and line.
            act(w, "actRemoveObject");                           // the picture again
            // Selects a band with no object; in the loaded template index 3 is the summary, and
            // once it is removed the new detail band becomes bands[3].
            canvas->select(&canvas->page()->bands[3], nullptr);  // the summary band
            act(w, "actRemoveBand");
            act(w, "actSave");
            act(w, "actClose");
        });
        CHECKED(designReport(r));

        Report saved;
        saved.loadFromFile(path);
        const auto &bands = saved.pages().front().bands;
        QCOMPARE(bands.size(), size_t(4));
        QCOMPARE(bands[3].kind, BandKind::DetailData);
        // The new band is placed below the band before it, not over it.
        QVERIFY(bands[3].top >= bands[2].top + bands[2].height);
        const auto &objects = bands[3].objects;
        QCOMPARE(objects.size(), size_t(3));
        QCOMPARE(objects[0].kind, ObjectKind::Text);
        QCOMPARE(objects[0].text, QStringLiteral("名称：[主表.\"goods_name\"]"));
        // A new text object takes Arial at height 13 as its font.
        QCOMPARE(objects[0].font.name, QStringLiteral("Arial"));
        QCOMPARE(objects[0].font.height, 13);
        QCOMPARE(objects[1].kind, ObjectKind::Barcode);
        QCOMPARE(objects[2].kind, ObjectKind::Line);
        // The master band keeps its dataset through the edits and the save.
        QCOMPARE(bands[2].dataSetName, QStringLiteral("主表"));
    }

    // The print window registers the master's dataset, the detail's, then the company's.
    void newDataBandsTakeTheDataSetsInTheOrderRegistered()
    {
        Report r;
        CHECKED(load(r));
        MemorySource lines, company;
        r.registerDataSet(QStringLiteral("子表"), &lines);
        r.registerDataSet(QStringLiteral("企业信息"), &company);
        testsupport::ScriptedPrompter prompter;
        QStringList taken;
        testsupport::onNextModal([&](QWidget *w) {
            auto *canvas = testsupport::child<DesignCanvas>(w, "designCanvas");
            // Each new data band takes the next registered dataset: the master gets 主表, the detail
            // gets 子表.
            act(w, "actAddMasterData");
            taken << canvas->selectedBand()->dataSetName;
            act(w, "actAddDetailData");
            taken << canvas->selectedBand()->dataSetName;
            // Queued inside the callback, just before closing: the added bands are unsaved
            // changes, and false closes without saving.
            prompter.answers << false;
            act(w, "actClose");
        });
        designReport(r);
        QCOMPARE(taken, (QStringList{QStringLiteral("主表"), QStringLiteral("子表")}));
    }

    // Run once with each answer to the unsaved-changes question.
    void closingWithChangesAsksWhetherToSave_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes saves") << true;
        QTest::newRow("no leaves the file") << false;
    }
    void closingWithChangesAsksWhetherToSave()
    {
        QFETCH(bool, answer);
        Report r;
        CHECKED(load(r));
        // Bytes before the session, to show that answering no leaves the file untouched.
        const QByteArray before = readFile(path);
        testsupport::ScriptedPrompter prompter;
        prompter.answers << answer;
        testsupport::onNextModal([&](QWidget *w) {
            auto *canvas = testsupport::child<DesignCanvas>(w, "designCanvas");
            // Selects the title memo directly, without a click.
            canvas->select(&canvas->page()->bands[0], &canvas->page()->bands[0].objects[0]);
            type(testsupport::child<QDoubleSpinBox>(w, "edWidth"), QStringLiteral("250"));
            act(w, "actClose");
        });
        designReport(r);
        // Exactly one question is asked, with exactly this text.
        QCOMPARE(prompter.texts(QStringLiteral("question")), QStringList{QStringLiteral("报表已修改，是否保存？")});
        Report saved;
        saved.loadFromFile(path);
        // 300 is the width in the template, so it stays only when the answer is no.
        QCOMPARE(saved.pages().front().bands[0].objects[0].width, answer ? 250.0 : 300.0);
        if (!answer)
            QCOMPARE(readFile(path), before);
    }
};

// qExec returns the number of failed test functions; main adds these up over all classes.
int runDesignerTests(int argc, char **argv)
{
    DesignerTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_designer.moc"

// Data-aware editors, the property grid, Enter moving the focus, the calculator and the widget texts.

#include "Fixture.h"
#include "support/Checked.h"
#include "platform/os/ShortDateFormat.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DBEditors.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/Texts.h"
#include "support/ModalHelper.h"
#include "support/ScriptedPrompter.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTreeView>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace uitest;

// QTest::qExec runs these slots in order. Each _data slot feeds its rows to the test of the same
// name.
class tst_Editors : public QObject {
    Q_OBJECT
private slots:
    // The notice is not modal, so the test finds it by scanning top-level windows for the label
    // carrying its text.
    void noticeKeepsTheLinesOfItsText()
    {
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        ui::Prompter plain;
        // The text mixes \r\n and \n line ends, and both must become line breaks.
        plain.notice(&owner, QStringLiteral("提示"), QStringLiteral("采购入库\r\n【CGYK0001】\n保存成功!"));
        QWidget *alert = nullptr;
        QLabel *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->text().contains(QStringLiteral("保存成功!")))
                    alert = w, shown = l;
        QVERIFY(shown);
        QCOMPARE(shown->text().count(QStringLiteral("<br>")), 3);  // after the title and after each line
        // with its picture of 32 by 32 beside the text
        auto *picture = alert->findChild<QLabel *>(QStringLiteral("alertPicture"));
        QVERIFY(picture && picture->isVisible());
        QCOMPARE(picture->size(), QSize(32, 32));
        QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
        // The picture sits wholly to the left of the text.
        QVERIFY(picture->geometry().right() < shown->geometry().left());
        QVERIFY(!QApplication::activeWindow() || QApplication::activeWindow() == &owner);  // takes no focus
        // The notice stays open by itself, so the test closes it.
        alert->close();
    }

    void aClosedBoxGivesTheActivationAndTheTypedTextBack_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("owned by the dialog") << true;
        QTest::newRow("without an owner") << false;
    }
    // With or without an owner, closing the box must return activation to the dialog and focus to
    // the second edit. The next typed key then continues "abc" as "abcd".
    void aClosedBoxGivesTheActivationAndTheTypedTextBack()
    {
        QFETCH(bool, owned);
        QDialog dialog;
        auto *first = new QLineEdit(&dialog);
        auto *second = new QLineEdit(&dialog);
        auto *l = new QVBoxLayout(&dialog);
        l->addWidget(first);
        l->addWidget(second);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        second->setFocus();
        QTest::keyClicks(second, QStringLiteral("abc"));
        ui::Prompter plain;
        bool seen = false;
        // Runs once the modal box appears. It records the box's type and accepts it, so info()
        // returns.
        testsupport::onNextModal([&](QWidget *m) {
            seen = qobject_cast<QMessageBox *>(m) != nullptr;
            QMetaObject::invokeMethod(m, "accept");
        });
        plain.info(owned ? &dialog : nullptr, QStringLiteral("保存"), QStringLiteral("保存成功!"));
        QVERIFY(seen);
        // Reactivation may arrive after info() returns, so this waits for it.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&dialog));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
        QCOMPARE(second->text(), QStringLiteral("abcd"));
        QCOMPARE(first->text(), QString());
    }

    // An editor with typed, unwritten text keeps it when another field changes. A new value of its
    // own field replaces the text and clears dirty.
    void typedTextOutlivesAChangeOfAnotherField()
    {
        Items f;
        f.open();
        QWidget w;
        auto *name = new ui::DBLineEdit(&w);
        auto *code = new ui::DBLineEdit(&w);
        new QVBoxLayout(&w);
        w.layout()->addWidget(name);
        w.layout()->addWidget(code);
        name->bind(&f.ds, QStringLiteral("name"));
        code->bind(&f.ds, QStringLiteral("code"));
        w.show();
        // typed while the window is not the active one (a box had just closed)
        QVERIFY(!name->hasFocus());
        name->setText(QString());
        typeText(name, QStringLiteral("绿色铅笔"));
        QVERIFY(name->link().dirty);
        f.ds.setValue(QStringLiteral("qty"), 7);  // another field changes
        QCOMPARE(name->text(), QStringLiteral("绿色铅笔"));
        QVERIFY(ui::commitEditors(&w));
        QCOMPARE(f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("绿色铅笔"));
        // a new value of the very field shows, in place of the text typed
        typeText(code, QStringLiteral("9"));
        f.ds.setValue(QStringLiteral("code"), QStringLiteral("Z009"));
        QCOMPARE(code->text(), QStringLiteral("Z009"));
        QVERIFY(!code->link().dirty);
    }

    void aBoxInALongStepShowsThePlainPointer()
    {
        ui::Prompter plain;
        // The busy cursor puts the wait shape on, and a box shown during it must show the arrow.
        // The wait shape must return afterwards.
        ui::BusyCursor busy;
        Qt::CursorShape during = Qt::BlankCursor;
        testsupport::onNextModal([&](QWidget *m) {
            during = QApplication::overrideCursor()->shape();
            QMetaObject::invokeMethod(m, "accept");
        });
        plain.question(nullptr, QStringLiteral("库存不足"), QStringLiteral("继续吗？"));
        QCOMPARE(during, Qt::ArrowCursor);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }

    // The editor follows the current row. The first key begins the edit, but the field is written
    // only when the editor is left, on Return, or through commitEditors.
    void lineEditFollowsTheRowAndWritesTheField()
    {
        Items f;
        f.open();
        QWidget w;
        auto *name = new ui::DBLineEdit(&w);
        auto *qty = new ui::DBLineEdit(&w);
        new QVBoxLayout(&w);
        w.layout()->addWidget(name);
        w.layout()->addWidget(qty);
        name->bind(&f.ds, QStringLiteral("name"));
        qty->bind(&f.ds, QStringLiteral("qty"));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(name->text(), QStringLiteral("红色铅笔"));
        f.ds.next();
        QCOMPARE(name->text(), QStringLiteral("蓝色铅笔"));
        QCOMPARE(qty->text(), QStringLiteral("20"));

        name->setFocus();
        // Moves the cursor to the end without a selection, so the typed text is appended to 蓝色铅笔.
        name->end(false);
        typeText(name, QStringLiteral("二号"));
        QCOMPARE(f.ds.state(), db::Dataset::Edit);  // the first key began the edit
        QCOMPARE(f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("蓝色铅笔"));
        qty->setFocus();  // leaving the editor writes the field
        QCOMPARE(f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("蓝色铅笔二号"));
        qty->selectAll();
        // The test expects the expression 4*5+1 to be stored as 21 once Return is pressed.
        typeText(qty, QStringLiteral("4*5+1"));
        QTest::keyClick(qty, Qt::Key_Return);
        QCOMPARE(f.ds.value(QStringLiteral("qty")).toDouble(), 21.0);
        f.ds.post();
        // Id 2 is the second row, read from the database after the post.
        QCOMPARE(f.stored(2, QStringLiteral("name")).toString(), QStringLiteral("蓝色铅笔二号"));
        QCOMPARE(f.stored(2, QStringLiteral("qty")).toDouble(), 21.0);
        // typed but not left: a save from a toolbar that takes no focus writes it first
        name->setFocus();
        typeText(name, QStringLiteral("甲"));
        QVERIFY(ui::commitEditors(&w));
        QCOMPARE(f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("蓝色铅笔二号甲"));
        f.ds.post();
        f.ds.prior();
        QCOMPARE(name->text(), QStringLiteral("红色铅笔"));
        // Closing the dataset disables its bound editors.
        f.ds.close();
        QVERIFY(!name->isEnabled());
    }

    // ScriptedPrompter records prompts by kind. A BeforeEdit that throws db::Abort drops the typed
    // key and leaves one warning. A validator that throws db::Error shows its message as an error,
    // and the editor returns to the stored value.
    void refusedEditOrValueShowsTheStoredValue()
    {
        testsupport::ScriptedPrompter p;
        Items f;
        f.open();
        ui::DBLineEdit name;
        name.bind(&f.ds, QStringLiteral("name"));
        name.show();
        name.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&name));
        f.ds.BeforeEdit = [](db::Dataset &) {
            ui::Prompter::instance().warning(nullptr, QStringLiteral("权限验证失败"),
                                             QStringLiteral("您没有操作此项目的权限！"));
            throw db::Abort();
        };
        typeText(&name, QStringLiteral("x"));
        QCOMPARE(name.text(), QStringLiteral("红色铅笔"));
        QCOMPARE(f.ds.state(), db::Dataset::Browse);
        QCOMPARE(p.count(QStringLiteral("warning")), 1);

        f.ds.BeforeEdit = nullptr;
        f.ds.field(QStringLiteral("name")).OnValidate = [](db::Field &, const QVariant &v) {
            if (v.toString().contains(QStringLiteral("!")))
                throw db::Error(QStringLiteral("名称不能含有感叹号"));
        };
        name.selectAll();
        typeText(&name, QStringLiteral("好!"));
        QTest::keyClick(&name, Qt::Key_Return);
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList{QStringLiteral("名称不能含有感叹号")});
        QCOMPARE(name.text(), QStringLiteral("红色铅笔"));
        QCOMPARE(f.ds.value(QStringLiteral("name")).toString(), QStringLiteral("红色铅笔"));
    }

    // A checkbox, date and combo write their field as soon as a value is picked, and the first
    // pick starts the edit.
    void checkDateAndComboWriteWhenPicked()
    {
        Items f;
        f.open();
        ui::DBCheckBox stopped(QStringLiteral("停用"));
        ui::DBDateEdit made;
        ui::DBComboBox group;
        group.addItems({QStringLiteral("文具"), QStringLiteral("办公"), QStringLiteral("食品")});
        stopped.bind(&f.ds, QStringLiteral("stopped"));
        made.bind(&f.ds, QStringLiteral("made"));
        group.bind(&f.ds, QStringLiteral("grp"));
        QVERIFY(!stopped.isChecked());
        QCOMPARE(made.date(), QDate(2024, 3, 1));
        QCOMPARE(group.currentText(), QStringLiteral("文具"));

        stopped.click();
        QCOMPARE(f.ds.state(), db::Dataset::Edit);
        QCOMPARE(f.ds.value(QStringLiteral("stopped")).toBool(), true);
        // Given 2024-05-06, the stored value is 2024-05-06 00:00.
        made.pick(QDate(2024, 5, 6));  // a picked date is stored at 00:00
        QCOMPARE(f.ds.value(QStringLiteral("made")).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
        group.setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand, as a user's
        // pick would be.
        emit group.activated(2);
        QCOMPARE(f.ds.value(QStringLiteral("grp")).toString(), QStringLiteral("食品"));
        f.ds.post();
        QCOMPARE(f.stored(1, QStringLiteral("stopped")).toInt(), 1);
        QCOMPARE(f.stored(1, QStringLiteral("grp")).toString(), QStringLiteral("食品"));

        // The last row is id 5, whose made is null.
        f.ds.last();  // an empty date shows as empty
        QCOMPARE(made.date(), made.minimumDate());
        QCOMPARE(made.text().trimmed(), QString());
    }

    // Each added row returns its editor bound to the field. Return moves to the next row and Tab
    // works too, while the dataset stays on row 1, the second record.
    void propertyGridRowsAndEnterGoesToTheNextRow()
    {
        Items f;
        f.open();
        ui::PropertyGrid pg;
        pg.addCategory(QStringLiteral("基本资料"));
        auto *code = qobject_cast<ui::DBLineEdit *>(pg.addRow(QStringLiteral("编号"), QStringLiteral("code")));
        auto *name = qobject_cast<ui::DBLineEdit *>(pg.addRow(QStringLiteral("名称"), QStringLiteral("name")));
        pg.addCategory(QStringLiteral("系统"));
        auto *stopped = qobject_cast<ui::DBCheckBox *>(
            pg.addRow(QStringLiteral("停用"), QStringLiteral("stopped"), ui::EditorKind::CheckBox));
        QVERIFY(code && name && stopped);
        pg.setDataset(&f.ds);
        pg.resize(400, 300);
        pg.show();
        pg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pg));
        QCOMPARE(code->text(), QStringLiteral("A001"));
        f.ds.next();
        QCOMPARE(name->text(), QStringLiteral("蓝色铅笔"));
        QVERIFY(stopped->isChecked());
        pg.focusRow(QStringLiteral("code"));
        QCOMPARE(QApplication::focusWidget(), code);
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stopped);
        QCOMPARE(f.ds.row(), 1);  // never moves to another record
    }

    // After installEnterMovesFocus, Return or keypad Enter moves focus to the next edit, and from
    // the last one it wraps to the first. The edit still gets its own returnPressed.
    void enterMovesTheFocusAndWraps()
    {
        QDialog d;
        auto *l = new QVBoxLayout(&d);
        auto *a = new QLineEdit(&d);
        auto *b = new QLineEdit(&d);
        auto *c = new QLineEdit(&d);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(c);
        ui::installEnterMovesFocus(&d);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QSignalSpy returned(c, &QLineEdit::returnPressed);
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        // The focus move may happen after the key event, so the comparison waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), b);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Enter);
        QTRY_COMPARE(QApplication::focusWidget(), a);
        QCOMPARE(returned.size(), 1);  // the control still got the key
    }

    void calculatorSums_data()
    {
        // Failing rows carry 0.0 only to fill the column; it is never compared.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << QStringLiteral("12.5") << true << 12.5;
        QTest::newRow("precedence") << QStringLiteral("2+3*4") << true << 14.0;
        QTest::newRow("parentheses") << QStringLiteral("(2+3)*4") << true << 20.0;
        QTest::newRow("negative") << QStringLiteral("-3*-2") << true << 6.0;
        QTest::newRow("division by zero") << QStringLiteral("1/0") << false << 0.0;
        QTest::newRow("text") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("trailing operator") << QStringLiteral("3+") << false << 0.0;
    }

    void calculatorSums()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double v = 0;
        // The result is compared only when evaluation succeeded.
        QCOMPARE(ui::CalcEdit::evaluate(text, &v), ok);
        if (ok)
            QCOMPARE(v, value);
    }

    // Paths come from build-time macros, and the ini must exist in the binary directory. A missing
    // file makes loadWidgetTexts return false and keeps the texts loaded earlier. A key that is
    // not found gives back the default passed in.
    void widgetTextsComeFromTheShippedIni()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(ZELVO_BIN_DIR "/DevChs.ini")));
        bool found = false;
        const auto texts = ui::readIniSection(QStringLiteral(ZELVO_UI_SOURCE_DIR "/DevChs.ini"),
                                              QStringLiteral("中文(简体，中国)"), &found);
        QVERIFY(found);
        QCOMPARE(texts.value(QStringLiteral("FindPanelFind")), QStringLiteral("查找"));
        QVERIFY(ui::loadWidgetTexts(QStringLiteral(ZELVO_BIN_DIR "/DevChs.ini")));
        QCOMPARE(ui::widgetText(QStringLiteral("FindPanelClear"), QStringLiteral("Clear")), QStringLiteral("清除"));
        QCOMPARE(ui::widgetText(QStringLiteral("NoSuchText"), QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!ui::loadWidgetTexts(QStringLiteral("/nonexistent/DevChs.ini")));
        QCOMPARE(ui::widgetText(QStringLiteral("FindPanelClear"), QStringLiteral("Clear")), QStringLiteral("清除"));
    }

    // The kind chosen in the dialog decides the extension. The name "out" with the second kind
    // becomes out.xlsx, though the default extension is xls.
    void savingTakesTheExtensionOfTheKindChosen()
    {
        QTemporaryDir dir;
        ui::Prompter plain;
        bool seen = false;
        testsupport::onNextModal([&](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            QVERIFY(d);
            seen = true;
            auto *kinds = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(kinds && name);
            kinds->setCurrentIndex(1);
            // Both signals are emitted by hand because setCurrentIndex emits neither.
            emit kinds->activated(1);  // as the user's choice
            emit kinds->textActivated(kinds->itemText(1));
            name->setText(QStringLiteral("out"));
            QMetaObject::invokeMethod(d, "accept");
        });
        ui::FileChoice c;
        CHECKED(c = plain.saveFile(nullptr, QString(), dir.path(), QStringLiteral("XLS文件|*.xls|XLSX文件|*.xlsx"),
                                   QStringLiteral("xls")));
        QVERIFY(seen);
        QCOMPARE(QFileInfo(c.path).fileName(), QStringLiteral("out.xlsx"));
    }

    // With the short date format set to dd.MM.yyyy, the dialog's file list shows the folder type
    // in Chinese and the folder's date in that format followed by HH:mm.
    void theFileListSpeaksChineseWithTheUsersDates()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        os::setShortDateFormat(QStringLiteral("dd.MM.yyyy"));
        ui::Prompter plain;
        QString type, date;
        testsupport::onNextModal([&](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            QVERIFY(d);
            auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            QAbstractItemModel *model = view->model();
            // The file model fills in the background, so this waits for the single folder row.
            QTRY_VERIFY(model->rowCount(view->rootIndex()) == 1);
            const QModelIndex sub = model->index(0, 0, view->rootIndex());
            type = sub.siblingAtColumn(2).data().toString();
            date = sub.siblingAtColumn(3).data().toString();
            QMetaObject::invokeMethod(d, "reject");
        });
        CHECKED(plain.saveFile(nullptr, QString(), dir.path(), QStringLiteral("XLS|*.xls"), QStringLiteral("xls")));
        // Resets the format before any compare can return early, so later tests never see it.
        os::setShortDateFormat(QString());
        QCOMPARE(type, QStringLiteral("文件夹"));
        QCOMPARE(date, QFileInfo(dir.filePath(QStringLiteral("sub")))
                           .lastModified()
                           .toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    }

    // After loadQtChineseTexts, a non-native file dialog shows Chinese button and label texts and
    // no English Cancel. A calendar also names its months in Chinese.
    void qtDialogsSpeakChinese()
    {
        QVERIFY(ui::loadQtChineseTexts());
        QFileDialog d;
        // Only the non-native dialog has child widgets whose texts can be read.
        d.setOption(QFileDialog::DontUseNativeDialog);
        QStringList texts;
        for (const QAbstractButton *b : d.findChildren<QAbstractButton *>())
            texts << b->text();
        for (const QLabel *l : d.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(QLatin1Char('|'))));
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().monthName(12), QStringLiteral("十二月"));
    }
};

// Given the same argc and argv as the other classes, so command-line options apply to each.
int runEditorTests(int argc, char **argv)
{
    tst_Editors t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_editors.moc"

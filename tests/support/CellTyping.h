#pragma once
// Typing into a grid cell as a clerk does: the cell's editor opened (or the one a Tab out of the
// cell before already opened there), every character sent as a key, then Tab to leave the cell.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace testsupport {

inline void typeIntoCell(QTableView *v, const QModelIndex &i, const QString &text)
{
    auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!(open && v->currentIndex() == i && v->viewport()->isAncestorOf(open))) {
        v->setCurrentIndex(i);
        v->edit(i);
    }
    auto *ed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(ed);
    ed->selectAll();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(ed, &press);
    }
    QTest::keyClick(ed, Qt::Key_Tab);
}

}  // namespace testsupport

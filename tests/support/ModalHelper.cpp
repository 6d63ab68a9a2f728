/*
 * Waits for and handles modal windows from timers, since a modal exec blocks the test body.
 * onNextModal starts a parentless 20 ms timer whose lambda shares a Wait record (start time,
 * running test name, failed flag) through a shared_ptr. The timer acts once on the first visible
 * modal window of the same test, or fails that test on a timeout or when the test has changed,
 * then keeps closing late windows until the test ends, and finally deletes itself. ModalWatch runs
 * a similar timer for its own lifetime that closes every modal window and keeps its class name.
 */
#include "ModalHelper.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace testsupport {

namespace {
// the test function and data row that is running now
QByteArray runningTest()
{
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    QByteArray name = function ? QByteArray(function) : QByteArray();
    // E.g. function "opens" with data tag "empty" gives "opens(empty)"; an empty tag adds nothing.
    if (tag && *tag)
        name += '(' + QByteArray(tag) + ')';
    return name;
}

void closeModal(QWidget *modal)
{
    // reject makes a dialog's exec return; other widgets are only closed.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
}  // namespace

void onNextModal(std::function<void(QWidget *)> action, int timeoutMs, const char *file, int line)
{
    struct Wait {
        QElapsedTimer started;
        QByteArray test = runningTest();
        bool failed = false;
    };
    auto timer = new QTimer;
    auto wait = std::make_shared<Wait>();
    wait->started.start();
    timer->setInterval(20);
    // The file's base name and line, e.g. "dialogs.cpp:42", name the waiting call in the failure
    // text.
    const QByteArray where = QFileInfo(QString::fromUtf8(file)).fileName().toUtf8() + ':' + QByteArray::number(line);
    QObject::connect(timer, &QTimer::timeout, [timer, wait, action, timeoutMs, where, file, line]() {
        const auto stop = [timer]() {
            timer->stop();
            timer->deleteLater();
        };
        // Compared by name, so a timer outliving its test notices and stops.
        const bool sameTest = runningTest() == wait->test;
        QWidget *modal = QApplication::activeModalWidget();
        const bool shown = modal && modal->isVisible();
        if (wait->failed) {
            // the test has failed; a window that comes late is closed so the test can end
            if (!sameTest)
                stop();
            else if (shown)
                closeModal(modal);
            return;
        }
        if (shown && sameTest) {
            // Stopped before the action, which may itself block in a nested exec while ticks would
            // otherwise act again.
            timer->stop();
            QPointer<QWidget> acted = modal;
            action(modal);
            if (!QTest::currentTestFailed()) {
                timer->deleteLater();
                return;
            }
            // a check in the action failed: its window and any later one are closed so the test can end
            wait->failed = true;
            if (acted && acted->isVisible())
                closeModal(acted);
            // Restarted so the acted window, if still open, and any later window in this test get
            // closed.
            timer->start();
            return;
        }
        // Fails when the test ended without the window or the wait passed timeoutMs.
        if (!sameTest || wait->started.elapsed() > timeoutMs) {
            wait->failed = true;
            const QByteArray message = sameTest ? "no modal window came within " + QByteArray::number(timeoutMs)
                                                      + " ms for onNextModal at " + where
                                                : "the modal window awaited by " + wait->test + " (onNextModal at "
                                                      + where + ") never came during that test";
            // The failure is reported at the onNextModal call site, not inside this lambda.
            QTest::qFail(message.constData(), file, line);
            if (!sameTest)
                stop();
            else if (shown)
                closeModal(modal);
        }
    });
    timer->start();
}

ModalWatch::ModalWatch() : m_timer(new QTimer)
{
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, [this]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Records the class name before closing, for closed().
            m_closed << QString::fromLatin1(modal->metaObject()->className());
            closeModal(modal);
        }
    });
    m_timer->start();
}

// Deleting the timer also stops it, so nothing ticks with a dangling this.
ModalWatch::~ModalWatch() { delete m_timer; }

}  // namespace testsupport

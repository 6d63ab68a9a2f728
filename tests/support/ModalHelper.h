#pragma once
// Acts on the next modal window: waits until one is active, then runs the action on it
// (find its widgets by objectName, click, accept). Use before the call that opens it.

#include "support/Checked.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QTimer;

namespace testsupport {

// Runs action(modal) once a modal widget is active. When none comes within timeoutMs the running
// test fails at once, naming the call that waited (file and line), and a modal window that comes
// later during that test is closed, so the test ends instead of blocking. So is the window when a
// check in the action fails; wrap the call that opens the window in CHECKED (support/Checked.h).
void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000, const char *file = __builtin_FILE(),
                 int line = __builtin_LINE());

// While it lives, closes every modal window that opens and keeps its class name: for steps
// that must open none, or whose window only has to be dismissed.
class ModalWatch {
public:
    ModalWatch();
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;
    const QStringList &closed() const { return m_closed; }

private:
    QTimer *m_timer;
    QStringList m_closed;
};

// Finds a child by objectName, failing loudly when it is absent.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("widget %s not found", name);
    return c;
}

}  // namespace testsupport

#pragma once
// Acts on the next modal window: waits until one is active, then runs the action on it
// (find its widgets by objectName, click, accept). Use before the call that opens it.

#include <QWidget>
#include <functional>

namespace testsupport {

// Runs action(modal) once a modal widget is active; gives up after timeoutMs.
void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000);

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

#pragma once
// Stands in for the shell's "open" of an exported file for the life of a scope; by default it opens
// nothing, so that no viewer starts while a test runs.

#include "core/uBaseList.h"

#include <functional>
#include <utility>

namespace testsupport {

class ShellOpenStub {
public:
    explicit ShellOpenStub(std::function<void(const QString &)> open = [](const QString &) {})
        : m_old(TfrmBaseList::shellOpen)
    {
        TfrmBaseList::shellOpen = std::move(open);
    }
    ~ShellOpenStub() { TfrmBaseList::shellOpen = m_old; }
    ShellOpenStub(const ShellOpenStub &) = delete;
    ShellOpenStub &operator=(const ShellOpenStub &) = delete;

private:
    std::function<void(const QString &)> m_old;
};

}  // namespace testsupport

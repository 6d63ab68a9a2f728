#pragma once
// The wait cursor for as long as it lives: a step that takes a while (a large list opening, a long
// save, an export) shows it for its duration.

#include <QApplication>

namespace ui {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

}  // namespace ui

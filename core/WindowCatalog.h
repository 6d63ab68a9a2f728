#pragma once
// The windows that the main window's actions open, found by window class name. Each folder of
// windows (masterdata, documents, reports) adds its own at start-up, so core names none of their
// classes; an action whose class is not here stays disabled. The document search opens a found
// document's window the same way.

#include "uBaseForm.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;
class TfrmBaseList;

namespace windows {

using ListMaker = std::function<TfrmBaseList *(QWidget *owner)>;
using DialogMaker = std::function<QDialog *(QWidget *owner)>;

// Docked windows (list, document and report windows).
void addList(const QString &className, ListMaker make);
// Modal dialogs.
void addDialog(const QString &className, DialogMaker make);
// The maker of a class; empty when no folder added it.
ListMaker listMaker(const QString &className);
DialogMaker dialogMaker(const QString &className);

// addList<TfrmListStore>("TfrmListStore"): made with TfrmBaseForm::create, so its creation step ran.
template <class T>
void addList(const QString &className)
{
    addList(className, [](QWidget *owner) -> TfrmBaseList * { return TfrmBaseForm::create<T>(owner); });
}
template <class T>
void addDialog(const QString &className)
{
    addDialog(className, [](QWidget *owner) -> QDialog * { return TfrmBaseForm::create<T>(owner); });
}

}  // namespace windows

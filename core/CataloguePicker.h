#pragma once
// A catalogue window used as a picker: made by the caller with the caller as owner, put in select
// mode, shown modally. The caller then reads the chosen row and frees the window (its destruction
// writes "关闭" under the picker's caption).

#include "uBaseList.h"

#include <QSize>
#include <memory>

namespace picker {

// The catalogue window of a class from the window catalog, owned by owner; nullptr when no folder
// added the class.
std::unique_ptr<TfrmBaseList> make(QWidget *owner, const QString &className);

// Puts w in select mode, gives it the outer size (empty: the select mode's own) and shows it
// modally. True when the user chose a row: then w.selectId is its id and w.FDQuery1 stands on it.
bool choose(TfrmBaseList &w, const QSize &size = QSize());

}  // namespace picker

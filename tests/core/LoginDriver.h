#pragma once
// Drives the modal sign-in window by its widgets' object names.

#include "core/uLogin.h"
#include "support/ModalHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

struct Attempt {
    QString status;           // status bar after OK
    bool stayedOpen = false;  // window still open after OK
};

// Types into the sign-in window and presses OK; cancels when the window stayed open.
inline void typeAndOk(QWidget *w, const QString &name, const QString &password, bool remember, Attempt *out)
{
    using testsupport::child;
    child<QComboBox>(w, "cbUserList")->setEditText(name);
    child<QLineEdit>(w, "edPassWord")->setText(password);
    child<QCheckBox>(w, "cb")->setChecked(remember);
    child<QPushButton>(w, "btnOk")->click();
    out->status = static_cast<TfrmLogin *>(w)->statusText();
    out->stayedOpen = w->isVisible();
    if (out->stayedOpen)
        child<QPushButton>(w, "btnCancel")->click();
}

#pragma once
// Base of the modal record dialogs: one record of FDQuery1, the bottom bar with "保存", "取消" and
// "保存并新增", the check before saving, the count of saves and Enter as a move to the next field.
//
// Make a dialog with TfrmBaseEdit::create<T>(owner): the creation handler (opendata) runs once the
// subclass is complete, before the caller sets anything. A dialog made with new runs it when first
// shown.

#include "uBaseForm.h"

#include "platform/db/Dataset.h"

#include <functional>

class QFrame;
class QPushButton;

// Runs a step of a window; an error is shown in the application's error box (db::Abort shows
// nothing more). False when the step failed.
bool runStep(QWidget *owner, const std::function<void()> &step);

class TfrmBaseEdit : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmBaseEdit(QWidget *parent = nullptr);
    ~TfrmBaseEdit() override;

    int changeCount() const { return m_changeCount; }

    db::Dataset FDQuery1;
    QFrame *Panel1;  // bottom bar
    QPushButton *btnsave;
    QPushButton *btncancel;
    QPushButton *btnSaveNew;
    QFrame *Panel2;  // the subclass's fields

    virtual void opendata() {}
    virtual bool verifydata() { return true; }

public slots:
    virtual void btnsaveClick();
    virtual void btnSaveNewClick();
    virtual void btncancelClick();

protected:
    void creationStep() override;  // FormCreate, errors shown
    virtual void FormCreate();
    // Whether the dialog may close (the close box, Escape).
    virtual bool FormCloseQuery();
    virtual void DataSource1StateChange();
    // Enter moves the focus on; true when it was handled.
    virtual bool FormKeyPress(QWidget *target, int key);

    void showEvent(QShowEvent *e) override;
    void done(int r) override;  // every close passes FormCloseQuery but the dialog's own
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    int m_changeCount = 0;

private:
    bool postRecord();
    void buttonsLast();
    bool m_closing = false;  // closing by the dialog's own steps: no question
    bool m_shown = false;
};

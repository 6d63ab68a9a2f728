/*
 * Base modal dialog for one record of FDQuery1, on the data module's connection when one exists.
 * Save commits open editors, runs verifydata and posts, each through runStep, and counts each
 * success. Save-and-new then appends another record, and Cancel discards the edit. The three
 * buttons are enabled only while the dataset is editing. Any close not made by these buttons
 * passes FormCloseQuery, and an application-wide event filter turns Enter into a move to the next
 * control.
 */
#include "uBaseEdit.h"

#include "uFunction.h"
#include "udm.h"

#include "platform/ui/DBEditors.h"
#include "platform/ui/Prompter.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Returns true only when the step finished without throwing. db::Abort is swallowed with no
// message, the two other kinds go to the error box parented to owner, and any other exception type
// propagates.
bool runStep(QWidget *owner, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const db::Abort &) {
    } catch (const db::Error &e) {
        ui::Prompter::instance().error(owner, QStringLiteral("错误"), e.text());
    } catch (const std::exception &e) {
        ui::Prompter::instance().error(owner, QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    return false;
}

TfrmBaseEdit::TfrmBaseEdit(QWidget *parent) : TfrmBaseForm(parent)
{
    setObjectName(QStringLiteral("frmBaseEdit"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(734, 522);
    if (frmDM)
        FDQuery1.setConnection(&frmDM->FDConnection1);
    FDQuery1.setObjectName(QStringLiteral("FDQuery1"));

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(46);
    l->addWidget(Panel2, 1);
    l->addWidget(Panel1);

    auto button = [this](const char *name, const QString &caption, QStyle::StandardPixmap pic, int width) {
        auto *b = new QPushButton(style()->standardIcon(pic), caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFixedSize(width, 30);
        b->setEnabled(false);
        return b;
    };
    btnSaveNew = button("btnSaveNew", QStringLiteral("保存并新增"), QStyle::SP_FileDialogNewFolder, 120);
    btncancel = button("btncancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, 85);
    btnsave = button("btnsave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton, 85);
    auto *bl = new QHBoxLayout(Panel1);
    bl->setContentsMargins(8, 4, 8, 4);
    bl->addStretch(1);
    bl->addWidget(btnSaveNew);
    bl->addWidget(btncancel);
    bl->addWidget(btnsave);

    connect(btnsave, &QPushButton::clicked, this, [this] { btnsaveClick(); });
    connect(btnSaveNew, &QPushButton::clicked, this, [this] { btnSaveNewClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    connect(&FDQuery1, &db::Dataset::stateChanged, this, [this] { DataSource1StateChange(); });

    // sees key presses before its controls
    qApp->installEventFilter(this);
}

// The filter is installed on the whole application, so it must be removed before the dialog is
// destroyed, or later key presses would reach a dead object.
TfrmBaseEdit::~TfrmBaseEdit() { qApp->removeEventFilter(this); }

void TfrmBaseEdit::creationStep()
{
    runStep(this, [this] { FormCreate(); });
    // The buttons are set from the dataset state after FormCreate even when it failed, since
    // opendata may already have started an edit or insert.
    DataSource1StateChange();
}

void TfrmBaseEdit::FormCreate() { opendata(); }

void TfrmBaseEdit::showEvent(QShowEvent *e)
{
    // created() does nothing after its first call, so a dialog made with create() does not open
    // its data twice. One made with new opens it here, before its first showing.
    created();
    if (!m_shown) {
        m_shown = true;
        buttonsLast();
        // centred on the screen
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    TfrmBaseForm::showEvent(e);
}

// The subclass's fields come first in the tab order, the buttons after them.
void TfrmBaseEdit::buttonsLast()
{
    QWidget *last = nullptr;
    // Walks the focus chain until it returns to the dialog, keeping the last widget that is not
    // one of the three buttons. With no such widget the tab order is left alone.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != btnSaveNew && w != btncancel && w != btnsave)
            last = w;
    if (!last)
        return;
    setTabOrder(last, btnSaveNew);
    setTabOrder(btnSaveNew, btncancel);
    setTabOrder(btncancel, btnsave);
}

bool TfrmBaseEdit::postRecord()
{
    // a value typed but not yet left counts
    if (!ui::commitEditors(this))
        return false;
    // verifydata may refuse by returning false or by throwing; either way nothing is posted.
    bool ok = false;
    if (!runStep(this, [&] { ok = verifydata(); }) || !ok)
        return false;
    if (!runStep(this, [this] { FDQuery1.post(); }))
        return false;
    showInfo(this, QStringLiteral("保存"), QStringLiteral("保存成功!"));
    // Counts successful posts, so after the dialog closes a caller can see through changeCount
    // whether anything was saved, even after a later cancel.
    ++m_changeCount;
    return true;
}

void TfrmBaseEdit::btnsaveClick()
{
    if (!postRecord())
        return;
    // m_closing lets this close skip FormCloseQuery, and it is reset afterwards so a dialog shown
    // again still asks on other closes.
    m_closing = true;
    done(QDialog::Accepted);
    m_closing = false;
}

void TfrmBaseEdit::btnSaveNewClick()
{
    // Works only while editing or inserting. After a successful post it appends a fresh record and
    // the dialog stays open.
    if (!FDQuery1.editing() || !postRecord())
        return;
    runStep(this, [this] { FDQuery1.append(); });
}

void TfrmBaseEdit::btncancelClick()
{
    if (FDQuery1.editing())
        runStep(this, [this] { FDQuery1.cancel(); });
    m_closing = true;
    done(QDialog::Rejected);
    m_closing = false;
}

bool TfrmBaseEdit::FormCloseQuery()
{
    if (!FDQuery1.editing())
        return true;
    if (!askYesNo(this, QStringLiteral("退出"), QStringLiteral("数据已修改尚未保存，确定要退出吗？")))
        return false;
    runStep(this, [this] { FDQuery1.cancel(); });
    return true;
}

void TfrmBaseEdit::done(int r)
{
    if (!m_closing && !FormCloseQuery())
        return;
    TfrmBaseForm::done(r);
}

void TfrmBaseEdit::DataSource1StateChange()
{
    const bool on = FDQuery1.editing();
    btnsave->setEnabled(on);
    btncancel->setEnabled(on);
    btnSaveNew->setEnabled(on);
}

bool TfrmBaseEdit::FormKeyPress(QWidget *target, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    focusNextPrevChild(true);
    Q_UNUSED(target);
    return true;
}

bool TfrmBaseEdit::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
        // A key press passes the application filter once for each widget it is delivered or
        // propagated to. Acting only on the focus widget of this active dialog handles it once and
        // ignores other windows.
        auto *w = static_cast<QWidget *>(o);
        // once per key press: when it reaches the focused control of this dialog
        if (w == QApplication::focusWidget() && w->window() == this && isActiveWindow())
            FormKeyPress(w, static_cast<QKeyEvent *>(e)->key());
    }
    return TfrmBaseForm::eventFilter(o, e);
}

void TfrmBaseEdit::keyPressEvent(QKeyEvent *e)
{
    // Enter has moved the focus; it does not press a default button
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    TfrmBaseForm::keyPressEvent(e);
}

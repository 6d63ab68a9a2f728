#pragma once
// Base of every list window: FDQuery1 in a grid, the toolbar (navigation, new, edit, delete, save,
// cancel, export, print, refresh, auto width, pick, close), the rights tests that guard it, the log
// words, the defaults of a new row, stopped rows in red, the saved grid layout, and its two uses:
// docked in a tab of the main window, or shown modally as a picker (selectmode).
//
// Make a window with TfrmBaseList::create<T>(owner): the creation handler (layout, mainSql, "浏览")
// runs once the subclass is complete. A window made with new runs it when first shown.

#include "uBaseForm.h"

#include "platform/db/Dataset.h"
#include "platform/ui/LayoutStore.h"

#include <QString>
#include <functional>

class QAction;
class QToolBar;
class QToolButton;
namespace ui {
class Grid;
struct CellDrawArgs;
}  // namespace ui

class TfrmBaseList : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmBaseList(QWidget *parent = nullptr);
    ~TfrmBaseList() override;

    bool selectmode() const { return m_selectmode; }
    virtual void setSelectmode(bool on);
    int selectId = 0;   // id of the row picked in picker mode
    QString nameField;  // column naming a saved row in the save notice
    // Shown (warning "保存") in place of the server's text when the server refuses a posted row as a
    // duplicate of a unique key, e.g. a row another client wrote after this window's own check;
    // the row stays in edit. Empty: the server's text.
    QString duplicateMessage;
    // Docking link: the main-window action whose tab holds this window (none for a picker).
    QAction *dockAction = nullptr;

    // Opens a file with the desktop (the export's last step); tests replace it.
    static std::function<void(const QString &path)> shellOpen;

    db::Dataset FDQuery1;
    ui::Grid *cxGrid1;
    ui::Grid *cxGrid1DBBandedTableView1;  // the grid's one view: the same widget
    ui::LayoutStore store;                // lists nothing in the base
    QToolBar *dxBarManager1Bar1;
    QToolButton *btnFirst, *btnForward, *btnNext, *btnLast;
    QToolButton *btnNew, *btnEdit, *btnDel, *btnSave, *btnCancel;
    QToolButton *btnexport, *btnPrint, *btnRefresh, *btnAutoWidth, *btnSelect, *btnclose;
    static const QString SaveDialog1Filter;      // "XLS|*.xls|CSV|*.csv|XLSX|*.xlsx"
    static const QString SaveDialog1DefaultExt;  // "xls"
    // Where the export dialog opens: the folder of the last export of this run, at first the
    // user's documents folder (the home folder when there is none).
    static QString exportFolder();

    virtual void opendata() {}

public slots:
    virtual void btnFirstClick();
    virtual void btnForwardClick();
    virtual void btnNextClick();
    virtual void btnLastClick();
    virtual void btnNewClick();
    virtual void btnEditClick();
    virtual void btnDelClick();
    virtual void btnSaveClick();
    virtual void btnCancelClick();
    virtual void btnexportClick();
    virtual void btnPrintClick();
    virtual void btnRefreshClick();
    virtual void btnAutoWidthClick();
    virtual void btnSelectClick();
    virtual void btncloseClick();

public:
    // Before the window goes: when it holds unsaved changes, asks "关闭确认" and on Yes drops them;
    // false when the user keeps them (No).
    virtual bool closeQuery();

signals:
    // "关闭" in a docked window: whoever docked it takes it away.
    void closeRequested();

protected:
    void creationStep() override;  // FormCreate, errors shown
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FDQuery1BeforeEdit();
    virtual void FDQuery1BeforeInsert();
    virtual void FDQuery1AfterScroll();
    virtual void FDQuery1NewRecord();
    virtual void FDQuery1PostError(const db::Error &e);
    virtual void DataSource1StateChange();
    virtual void cxGrid1DBBandedTableView1CellDblClick(int dsRow, int column);
    virtual void cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a);

    // The right on the window's caption; without it the refusal box and false.
    bool checkRight(const QString &right);
    void writeLog(const QString &action);
    // Sets an in-memory tick of a row: no edit check, no log row, no write.
    void setTick(int row, const QString &field, bool on);
    void flipTick(int row, const QString &field);
    // Takes a toolbar button away for good (a window without export, say).
    void hideButton(QToolButton *b);
    QString mainSql;

    void showEvent(QShowEvent *e) override;
    // Whether a stored layout of this window was read at creation (the user has set its columns).
    bool layoutRestored() const { return m_layoutRestored; }

private:
    void FormDestroy();
    void setAutoWidthCaption();
    void exportTo(const QString &path);
    QToolButton *addButton(const char *name, const QString &caption, int picture, bool textToo = true);
    QAction *m_selectAction = nullptr;
    bool m_selectmode = false;
    bool m_shown = false;
    bool m_layoutRestored = false;
    bool m_noEditCheck = false;  // the soft delete changes the row without the edit check
};

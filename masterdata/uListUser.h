#pragma once
// Users: an employee who may sign in, with a role and a password kept only in its protected form.
// Role and employee are chosen by picker or by typing their codes.

#include "core/uBaseList.h"

class TfrmListUser : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListUser(QWidget *owner = nullptr);

    db::Dataset fdRole;  // code look-ups

    void opendata() override;

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    void FDQuery1BeforePost();
    // role cell: picker and typed code
    void cxGrid1DBBandedTableView1depart_noPropertiesButtonClick(int dsRow);
    void cxGrid1DBBandedTableView1depart_noPropertiesValidate(const QVariant &typed);
    // employee cell: picker and typed code
    void cxGrid1DBBandedTableView1position_noPropertiesButtonClick(int dsRow);
    void cxGrid1DBBandedTableView1position_noPropertiesValidate(const QVariant &typed);

private:
    // Sets the row's link fields without running the code look-ups.
    void setLink(const QString &idField, const QVariant &id, const QString &noField, const QVariant &no,
                 const QString &nameField, const QVariant &name);
    // Puts the row a picker answered for into editing; false when the list is closed.
    bool editRow(int dsRow);
    bool m_linking = false;
    bool m_passwordTyped = false;
};

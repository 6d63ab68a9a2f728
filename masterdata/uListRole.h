#pragma once
// Roles: the role list, docked or as the role picker of the user list. Each role gets one rights row
// per module the first time it is posted or its rights are opened.

#include "core/uBaseList.h"

class TfrmListRole : public TfrmBaseList {
    Q_OBJECT
public:
    explicit TfrmListRole(QWidget *owner = nullptr);

    db::Dataset FDRoleRight;  // rights rows of one role
    db::Dataset FDmodule;     // module names, in id order

    void opendata() override;

protected:
    void FormCreate() override;
    void FDQuery1NewRecord() override;
    void FDQuery1BeforePost();
    void FDQuery1AfterPost();
    // "权限分配" on a role row
    void cxGrid1DBBandedTableView1Column1PropertiesButtonClick(int dsRow);

private:
    void initRoleRights();
};

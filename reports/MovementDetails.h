#pragma once
// The eight movement details: the document lines of one pair of document types over a period, one
// row each in id order, the rows of one of the two types in red. Each window is one member of the
// table in MovementMembers.cpp.

#include "MovementMembers.h"
#include "uBaseReport.h"

class TfrmMovementDetail : public TfrmBaseReport {
    Q_OBJECT
public:
    TfrmMovementDetail(const movement::DetailMember &m, QWidget *parent);

    const movement::DetailMember &member;
    db::Dataset FDQuery2;  // the partner or goods categories of the tree

public slots:
    void cxButton1Click() override;

protected:
    void FormCreate() override;
    void cxGrid1DBBandedTableView1CustomDrawCell(ui::CellDrawArgs &a) override;
};

class TfrmReportGYSMX : public TfrmMovementDetail {
public:
    explicit TfrmReportGYSMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::GYSMX, parent) {}
};
class TfrmReportCGHPMX : public TfrmMovementDetail {
public:
    explicit TfrmReportCGHPMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::CGHPMX, parent) {}
};
class TfrmReportKHMX : public TfrmMovementDetail {
public:
    explicit TfrmReportKHMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::KHMX, parent) {}
};
class TfrmReportXSHPMX : public TfrmMovementDetail {
public:
    explicit TfrmReportXSHPMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::XSHPMX, parent) {}
};
class TfrmReportDepartMX : public TfrmMovementDetail {
public:
    explicit TfrmReportDepartMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::DepartMX, parent) {}
};
class TfrmReportSCHPMX : public TfrmMovementDetail {
public:
    explicit TfrmReportSCHPMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::SCHPMX, parent) {}
};
class TfrmReportDepartLYMX : public TfrmMovementDetail {
public:
    explicit TfrmReportDepartLYMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::DepartLYMX, parent) {}
};
class TfrmReportLYHPMX : public TfrmMovementDetail {
public:
    explicit TfrmReportLYHPMX(QWidget *parent = nullptr) : TfrmMovementDetail(movement::LYHPMX, parent) {}
};

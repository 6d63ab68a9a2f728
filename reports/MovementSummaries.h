#pragma once
// The eight movement summaries: per partner, department or goods, the sums of quantity and amount of
// one pair of document types over a period and their net. Each window is one member of the table in
// MovementMembers.cpp.

#include "MovementMembers.h"
#include "uBaseReport.h"

class TfrmMovementSummary : public TfrmBaseReport {
    Q_OBJECT
public:
    TfrmMovementSummary(const movement::SummaryMember &m, QWidget *parent);

    const movement::SummaryMember &member;
    db::Dataset FDQuery2;  // the partner or goods categories of the tree

public slots:
    void cxButton1Click() override;

protected:
    void FormCreate() override;
    void FDQuery1CalcFields();
};

class TfrmReportGYSHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportGYSHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::GYSHZ, parent) {}
};
class TfrmReportKHHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportKHHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::KHHZ, parent) {}
};
class TfrmReportDepartHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportDepartHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::DepartHZ, parent) {}
};
class TfrmReportDepartLYHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportDepartLYHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::DepartLYHZ, parent) {}
};
class TfrmReportCGHPHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportCGHPHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::CGHPHZ, parent) {}
};
class TfrmReportXSHPHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportXSHPHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::XSHPHZ, parent) {}
};
class TfrmReportSCHPHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportSCHPHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::SCHPHZ, parent) {}
};
class TfrmReportLYHPHZ : public TfrmMovementSummary {
public:
    explicit TfrmReportLYHPHZ(QWidget *parent = nullptr) : TfrmMovementSummary(movement::LYHPHZ, parent) {}
};

/*
 * Builds a document window from one document-type row: the title, which header editors appear and
 * with what captions, and the sign. init finds the newest document of that sign and opendata loads
 * it.
 */
#include "DocumentTypeWindows.h"

#include "platform/ui/DBEditors.h"

#include <QLabel>

TfrmTypeBill::TfrmTypeBill(int typeSign, QWidget *parent) : TfrmBaseBill(parent), type(*doctypes::bySign(typeSign))
{
    setObjectName(QStringLiteral("frmBill_") + QLatin1String(type.code));
    lblTitle->setText(QString::fromUtf8(type.title));
    // department, person, the warehouses (the issuing one first), partner
    QVector<HeaderEditor> editors;
    // An editor whose label is null is left out of the list, so showHeaderEditors keeps it hidden.
    auto show = [&editors](QWidget *editor, const char *label) {
        if (label)
            editors.append({editor, QString::fromUtf8(label)});
    };
    show(cxDBButtonEdit1, type.departLabel);
    show(cxDBButtonEdit2, type.personLabel);
    show(cxDBButtonEdit4, type.outStoreLabel);
    show(cxDBButtonEdit3, type.inStoreLabel);
    show(edCustomer, type.partnerLabel);
    showHeaderEditors(editors);
}

void TfrmTypeBill::init()
{
    TfrmBaseBill::init();
    newestOfType(type.sign);
    sign = type.sign;
}

void TfrmTypeBill::opendata()
{
    TfrmBaseBill::opendata();
    openBill();
}

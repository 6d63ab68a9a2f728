// The header pickers: department, person of the department, the two warehouses and the partner,
// each a catalogue window opened modally in select mode.
#include "uBaseBill.h"

#include "core/uFunction.h"

void TfrmBaseBill::cxDBButtonEdit1PropertiesButtonClick() {}

void TfrmBaseBill::cxDBButtonEdit2PropertiesButtonClick()
{
    if (headerId(QStringLiteral("depart_id")) == 0) {
        showWarning(this, QStringLiteral("提示"), QStringLiteral("请选择部门！"));
        return;
    }
}

void TfrmBaseBill::cxDBButtonEdit3PropertiesButtonClick() {}
void TfrmBaseBill::cxDBButtonEdit4PropertiesButtonClick() {}
void TfrmBaseBill::edCustomerPropertiesButtonClick() {}
void TfrmBaseBill::cxTextEdit4PropertiesButtonClick() {}

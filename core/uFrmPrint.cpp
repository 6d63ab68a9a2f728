#include "core/uFrmPrint.h"

TfrmPrint *TfrmPrint::s_instance = nullptr;
QString TfrmPrint::s_reportFolder;

bool TfrmPrint::printFrom(QWidget *, const QString &, db::Dataset *, ui::Grid *, db::Dataset *)
{
    return false;
}

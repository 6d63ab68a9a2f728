/*
 * Builds a catalogue window from the window catalog's maker for a class name and runs it as a
 * modal picker; choose works on the window that make returned.
 */
#include "CataloguePicker.h"

#include "WindowCatalog.h"

#include "platform/ui/OuterSize.h"

namespace picker {

std::unique_ptr<TfrmBaseList> make(QWidget *owner, const QString &className)
{
    const windows::ListMaker maker = windows::listMaker(className);
    return std::unique_ptr<TfrmBaseList>(maker ? maker(owner) : nullptr);
}

bool choose(TfrmBaseList &w, const QSize &size)
{
    w.setSelectmode(true);
    if (size.isValid())
        ui::setOuterSize(&w, size);
    return w.exec() == QDialog::Accepted && w.selectId != 0;
}

}  // namespace picker

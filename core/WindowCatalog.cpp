/*
 * Two registries map a window class name to its maker, each a function-local static hash made on
 * first use. Adding a name again replaces its maker, and an unknown name yields an empty function.
 */
#include "WindowCatalog.h"

#include <QHash>

namespace windows {
namespace {
QHash<QString, ListMaker> &lists()
{
    static QHash<QString, ListMaker> h;
    return h;
}
QHash<QString, DialogMaker> &dialogs()
{
    static QHash<QString, DialogMaker> h;
    return h;
}
}  // namespace

void addList(const QString &className, ListMaker make) { lists().insert(className, std::move(make)); }
void addDialog(const QString &className, DialogMaker make) { dialogs().insert(className, std::move(make)); }
ListMaker listMaker(const QString &className) { return lists().value(className); }
DialogMaker dialogMaker(const QString &className) { return dialogs().value(className); }

}  // namespace windows

#include "MasterdataWindows.h"

#include "core/WindowCatalog.h"

void addMasterdataWindows()
{
}

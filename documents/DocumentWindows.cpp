#include "DocumentWindows.h"

#include "core/WindowCatalog.h"

void addDocumentWindows()
{
}

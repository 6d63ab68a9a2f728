#pragma once
// Adds the document windows, the stock count and the opening stock to the window catalog.
void addDocumentWindows();

#pragma once
// Adds the catalogue and administration windows to the window catalog.
void addMasterdataWindows();

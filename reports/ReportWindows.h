#pragma once
// Adds the report and query windows to the window catalog.
void addReportWindows();

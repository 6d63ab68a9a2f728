#pragma once
#include <QString>

namespace os {
// Folder of the running program, ending with a separator.
QString appPath();
}  // namespace os

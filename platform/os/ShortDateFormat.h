#pragma once
// Per-user short date format, kept in a per-user settings file that the launcher writes and the client reads.

#include <QString>

namespace os {

// The format in file; "yyyy-MM-dd" when nothing is set.
QString userShortDateFormat(const QString &file);
void setUserShortDateFormat(const QString &file, const QString &format);

// The short date format that this program's date displays follow: "yyyy-MM-dd" until one is taken.
QString shortDateFormat();
void setShortDateFormat(const QString &format);

}  // namespace os

#pragma once
// Per-user short date format, kept in a per-user settings file that the launcher writes and the client reads.

#include <QString>

namespace os {

// "yyyy-MM-dd" when nothing is set.
QString userShortDateFormat();
void setUserShortDateFormat(const QString &format);

// The per-user file (GenericConfigLocation/zelvo/locale.ini unless changed, e.g. by a test).
QString userLocaleFile();
void setUserLocaleFile(const QString &path);  // empty restores the default

}  // namespace os

/*
 * Keeps the program's short date format in a process-wide variable, and reads or writes a per-user
 * format under Locale/ShortDate in an INI file; both default to yyyy-MM-dd.
 */
#include "ShortDateFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace os {

namespace {
const QString kKey = QStringLiteral("Locale/ShortDate");
QString g_format = QStringLiteral("yyyy-MM-dd");
}  // namespace

QString shortDateFormat() { return g_format; }

void setShortDateFormat(const QString &format)
{
    // Input is trimmed, so " dd.MM.yyyy " is kept as "dd.MM.yyyy", and blank input restores the
    // default.
    g_format = format.trimmed().isEmpty() ? QStringLiteral("yyyy-MM-dd") : format.trimmed();
}

QString userShortDateFormat(const QString &file)
{
    QSettings ini(file, QSettings::IniFormat);
    const QString format = ini.value(kKey).toString();
    return format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format;
}

void setUserShortDateFormat(const QString &file, const QString &format)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(kKey, format);
    ini.sync();
}

}  // namespace os

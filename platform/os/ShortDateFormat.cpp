#include "ShortDateFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace os {

namespace {
QString &localeFileOverride()
{
    static QString path;
    return path;
}
const QString kKey = QStringLiteral("Locale/ShortDate");
}  // namespace

QString userLocaleFile()
{
    if (!localeFileOverride().isEmpty())
        return localeFileOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zelvo/locale.ini");
}

void setUserLocaleFile(const QString &path)
{
    localeFileOverride() = path;
}

QString userShortDateFormat()
{
    QSettings ini(userLocaleFile(), QSettings::IniFormat);
    const QString format = ini.value(kKey).toString();
    return format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format;
}

void setUserShortDateFormat(const QString &format)
{
    QDir().mkpath(QFileInfo(userLocaleFile()).absolutePath());
    QSettings ini(userLocaleFile(), QSettings::IniFormat);
    ini.setValue(kKey, format);
    ini.sync();
}

}  // namespace os

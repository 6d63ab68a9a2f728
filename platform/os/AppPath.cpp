/*
 * Gives the running program's folder, or the working directory while no QCoreApplication exists,
 * always with a trailing slash.
 */
#include "AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace os {
QString appPath()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
}  // namespace os

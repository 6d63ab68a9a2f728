/*
 * Keeps the widget texts in a process-wide table filled from one ini section. widgetText loads the
 * default file on first use, and g_loaded then stops any further automatic load, even after a
 * failed one. loadWidgetTexts can be called earlier to load a different file instead.
 */
#include "Texts.h"

#include "platform/os/AppPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTextStream>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {
QHash<QString, QString> g_texts;
bool g_loaded = false;
}  // namespace

QString widgetLanguage() { return QStringLiteral("中文(简体，中国)"); }

QHash<QString, QString> readIniSection(const QString &path, const QString &section, bool *found)
{
    QHash<QString, QString> out;
    if (found)
        *found = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A section that appears twice adds to the same table, with a later value replacing an
            // earlier one. found is set even when the section has no keys.
            inSection = line.mid(1, line.size() - 2).trimmed() == section;
            if (inSection && found)
                *found = true;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=' or with an empty key are skipped.
        if (inSection && eq > 0)
            out.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return out;
}

bool loadWidgetTexts(const QString &path)
{
    bool found = false;
    QHash<QString, QString> texts = readIniSection(path, widgetLanguage(), &found);
    g_loaded = true;
    if (!found)
        return false;
    // On failure, the texts loaded before stay in place.
    g_texts = texts;
    return true;
}

bool loadQtChineseTexts()
{
    static QTranslator *loaded = nullptr;
    if (loaded)
        return true;
    // month and day names of the calendars and file dialogs made from now on
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    loaded = t;
    return true;
}

QString widgetText(const QString &key, const QString &fallback)
{
    if (!g_loaded)
        loadWidgetTexts(os::appPath() + QStringLiteral("DevChs.ini"));
    const auto it = g_texts.constFind(key);
    // An empty value counts as missing.
    return it == g_texts.constEnd() || it->isEmpty() ? fallback : *it;
}

}  // namespace ui

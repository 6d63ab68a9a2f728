#pragma once
// The widgets' own texts (find panel buttons, header menu, calendar), read once from "DevChs.ini" in
// the program folder, section of the language "中文(简体，中国)". A text missing there keeps its
// built-in form.

#include <QHash>
#include <QString>

namespace ui {

QString widgetLanguage();  // "中文(简体，中国)"
QString widgetText(const QString &key, const QString &fallback);
// Reads the texts of the language from an ini file in place of those loaded before; false when
// the file or the section is missing.
bool loadWidgetTexts(const QString &path);
// Qt's own dialogs (file dialogs, standard buttons, calendars) in Chinese, from Qt's translations and the
// Chinese locale; false when the translations are not installed. Once per process.
bool loadQtChineseTexts();
// Parses "[section]" and "key=value" lines (UTF-8); the keys of one section.
QHash<QString, QString> readIniSection(const QString &path, const QString &section, bool *found = nullptr);

}  // namespace ui

#pragma once
// Every message box, question, passing notice and file dialog of the programs goes through the one
// prompter. Tests install a scripted prompter that records each box and answers it.

#include <QString>

class QWidget;

namespace ui {

struct FileChoice {
    QString path;    // empty: cancelled
    QString filter;  // the filter the user chose
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void warning(QWidget *owner, const QString &title, const QString &text);
    virtual void info(QWidget *owner, const QString &title, const QString &text);
    virtual bool question(QWidget *owner, const QString &title, const QString &text);  // Yes / No
    // The application's error box for errors no window caught.
    virtual void error(QWidget *owner, const QString &title, const QString &text);
    // A passing notice that goes away by itself.
    virtual void notice(QWidget *owner, const QString &title, const QString &text);
    virtual FileChoice saveFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter,
                                const QString &defaultSuffix);
    virtual FileChoice openFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter);

    static Prompter &instance();
    // Installs p (not owned); nullptr restores the standard boxes.
    static void install(Prompter *p);
};

// Filters written "描述|*.ext|描述|*.ext" as classic desktop dialogs take them, in Qt's form.
QString qtFilter(const QString &pipeFilter);

}  // namespace ui

#pragma once
// Records every box the code under test shows and answers questions and file dialogs from a script,
// so that no test ever blocks on a modal box. Installed for its lifetime.

#include "platform/ui/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

struct Shown {
    QString kind;  // "warning", "info", "question", "error", "notice", "save", "open"
    QString title;
    QString text;
};

class ScriptedPrompter : public ui::Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for the next questions, in order; when none is left a question fails the test.
    QList<bool> answers;
    // Answers for the next file dialogs: {path, filter}; an empty path cancels.
    QList<ui::FileChoice> files;
    QList<Shown> shown;
    QString lastDir;  // the folder the last file dialog was asked to open in

    int count(const QString &kind) const;
    QStringList texts(const QString &kind = QString()) const;
    Shown last() const { return shown.isEmpty() ? Shown{} : shown.last(); }
    void clear() { shown.clear(); }

    void warning(QWidget *, const QString &title, const QString &text) override;
    void info(QWidget *, const QString &title, const QString &text) override;
    bool question(QWidget *, const QString &title, const QString &text) override;
    void error(QWidget *, const QString &title, const QString &text) override;
    void notice(QWidget *, const QString &title, const QString &text) override;
    ui::FileChoice saveFile(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                            const QString &) override;
    ui::FileChoice openFile(QWidget *, const QString &caption, const QString &dir, const QString &filter) override;
};

}  // namespace testsupport

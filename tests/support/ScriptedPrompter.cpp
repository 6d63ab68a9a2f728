/*
 * Replaces the program's prompter for its own lifetime: it installs itself on construction and
 * installs nullptr on destruction. Every box call appends a Shown record with its kind, title and
 * text; question takes the next scripted answer from answers, and the two file dialogs take theirs
 * from files, both first in, first out. count, texts and last read the records back.
 */
#include "ScriptedPrompter.h"

#include <QtTest>

namespace testsupport {

ScriptedPrompter::ScriptedPrompter() { ui::Prompter::install(this); }

ScriptedPrompter::~ScriptedPrompter() { ui::Prompter::install(nullptr); }

int ScriptedPrompter::count(const QString &kind) const
{
    // A matching kind adds true, i.e. 1.
    int n = 0;
    for (const Shown &s : shown)
        n += s.kind == kind;
    return n;
}

QStringList ScriptedPrompter::texts(const QString &kind) const
{
    // An empty kind selects every record.
    QStringList out;
    for (const Shown &s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedPrompter::warning(QWidget *, const QString &title, const QString &text)
{
    shown.append({QStringLiteral("warning"), title, text});
}

void ScriptedPrompter::info(QWidget *, const QString &title, const QString &text)
{
    shown.append({QStringLiteral("info"), title, text});
}

bool ScriptedPrompter::question(QWidget *, const QString &title, const QString &text)
{
    shown.append({QStringLiteral("question"), title, text});
    // With no answer left the question is refused, and a warning names it.
    if (answers.isEmpty()) {
        qWarning("unscripted question: %s / %s", qPrintable(title), qPrintable(text));
        return false;
    }
    return answers.takeFirst();
}

void ScriptedPrompter::error(QWidget *, const QString &title, const QString &text)
{
    shown.append({QStringLiteral("error"), title, text});
}

void ScriptedPrompter::notice(QWidget *, const QString &title, const QString &text)
{
    shown.append({QStringLiteral("notice"), title, text});
}

ui::FileChoice ScriptedPrompter::saveFile(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                          const QString &)
{
    lastDir = dir;
    // File dialogs record the filter in the text field.
    shown.append({QStringLiteral("save"), caption, filter});
    // No scripted choice left gives a default FileChoice.
    return files.isEmpty() ? ui::FileChoice{} : files.takeFirst();
}

ui::FileChoice ScriptedPrompter::openFile(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    lastDir = dir;
    shown.append({QStringLiteral("open"), caption, filter});
    return files.isEmpty() ? ui::FileChoice{} : files.takeFirst();
}

}  // namespace testsupport

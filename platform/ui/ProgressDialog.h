#pragma once
// A long step run on a thread of its own while a modal box shows how far it is: the windows stay
// painted, and the box goes when the work has ended. It has no cancel and cannot be closed, so the
// work always runs to its end (a step that must be whole stays whole).

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

namespace ui {

// What the box shows: a text and done out of total (total 0: how far is not known).
struct Progress {
    QString text;
    qint64 done = 0;
    qint64 total = 0;
};

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(QWidget *owner, const QString &caption);
    void show(const Progress &p);
    QLabel *label() const { return m_label; }
    QProgressBar *bar() const { return m_bar; }
    // Ends the modal showing (the work has ended); a close or Esc does nothing.
    void finish() { QDialog::done(QDialog::Accepted); }
    void reject() override {}

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};

// Runs work on a thread of its own, with a modal ProgressDialog titled caption over owner that shows
// what poll reads (on this thread, every pollMs; nothing: no news). Returns when work has ended and
// throws on what work threw. A poll that throws is taken as no news.
void runWithProgress(QWidget *owner, const QString &caption, const std::function<void()> &work,
                     const std::function<std::optional<Progress>()> &poll, int pollMs = 200);

}  // namespace ui

#include "ProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <thread>

namespace ui {

namespace {
constexpr int kSteps = 1000;  // the bar's range: done out of total in thousandths
}

ProgressDialog::ProgressDialog(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(24, 20, 24, 20);
    l->setSpacing(12);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setTextVisible(true);
    m_bar->setRange(0, 0);
    l->addWidget(m_label);
    l->addWidget(m_bar);
    setMinimumWidth(380);
}

void ProgressDialog::show(const Progress &p)
{
    m_label->setText(p.text);
    if (p.total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, kSteps);
    m_bar->setValue(int(std::clamp<qint64>(p.done, 0, p.total) * kSteps / p.total));
}

void runWithProgress(QWidget *owner, const QString &caption, const std::function<void()> &work,
                     const std::function<std::optional<Progress>()> &poll, int pollMs)
{
    ProgressDialog box(owner, caption);
    bool polling = false;
    const auto update = [&] {
        // a poll that shows a box of its own (a lost connection) is not polled over again
        if (polling)
            return;
        polling = true;
        try {
            if (const std::optional<Progress> p = poll())
                box.show(*p);
        } catch (...) {
        }
        polling = false;
    };
    // the first poll and the end of the work both come inside the box's own loop
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &box, update);
    timer.start(pollMs);
    QTimer::singleShot(0, &box, update);

    std::exception_ptr failed;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failed = std::current_exception();
        }
        QMetaObject::invokeMethod(&box, &ProgressDialog::finish, Qt::QueuedConnection);
    });
    box.exec();
    worker.join();
    timer.stop();
    if (failed)
        std::rethrow_exception(failed);
}

}  // namespace ui

#include "Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QRegularExpression>
#include <QTimer>

namespace ui {

namespace {
Prompter g_standard;
Prompter *g_current = &g_standard;
}  // namespace

Prompter &Prompter::instance() { return *g_current; }

void Prompter::install(Prompter *p) { g_current = p ? p : &g_standard; }

namespace {
// A message box with the buttons in Chinese (Qt's own texts are English without its translations).
QMessageBox::StandardButton showBox(QWidget *owner, QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, owner);
    const std::pair<QMessageBox::StandardButton, const char16_t *> texts[] = {
        {QMessageBox::Ok, u"确定"}, {QMessageBox::Yes, u"是"}, {QMessageBox::No, u"否"}};
    for (const auto &[button, caption] : texts)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf16(caption));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}
}  // namespace

void Prompter::warning(QWidget *owner, const QString &title, const QString &text)
{
    showBox(owner, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void Prompter::info(QWidget *owner, const QString &title, const QString &text)
{
    showBox(owner, QMessageBox::Information, title, text, QMessageBox::Ok);
}

bool Prompter::question(QWidget *owner, const QString &title, const QString &text)
{
    return showBox(owner, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void Prompter::error(QWidget *owner, const QString &title, const QString &text)
{
    showBox(owner, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

void Prompter::notice(QWidget *owner, const QString &title, const QString &text)
{
    // the text's own line breaks stay line breaks in the rich text
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), body), owner,
                             Qt::ToolTip | Qt::FramelessWindowHint);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setMargin(12);
    label->setStyleSheet(QStringLiteral("background:#fffbe6;border:1px solid #c8a800;"));
    label->adjustSize();
    const QRect area = owner ? owner->window()->geometry() : QRect(0, 0, 800, 600);
    label->move(area.right() - label->width() - 16, area.bottom() - label->height() - 16);
    label->show();
    QTimer::singleShot(3000, label, &QWidget::close);
}

FileChoice Prompter::saveFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter,
                              const QString &defaultSuffix)
{
    QFileDialog d(owner, caption, dir, qtFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    // a name typed without its extension takes the one of the kind chosen
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString &chosen) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = pattern.match(chosen);
        if (m.hasMatch())
            d.setDefaultSuffix(m.captured(1));
    });
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return {d.selectedFiles().first(), d.selectedNameFilter()};
}

FileChoice Prompter::openFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    QString chosen;
    const QString path = QFileDialog::getOpenFileName(owner, caption, dir, qtFilter(filter), &chosen);
    return {path, chosen};
}

QString qtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

}  // namespace ui

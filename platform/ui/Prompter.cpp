/*
 * Routes the program's message boxes and file dialogs through a replaceable Prompter: instance
 * returns whichever one install set last, or the built-in one. The built-in boxes all pass through
 * showBox, which relabels the buttons in Chinese. showBox and the file dialogs hold a Comeback
 * while the box is up, so the raising window gets its focus and cursor back afterwards. The file
 * dialogs are forced to Qt's own widget dialog so that a proxy model can rewrite its type and date
 * columns, and their filters are converted from pipe form by qtFilter. notice alone does not
 * block: it shows a frame that closes itself.
 */
#include "Prompter.h"
#include "GlyphIcon.h"
#include "platform/os/ShortDateFormat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QRegularExpression>
#include <QTimer>

namespace ui {

namespace {
// The built-in prompter, used when nothing else is installed or after install got nullptr.
Prompter g_standard;
Prompter *g_current = &g_standard;
}  // namespace

Prompter &Prompter::instance() { return *g_current; }

void Prompter::install(Prompter *p) { g_current = p ? p : &g_standard; }

namespace {

// While a box is up: the window that raised it and its focused control. Afterwards that window is
// the active one again with the focus where it was, so that typing goes on where it stopped.
class Comeback {
public:
    // The window to come back to is the owner's window, else the focused control's window, else
    // the active window. The override cursor is checked before this constructor pushes its own.
    explicit Comeback(QWidget *owner)
        : m_focus(QApplication::focusWidget()),
          m_window(owner     ? owner->window()
                   : m_focus ? m_focus->window()
                             : QApplication::activeWindow()),
          m_busy(QApplication::overrideCursor() != nullptr)
    {
        // a box in the middle of a long step is answered with the plain pointer
        if (m_busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    // Runs after the box has closed, because callers declare the Comeback before the box. The
    // QPointer fields become null if a widget was deleted while the box was up.
    ~Comeback()
    {
        // Pops only the arrow pushed in the constructor, so the long step's own cursor shows
        // again.
        if (m_busy)
            QApplication::restoreOverrideCursor();
        if (!m_window || !m_window->isVisible())
            return;
        m_window->activateWindow();
        // The focus goes back only if the control still sits in that window and can take it.
        if (m_focus && m_focus->window() == m_window && m_focus->isVisible() && m_focus->isEnabled())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    Comeback(const Comeback &) = delete;
    Comeback &operator=(const Comeback &) = delete;

private:
    QPointer<QWidget> m_focus;
    QPointer<QWidget> m_window;
    bool m_busy;
};

// A message box with the buttons in Chinese (Qt's own texts are English without its translations).
QMessageBox::StandardButton showBox(QWidget *owner, QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // Declared before the box so that it is destroyed after it.
    Comeback comeback(owner);
    QMessageBox box(icon, title, text, buttons, owner);
    const std::pair<QMessageBox::StandardButton, const char16_t *> texts[] = {{QMessageBox::Ok, u"确定"},
                                                                              {QMessageBox::Yes, u"是"},
                                                                              {QMessageBox::No, u"否"}};
    // Only buttons the box has are relabelled; box.button returns null for the others.
    for (const auto &[button, caption] : texts)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf16(caption));
    // NoButton leaves the choice of default to QMessageBox.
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
    // Yes is the default; any other way of ending the box, a No or a close, gives false.
    return showBox(owner, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void Prompter::error(QWidget *owner, const QString &title, const QString &text)
{
    showBox(owner, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

void Prompter::notice(QWidget *owner, const QString &title, const QString &text)
{
    // a 32 by 32 picture beside the title and the text
    auto *alert = new QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint);
    alert->setObjectName(QStringLiteral("alert"));
    // Nothing else holds the frame, so it is deleted when the timer below closes it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setStyleSheet(QStringLiteral("#alert{background:#fffbe6;border:1px solid #c8a800;}"));
    auto *picture = new QLabel(alert);
    picture->setObjectName(QStringLiteral("alertPicture"));
    picture->setPixmap(glyphPixmap(QStringLiteral("✓"), QColor(46, 160, 67), 32, alert->devicePixelRatioF()));
    picture->setFixedSize(32, 32);
    // the text's own line breaks stay line breaks in the rich text
    QString body = text.toHtmlEscaped();
    // CRLF is replaced before a lone LF so that each CRLF becomes one break with no stray CR left
    // over. Escaping happens first so that these tags stay tags: "a\r\nb" becomes "a<br>b".
    body.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), body), alert);
    label->setObjectName(QStringLiteral("alertText"));
    auto *l = new QHBoxLayout(alert);
    l->setContentsMargins(12, 12, 16, 12);
    l->setSpacing(12);
    l->addWidget(picture, 0, Qt::AlignTop);
    l->addWidget(label);
    alert->adjustSize();
    // The notice sits 16 pixels in from the bottom right of the owner's window, or of a fixed 800
    // by 600 area at the origin when there is no owner.
    const QRect area = owner ? owner->window()->geometry() : QRect(0, 0, 800, 600);
    alert->move(area.right() - alert->width() - 16, area.bottom() - alert->height() - 16);
    alert->show();
    // The timer uses the frame as its context, so it does nothing if the frame is already gone.
    QTimer::singleShot(3000, alert, &QWidget::close);
}

namespace {

// The file dialog's type and date columns in Chinese, the dates in the user's short date format
// (Qt's own dialog shows them in the system's language and form).
class FileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // Columns 2 and 3 of a QFileSystemModel are its type and date-modified columns. Other
        // columns, other roles and a source of any other model pass through unchanged.
        if (!files || role != Qt::DisplayRole || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3)
            return files->lastModified(source).toString(os::shortDateFormat() + QStringLiteral(" HH:mm"));
        const QFileInfo info = files->fileInfo(source);
        if (info.isDir())
            return QStringLiteral("文件夹");
        // A folder shows "文件夹", "notes" shows "文件" and "report.xlsx" shows "xlsx 文件".
        return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix() + QStringLiteral(" 文件");
    }
};

// Qt's own dialog, the one whose texts are known
void speakChinese(QFileDialog &d)
{
    // The proxy model only reaches Qt's widget dialog, not the native one. The proxy is parented
    // to the dialog and freed with it.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new FileListTexts(&d));
}

}  // namespace

FileChoice Prompter::saveFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter,
                              const QString &defaultSuffix)
{
    Comeback comeback(owner);
    QFileDialog d(owner, caption, dir, qtFilter(filter));
    speakChinese(d);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    // a name typed without its extension takes the one of the kind chosen
    QObject::connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString &chosen) {
        // Takes the first "*.ext" of the chosen filter, so "表格 (*.xls *.xlsx)" gives "xls". A
        // filter such as "*.*" does not match, and the suffix stays as it was.
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = pattern.match(chosen);
        if (m.hasMatch())
            d.setDefaultSuffix(m.captured(1));
    });
    // A cancel or an empty selection returns a FileChoice with an empty path.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return {d.selectedFiles().first(), d.selectedNameFilter()};
}

FileChoice Prompter::openFile(QWidget *owner, const QString &caption, const QString &dir, const QString &filter)
{
    Comeback comeback(owner);
    QFileDialog d(owner, caption, dir, qtFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    speakChinese(d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return {d.selectedFiles().first(), d.selectedNameFilter()};
}

QString qtFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList out;
    // Pairs each description with its patterns and turns ";" between patterns into Qt's space. A
    // trailing odd part is dropped. Example: "文本|*.txt;*.csv|全部|*.*" gives "文本 (*.txt *.csv);;全部
    // (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i],
                                             QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

}  // namespace ui

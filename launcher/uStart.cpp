/*
 * Builds the frameless splash window and ties the updater's signals to its widgets: rowsStarted
 * and rowDone drive pb1 across the rows of update_list, fileStarted, fileProgress and fileFinished
 * drive pb2 for the current download, and statusChanged sets the label. The window owns the
 * TUpdater made from the setup it is given. The constructor writes the short date format first and
 * then starts a 100 ms timer. The update itself runs in Timer1Timer, after the event loop has
 * started and the window can paint. A failed run shows an error box with the updater's lastError.
 */
#include "uStart.h"

#include "platform/os/ShortDateFormat.h"
#include "platform/os/WindowHandover.h"
#include "platform/ui/Prompter.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <climits>

namespace launcher {

TfrmStart::TfrmStart(UpdaterSetup setup, QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStart"));
    setWindowTitle(QStringLiteral("frmStart"));
    // main keeps the window on its stack, so closing it must not delete it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(562, 360);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(13);
    setFont(f);

    // The 1 px box covers the whole window and draws the border that a frameless window lacks.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, 0, 562, 360);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setGeometry(192, 88, 150, 150);
    cxImage1->setPixmap(productPicture());

    lblTS = new QLabel(QStringLiteral("正在启动软件，请稍候......"), this);
    lblTS->setObjectName(QStringLiteral("lblTS"));
    lblTS->move(40, 267);
    lblTS->resize(480, 20);

    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setGeometry(40, 292, 480, 17);
    pb1->setTextVisible(false);
    // Both bars stay hidden until the updater emits barsShown or fileStarted.
    pb1->hide();

    pb2 = new QProgressBar(this);
    pb2->setObjectName(QStringLiteral("pb2"));
    pb2->setGeometry(40, 325, 480, 17);
    pb2->setTextVisible(false);
    pb2->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmStart::Timer1Timer);

    // The updater is a child of the window and is deleted with it.
    m_updater = new TUpdater(std::move(setup), this);
    connect(m_updater, &TUpdater::rowsStarted, this, [this](int count) {
        pb1->setMaximum(count);
        pb1->setValue(0);
    });
    connect(m_updater, &TUpdater::rowDone, pb1, &QProgressBar::setValue);
    connect(m_updater, &TUpdater::barsShown, this, [this] {
        pb1->show();
        pb2->show();
    });
    connect(m_updater, &TUpdater::statusChanged, lblTS, &QLabel::setText);
    // The length is kept because fileProgress carries only the received count, and each step must
    // be scaled against the same maximum.
    connect(m_updater, &TUpdater::fileStarted, this, [this](qint64 length) {
        m_fileLength = length;
        setFileBar(0, length);
        pb2->show();
    });
    connect(m_updater, &TUpdater::fileProgress, this, [this](qint64 received) { setFileBar(received, m_fileLength); });
    connect(m_updater, &TUpdater::fileFinished, pb2, &QWidget::hide);

    // The listener gets the same name as the window title set above, and its closeRequested closes
    // this window.
    m_listener = new os::WindowTextListener(QStringLiteral("frmStart"), this);
    connect(m_listener, &os::WindowTextListener::closeRequested, this, &QWidget::close);
    m_listener->listen();

    // The window is centred on the free area of the primary screen; when there is no primary
    // screen, Qt's placement stays.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // This runs before the timer starts, so the date format is written before run can start the
    // client.
    FormCreate();
    Timer1->start();
}

TfrmStart::~TfrmStart() = default;

void TfrmStart::FormCreate()
{
    setDateFormat();
    // the MySQL client library is found in the lib folder beside the program through the run path
}

void TfrmStart::setDateFormat()
{
    // the user's lasting short date format, read by the client; the launcher's own texts use the same forms
    const QString file = m_updater->setup().localeFile;
    // An empty localeFile means the format goes nowhere.
    if (!file.isEmpty())
        os::setUserShortDateFormat(file, QStringLiteral("yyyy-MM-dd"));
}

void TfrmStart::Timer1Timer()
{
    Timer1->stop();
    // The timer is stopped first so that a later tick cannot start a second run; the timer is
    // never restarted, so the run happens only once.
    if (!m_updater->run())
        ui::Prompter::instance().error(this, QStringLiteral("错误"), m_updater->lastError());
}

void TfrmStart::setFileBar(qint64 value, qint64 maximum)
{
    // a progress bar counts in int: large files are shown in kilobytes
    const qint64 div = maximum > INT_MAX ? 1024 : 1;
    // For example, a maximum of 3221225472 bytes is above INT_MAX (2147483647), so both values are
    // divided by 1024 and the maximum becomes 3145728; a file of at most INT_MAX bytes is shown in
    // bytes.
    pb2->setMaximum(int(maximum / div));
    pb2->setValue(int(value / div));
}

QPixmap TfrmStart::productPicture()
{
    // The picture is drawn in code at the label's 150×150 size.
    QPixmap pm(150, 150);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // a stack of stock boxes
    const QColor edge(0x2b, 0x57, 0x9a);
    // Each box is a rounded rectangle with a line from the middle of its top edge down to 35% of
    // its height.
    auto box = [&](qreal x, qreal y, qreal w, qreal h, const QColor &fill) {
        p.setPen(QPen(edge, 2));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(x, y, w, h), 4, 4);
        p.drawLine(QPointF(x + w / 2, y), QPointF(x + w / 2, y + h * 0.35));
    };
    // Two boxes sit side by side from x 20 to 130, and the third sits above them, centred near x
    // 75.
    box(20, 80, 55, 50, QColor(0xf5, 0xc2, 0x6b));
    box(75, 80, 55, 50, QColor(0xf0, 0xb0, 0x4c));
    box(47, 30, 55, 50, QColor(0xf7, 0xd0, 0x8a));
    p.setPen(QPen(edge, 3));
    // A ground line at y 132, just below the bottom edge of the boxes at y 130.
    p.drawLine(QPointF(10, 132), QPointF(140, 132));
    return pm;
}

}  // namespace launcher

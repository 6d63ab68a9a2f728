/*
 * Builds the about box by hand, at fixed positions in a white 491 by 297 dialog. It holds a drawn
 * glyph picture, title and version labels, a wrapped contact text, a grey notice line with the
 * current year, and a button that accepts. The data module is read only for its product address,
 * and only when it exists.
 */
#include "uAbout.h"

#include "udm.h"

#include "platform/ui/GlyphIcon.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(491, 297);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont base(QStringLiteral("微软雅黑"));
    base.setPixelSize(14);
    setFont(base);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ui::glyphPixmap(QStringLiteral("库"), QColor(36, 118, 196), 96, devicePixelRatioF()));
    Image1->setGeometry(24, 24, 96, 96);

    // Each label gets its own font with its pixel size and weight, which overrides the dialog's
    // 14-pixel base font for that label.
    auto label = [this](const char *name, const QString &text, int px, bool bold, const QRect &geometry) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        QFont f(QStringLiteral("微软雅黑"));
        f.setPixelSize(px);
        f.setBold(bold);
        l->setFont(f);
        l->setGeometry(geometry);
        return l;
    };
    lblTitle = label("lblTitle", QStringLiteral("Quelm库管"), 19, true, QRect(144, 30, 320, 30));
    lblVersion = label("lblVersion", QStringLiteral("Version:20220501"), 16, false, QRect(144, 66, 320, 26));

    QString site;
    // frmDM stays null until runClient creates it after the main window. Then, or when the address
    // is empty, the site line is left out.
    if (frmDM && !frmDM->settings().productUrl.isEmpty())
        site = QStringLiteral("\n网站：") + frmDM->settings().productUrl;
    lblContact = label("lblContact",
                       QStringLiteral("仓库管理系统：入库、出库、盘点、调拨与库存报表。\n"
                                      "技术支持：帮助菜单 → 访问作者网站")
                           + site,
                       13, false, QRect(144, 108, 330, 90));
    lblContact->setWordWrap(true);
    lblContact->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotice = label("lblNotice",
                      QStringLiteral("版权所有 © %1 Quelm库管，保留所有权利。").arg(QDate::currentDate().year()), 12,
                      false, QRect(24, 206, 443, 40));
    lblNotice->setWordWrap(true);
    lblNotice->setStyleSheet(QStringLiteral("color: #666666;"));

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // Anchored to the bottom-right corner, 16 pixels from the right and 14 from the bottom: x =
    // 491 - 16 - 88 = 387 and y = 297 - 14 - 32 = 251.
    btnOk->setGeometry(491 - 16 - 88, 297 - 14 - 32, 88, 32);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Barcodes drawn from zint's vector output.
#include "platform/report/Render.h"

#include <QFont>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace report {

namespace {

// Maps a report bar type to a zint symbology: any name starting with bcCode128 is Code 128, exact
// names pick EAN and QR, and 0 means unsupported.
int symbology(const QString &barType)
{
    if (barType.startsWith(QLatin1String("bcCode128")))
        return BARCODE_CODE128;
    if (barType == QLatin1String("bcCodeEAN13"))
        return BARCODE_EANX;
    if (barType == QLatin1String("bcCodeQR"))
        return BARCODE_QRCODE;
    return 0;
}

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

}  // namespace

bool barcodeKnown(const QString &barType) { return symbology(barType) != 0; }

// Encodes data with zint into vector shapes, then scales them into rect and paints them; on
// failure it returns false with a Chinese reason in error, and on success it clears error.
bool paintBarcode(QPainter &p, const QRectF &rect, const QString &barType, const QString &data, bool showText,
                  QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int type = symbology(barType);
    if (!type)
        return fail(QStringLiteral("不支持的条码类型 %1").arg(barType));
    if (data.isEmpty())
        return fail(QStringLiteral("条码没有数据"));
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym)
        return fail(QStringLiteral("条码库无法初始化"));
    sym->symbology = type;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = showText ? 1 : 0;
    if (type == BARCODE_EANX) {
        bool digits = !data.isEmpty() && std::all_of(data.begin(), data.end(), [](QChar c) { return c.isDigit(); });
        // EAN-13 takes 12 digits, for which zint adds the check digit, or 13, where
        // BARCODE_EANX_CHK takes the last digit as the check digit; "12345" fails here before
        // reaching zint.
        if (!digits || (data.size() != 12 && data.size() != 13))
            return fail(QStringLiteral("EAN-13 条码需要 12 或 13 位数字：%1").arg(data));
        if (data.size() == 13)
            sym->symbology = BARCODE_EANX_CHK;
    }
    const QByteArray bytes = data.toUtf8();
    int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                               int(bytes.size()), 0);
    // Warnings below ZINT_ERROR still paint; only errors, or no vector output, fail with zint's
    // own text.
    if (rc >= ZINT_ERROR || !sym->vector)
        return fail(QStringLiteral("条码数据无效：%1").arg(QString::fromUtf8(sym->errtxt)));
    const zint_vector *v = sym->vector;
    if (v->width <= 0 || v->height <= 0)
        return fail(QStringLiteral("条码数据无效"));
    // Shapes stretch to fill rect. For QR, a 25×25 symbol in a 100×60 rect gets s = min(4, 2.4) =
    // 2.4 and is centred, with ox moved by (100 − 60) / 2 = 20.
    double sx = rect.width() / v->width, sy = rect.height() / v->height;
    double ox = rect.left(), oy = rect.top();
    if (type == BARCODE_QRCODE) {  // square modules
        double s = qMin(sx, sy);
        ox += (rect.width() - v->width * s) / 2;
        oy += (rect.height() - v->height * s) / 2;
        sx = sy = s;
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        QColor c = r->colour == 8 ? QColor(Qt::white) : QColor(Qt::black);
        p.fillRect(QRectF(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy), c);
    }
    for (const zint_vector_circle *c = v->circles; c; c = c->next)
        p.drawEllipse(QPointF(ox + c->x * sx, oy + c->y * sy), c->diameter * sx / 2, c->diameter * sy / 2);
    p.setPen(Qt::black);
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        QFont f(QStringLiteral("Arial"));
        // Text height scales with sy and is kept at a minimum of 1 pixel.
        f.setPixelSize(qMax(1, int(s->fsize * sy)));
        p.setFont(f);
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const double w = p.fontMetrics().horizontalAdvance(t);
        double x = ox + s->x * sx;
        // halign 0 centres the text on x and 2 ends it at x; any other value starts it at x.
        if (s->halign == 0)
            x -= w / 2;
        else if (s->halign == 2)
            x -= w;
        p.drawText(QPointF(x, oy + s->y * sy), t);
    }
    p.restore();
    if (error)
        error->clear();
    return true;
}

}  // namespace report

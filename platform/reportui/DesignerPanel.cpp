/*
 * Builds the designer's property panel and keeps it in two-way sync with the canvas's current
 * selection. load() copies the selected object's or band's values into the widgets while m_loading
 * is set, so the change handlers wired in the constructor ignore those programmatic updates. When
 * the user edits a widget, its handler writes straight into the selected ReportObject or Band and
 * calls changedByPanel, which resizes the canvas and emits changed. Object handlers act whenever
 * an object is selected; band handlers act only when a band is selected with no object, so the
 * shared top and height boxes edit whichever of the two the panel is showing.
 */
#include "platform/reportui/DesignerPanel.h"

#include "platform/reportui/DesignCanvas.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompter.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <functional>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

namespace {

// Sets the Qt object name and hands back the same pointer with its concrete type, so creating,
// naming and storing a widget fit in one expression.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Whole-number box for positions and sizes, allowing negative positions. With keyboard tracking
// off, valueChanged fires only when editing finishes (Enter or focus loss), not on every digit, so
// the object is not moved once per keystroke.
QDoubleSpinBox *number(QWidget *parent, const char *name)
{
    auto *s = named(new QDoubleSpinBox(parent), name);
    s->setRange(-10000, 10000);
    s->setDecimals(0);
    s->setKeyboardTracking(false);
    return s;
}

}  // namespace

DesignerPanel::DesignerPanel(Report &report, DesignCanvas *canvas, QWidget *parent)
    : QWidget(parent), m_report(report), m_canvas(canvas)
{
    setObjectName(QStringLiteral("designerPanel"));
    auto *layout = new QVBoxLayout(this);
    auto *pos = new QFormLayout;
    edLeft = number(this, "edLeft");
    edTop = number(this, "edTop");
    edWidth = number(this, "edWidth");
    edHeight = number(this, "edHeight");
    pos->addRow(QStringLiteral("左"), edLeft);
    pos->addRow(QStringLiteral("上"), edTop);
    pos->addRow(QStringLiteral("宽"), edWidth);
    pos->addRow(QStringLiteral("高"), edHeight);
    layout->addLayout(pos);

    // The band group holds only the dataset combo; load shows it just when a band is selected
    // without an object.
    grpBand = named(new QGroupBox(QStringLiteral("数据带"), this), "grpBand");
    auto *bandForm = new QFormLayout(grpBand);
    cbDataSet = named(new QComboBox(grpBand), "cbDataSet");
    bandForm->addRow(QStringLiteral("数据集"), cbDataSet);
    layout->addWidget(grpBand);

    grpText = named(new QGroupBox(QStringLiteral("文本"), this), "grpText");
    auto *text = new QVBoxLayout(grpText);
    edText = named(new QPlainTextEdit(grpText), "edText");
    edText->setMaximumHeight(80);
    text->addWidget(edText);
    lstFields = named(new QListWidget(grpText), "lstFields");
    lstFields->setMaximumHeight(110);
    lstFields->setToolTip(QStringLiteral("双击插入字段"));
    text->addWidget(lstFields);
    auto *font = new QGridLayout;
    cbFontName = named(new QComboBox(grpText), "cbFontName");
    // Editable so a template can keep a font name that is not in the installed families; load sets
    // it with setCurrentText.
    cbFontName->setEditable(true);
    cbFontName->addItems(QFontDatabase::families());
    edFontHeight = named(new QSpinBox(grpText), "edFontHeight");
    edFontHeight->setRange(1, 500);
    edFontHeight->setSuffix(QStringLiteral(" 像素"));
    font->addWidget(cbFontName, 0, 0, 1, 3);
    font->addWidget(edFontHeight, 0, 3);
    chkBold = named(new QCheckBox(QStringLiteral("粗体"), grpText), "chkBold");
    chkItalic = named(new QCheckBox(QStringLiteral("斜体"), grpText), "chkItalic");
    chkUnderline = named(new QCheckBox(QStringLiteral("下划线"), grpText), "chkUnderline");
    chkStrikeOut = named(new QCheckBox(QStringLiteral("删除线"), grpText), "chkStrikeOut");
    font->addWidget(chkBold, 1, 0);
    font->addWidget(chkItalic, 1, 1);
    font->addWidget(chkUnderline, 1, 2);
    font->addWidget(chkStrikeOut, 1, 3);
    chkFrameLeft = named(new QCheckBox(QStringLiteral("左框"), grpText), "chkFrameLeft");
    chkFrameRight = named(new QCheckBox(QStringLiteral("右框"), grpText), "chkFrameRight");
    chkFrameTop = named(new QCheckBox(QStringLiteral("上框"), grpText), "chkFrameTop");
    chkFrameBottom = named(new QCheckBox(QStringLiteral("下框"), grpText), "chkFrameBottom");
    font->addWidget(chkFrameLeft, 2, 0);
    font->addWidget(chkFrameRight, 2, 1);
    font->addWidget(chkFrameTop, 2, 2);
    font->addWidget(chkFrameBottom, 2, 3);
    cbHAlign = named(new QComboBox(grpText), "cbHAlign");
    cbHAlign->addItems(
        {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"), QStringLiteral("两端对齐")});
    cbVAlign = named(new QComboBox(grpText), "cbVAlign");
    cbVAlign->addItems({QStringLiteral("顶端"), QStringLiteral("垂直居中"), QStringLiteral("底端")});
    font->addWidget(cbHAlign, 3, 0, 1, 2);
    font->addWidget(cbVAlign, 3, 2, 1, 2);
    btnFontColor = named(new QPushButton(QStringLiteral("文字颜色"), grpText), "btnFontColor");
    btnFillColor = named(new QPushButton(QStringLiteral("填充颜色"), grpText), "btnFillColor");
    chkNoFill = named(new QCheckBox(QStringLiteral("无填充"), grpText), "chkNoFill");
    font->addWidget(btnFontColor, 4, 0, 1, 2);
    font->addWidget(btnFillColor, 4, 2);
    font->addWidget(chkNoFill, 4, 3);
    text->addLayout(font);
    layout->addWidget(grpText);

    grpBarcode = named(new QGroupBox(QStringLiteral("条码 / 图片"), this), "grpBarcode");
    auto *bar = new QFormLayout(grpBarcode);
    cbBarType = named(new QComboBox(grpBarcode), "cbBarType");
    // Each type's stored identifier is kept as item data: the handler writes currentData into
    // barType, and load finds it again with findData, falling back to the first item for an
    // unknown value.
    cbBarType->addItem(QStringLiteral("Code 128"), QStringLiteral("bcCode128"));
    cbBarType->addItem(QStringLiteral("EAN-13"), QStringLiteral("bcCodeEAN13"));
    cbBarType->addItem(QStringLiteral("QR"), QStringLiteral("bcCodeQR"));
    edExpression = named(new QPlainTextEdit(grpBarcode), "edExpression");
    edExpression->setMaximumHeight(40);
    btnPicture = named(new QPushButton(QStringLiteral("载入图片..."), grpBarcode), "btnPicture");
    bar->addRow(QStringLiteral("类型"), cbBarType);
    bar->addRow(QStringLiteral("表达式"), edExpression);
    bar->addRow(btnPicture);
    layout->addWidget(grpBarcode);
    layout->addStretch(1);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);  // Enter in a number box must not press a button

    // Wraps a per-widget change in a slot that ignores the signal's arguments and reads the widget
    // itself. It does nothing while load is filling widgets or when no object is selected, which
    // stops load's own setValue calls from being written back as edits.
    auto onObject = [this](auto signalOwner, auto signal, std::function<void(ReportObject &)> change) {
        connect(signalOwner, signal, this, [this, change] {
            if (m_loading || !m_canvas->selectedObject())
                return;
            change(*m_canvas->selectedObject());
            changedByPanel();
        });
    };
    const auto spinChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    onObject(edLeft, spinChanged, [this](ReportObject &o) { o.left = edLeft->value(); });
    onObject(edTop, spinChanged, [this](ReportObject &o) { o.top = edTop->value(); });
    // Width and height are clamped at zero even though the boxes accept negative numbers.
    onObject(edWidth, spinChanged, [this](ReportObject &o) { o.width = qMax(0.0, edWidth->value()); });
    onObject(edHeight, spinChanged, [this](ReportObject &o) { o.height = qMax(0.0, edHeight->value()); });
    onObject(edText, &QPlainTextEdit::textChanged, [this](ReportObject &o) {
        // The editor uses \n line breaks while the stored text uses \r\n, and load converts back,
        // so typing "a", Enter, "b" stores "a\r\nb".
        o.text = edText->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    });
    onObject(edExpression, &QPlainTextEdit::textChanged,
             [this](ReportObject &o) { o.expression = edExpression->toPlainText().trimmed(); });
    onObject(cbFontName, &QComboBox::currentTextChanged,
             [this](ReportObject &o) { o.font.name = cbFontName->currentText(); });
    onObject(edFontHeight, qOverload<int>(&QSpinBox::valueChanged),
             [this](ReportObject &o) { o.font.height = edFontHeight->value(); });
    // Sets or clears one mask bit in an int field picked by member pointer; turning a box off
    // clears only its own bit and leaves the other bits of the field as they were.
    auto bit = [&](QCheckBox *c, int ReportObject::*field, int mask) {
        onObject(c, &QCheckBox::toggled, [c, field, mask](ReportObject &o) {
            o.*field = c->isChecked() ? (o.*field | mask) : (o.*field & ~mask);
        });
    };
    bit(chkFrameLeft, &ReportObject::frame, FrameLeft);
    bit(chkFrameRight, &ReportObject::frame, FrameRight);
    bit(chkFrameTop, &ReportObject::frame, FrameTop);
    bit(chkFrameBottom, &ReportObject::frame, FrameBottom);
    // Same bit handling as above, applied to the font style flags.
    auto style = [&](QCheckBox *c, int mask) {
        onObject(c, &QCheckBox::toggled, [c, mask](ReportObject &o) {
            o.font.style = c->isChecked() ? (o.font.style | mask) : (o.font.style & ~mask);
        });
    };
    style(chkBold, FontBold);
    style(chkItalic, FontItalic);
    style(chkUnderline, FontUnderline);
    style(chkStrikeOut, FontStrikeOut);
    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    // The combo index is cast straight to the enum, so the item order in cbHAlign and cbVAlign has
    // to match the order of HAlign and VAlign.
    onObject(cbHAlign, indexChanged, [this](ReportObject &o) { o.hAlign = HAlign(cbHAlign->currentIndex()); });
    onObject(cbVAlign, indexChanged, [this](ReportObject &o) { o.vAlign = VAlign(cbVAlign->currentIndex()); });
    onObject(cbBarType, indexChanged, [this](ReportObject &o) { o.barType = cbBarType->currentData().toString(); });
    // Unchecking no fill restores m_fillColor, the last real fill remembered by load or
    // chooseColour; if that is itself clNone, white is used so the object does get a fill.
    onObject(chkNoFill, &QCheckBox::toggled, [this](ReportObject &o) {
        o.color = chkNoFill->isChecked() ? clNone : (m_fillColor == clNone ? clWhite : m_fillColor);
    });
    // band settings when a band itself is selected
    auto onBand = [this](auto signalOwner, auto signal, std::function<void(Band &)> change) {
        // The extra selectedObject test matters because edTop and edHeight also drive the object
        // handlers above; without it one edit would change both the object and its band.
        connect(signalOwner, signal, this, [this, change] {
            if (m_loading || !m_canvas->selectedBand() || m_canvas->selectedObject())
                return;
            change(*m_canvas->selectedBand());
            changedByPanel();
        });
    };
    onBand(edTop, spinChanged, [this](Band &b) { b.top = edTop->value(); });
    onBand(edHeight, spinChanged, [this](Band &b) { b.height = qMax(0.0, edHeight->value()); });
    // Only data bands take a dataset; load disables the combo for other kinds, and this check
    // ignores any change that still arrives.
    onBand(cbDataSet, &QComboBox::currentTextChanged, [this](Band &b) {
        if (b.kind == BandKind::MasterData || b.kind == BandKind::DetailData)
            b.dataSetName = cbDataSet->currentText();
    });
    connect(btnFontColor, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(btnFillColor, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(btnPicture, &QPushButton::clicked, this, &DesignerPanel::loadPicture);
    connect(lstFields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertField(item->text()); });
    // Fields come first so that load can find the band's dataset among the combo items.
    fillFields();
    load();
}

// Rebuilds both lists from the report's registered datasets. The combo starts with a blank item
// meaning no dataset. Fields are listed as dataset."field", e.g. dataset Orders with field Qty
// gives Orders."Qty". A dataset for which dataSet returns null still appears in the combo but adds
// no fields.
void DesignerPanel::fillFields()
{
    lstFields->clear();
    cbDataSet->clear();
    cbDataSet->addItem(QString());
    for (const QString &ds : m_report.dataSetNames()) {
        cbDataSet->addItem(ds);
        if (DataSource *src = m_report.dataSet(ds))
            for (const QString &f : src->fieldNames())
                lstFields->addItem(QStringLiteral("%1.\"%2\"").arg(ds, f));
    }
}

// Wraps the field in brackets at the editor's cursor, e.g. Orders."Qty" becomes [Orders."Qty"];
// the resulting textChanged goes through the normal text handler, which stores the text in the
// object.
void DesignerPanel::insertField(const QString &field)
{
    if (!m_canvas->selectedObject())
        return;
    edText->insertPlainText(QStringLiteral("[%1]").arg(field));
}

// Shows or hides the groups by the kind of selection and fills the widgets from it. The position
// boxes need a band; left and width also need an object, since a band only edits its top and
// height. The text group serves text, barcode, picture and line objects; the barcode group serves
// barcodes and pictures, with type and expression only for barcodes and the picture button only
// for pictures. With nothing selected, the boxes are disabled and the groups hidden, but they keep
// their old values.
void DesignerPanel::load()
{
    m_loading = true;
    Band *band = m_canvas->selectedBand();
    ReportObject *o = m_canvas->selectedObject();
    const bool isText = o && o->kind == ObjectKind::Text;
    const bool isBarcode = o && o->kind == ObjectKind::Barcode;
    for (QDoubleSpinBox *s : {edLeft, edTop, edWidth, edHeight})
        s->setEnabled(band != nullptr);
    edLeft->setEnabled(o != nullptr);
    edWidth->setEnabled(o != nullptr);
    grpBand->setVisible(band && !o);
    grpText->setVisible(o && (isText || isBarcode || o->kind == ObjectKind::Picture || o->kind == ObjectKind::Line));
    grpBarcode->setVisible(o && (isBarcode || o->kind == ObjectKind::Picture));
    cbBarType->setVisible(isBarcode);
    edExpression->setVisible(isBarcode);
    btnPicture->setVisible(o && o->kind == ObjectKind::Picture);
    edText->setEnabled(isText || isBarcode);
    if (o) {
        edLeft->setValue(o->left);
        edTop->setValue(o->top);
        edWidth->setValue(o->width);
        edHeight->setValue(o->height);
        // The object's text is copied before replacing, so its stored \r\n breaks stay untouched.
        edText->setPlainText(QString(o->text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        cbFontName->setCurrentText(o->font.name);
        edFontHeight->setValue(o->font.height);
        chkBold->setChecked(o->font.style & FontBold);
        chkItalic->setChecked(o->font.style & FontItalic);
        chkUnderline->setChecked(o->font.style & FontUnderline);
        chkStrikeOut->setChecked(o->font.style & FontStrikeOut);
        chkFrameLeft->setChecked(o->frame & FrameLeft);
        chkFrameRight->setChecked(o->frame & FrameRight);
        chkFrameTop->setChecked(o->frame & FrameTop);
        chkFrameBottom->setChecked(o->frame & FrameBottom);
        cbHAlign->setCurrentIndex(int(o->hAlign));
        cbVAlign->setCurrentIndex(int(o->vAlign));
        chkNoFill->setChecked(o->color == clNone);
        // Remembered so that turning no fill off later can bring this colour back.
        m_fillColor = o->color;
        int bt = cbBarType->findData(o->barType);
        cbBarType->setCurrentIndex(bt >= 0 ? bt : 0);
        edExpression->setPlainText(o->expression);
    } else if (band) {
        edLeft->setValue(0);
        edTop->setValue(band->top);
        edWidth->setValue(band->width);
        edHeight->setValue(band->height);
        cbDataSet->setEnabled(band->kind == BandKind::MasterData || band->kind == BandKind::DetailData);
        // A dataset name that is not in the list is appended as an extra item, so it is shown and
        // kept instead of being replaced by the blank entry; an empty name selects index 0, the
        // blank item.
        int ds = cbDataSet->findText(band->dataSetName);
        if (ds < 0 && !band->dataSetName.isEmpty()) {
            cbDataSet->addItem(band->dataSetName);
            ds = cbDataSet->count() - 1;
        }
        cbDataSet->setCurrentIndex(qMax(0, ds));
    }
    m_loading = false;
}

// Any panel edit can change a position, size or band height, so the canvas recomputes its size
// before listeners hear of the change.
void DesignerPanel::changedByPanel()
{
    m_canvas->updateSize();
    emit changed();
}

// The dialog starts at the current colour, or white when toQColor gives an invalid colour.
// Cancelling returns an invalid colour and leaves the object alone. A chosen fill also becomes
// m_fillColor, and no fill is unchecked under m_loading so its toggled handler does not run; the
// change is then reported once below.
void DesignerPanel::chooseColour(bool font)
{
    ReportObject *o = m_canvas->selectedObject();
    if (!o)
        return;
    QColor start = toQColor(font ? o->font.color : o->color);
    QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), this,
                                      font ? QStringLiteral("文字颜色") : QStringLiteral("填充颜色"));
    if (!c.isValid())
        return;
    if (font) {
        o->font.color = fromQColor(c);
    } else {
        o->color = m_fillColor = fromQColor(c);
        m_loading = true;
        chkNoFill->setChecked(false);
        m_loading = false;
    }
    changedByPanel();
}

// Works only for a selected picture object. An empty path means the chooser was cancelled; an
// unreadable file brings a warning and keeps the old picture. Otherwise the image is encoded into
// the object and the canvas repaints; no updateSize is needed because position and size are
// untouched.
void DesignerPanel::loadPicture()
{
    ReportObject *o = m_canvas->selectedObject();
    if (!o || o->kind != ObjectKind::Picture)
        return;
    ui::FileChoice f = ui::Prompter::instance().openFile(this, QStringLiteral("载入图片"), QString(),
                                                         QStringLiteral("图片|*.png;*.jpg;*.jpeg;*.bmp|所有文件|*.*"));
    if (f.path.isEmpty())
        return;
    QImage img(f.path);
    if (img.isNull()) {
        ui::Prompter::instance().warning(this, QStringLiteral("载入图片"),
                                         QStringLiteral("无法读取图片 %1").arg(f.path));
        return;
    }
    o->picture = encodePicture(img);
    m_canvas->update();
    emit changed();
}

}  // namespace report

/*
 * Edits one page's paper size, orientation and margins. The constructor fills the widgets from a
 * Page; choosing a paper from the table fills width and height in the current orientation, and
 * switching orientation swaps the two numbers. applyTo writes the widget values into any page and
 * resets each band's width to that page's content width, so one dialog can be applied to several
 * pages.
 */
#include "platform/reportui/PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>

namespace report {

namespace {

// One paper choice. size is the code kept as combo item data and in Page::paperSize; width and
// height are given in portrait.
struct Paper {
    int size;
    const char *name;
    double width, height;  // portrait, mm
};
// The combo is filled in this order, so a combo index is also an index into this table. The
// zero-sized custom entry must stay last because the constructor falls back to the last item for
// an unknown paperSize.
const Paper papers[] = {{9, "A4", 210, 297},  {8, "A3", 297, 420},         {11, "A5", 148, 210},
                        {13, "B5", 182, 257}, {1, "Letter", 215.9, 279.4}, {256, "自定义", 0, 0}};

// Millimetre box with one decimal, from 0 up to max.
QDoubleSpinBox *spin(QWidget *parent, const char *name, double max)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const Page &page, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new QFormLayout(this);
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper &p : papers)
        cbPaper->addItem(QString::fromUtf8(p.name), p.size);
    form->addRow(QStringLiteral("纸张"), cbPaper);
    edWidth = spin(this, "edWidth", 2000);
    edHeight = spin(this, "edHeight", 2000);
    form->addRow(QStringLiteral("宽度"), edWidth);
    form->addRow(QStringLiteral("高度"), edHeight);
    auto *orient = new QHBoxLayout;
    rbPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("横向"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    orient->addWidget(rbPortrait);
    orient->addWidget(rbLandscape);
    form->addRow(QStringLiteral("方向"), orient);
    edLeft = spin(this, "edLeft", 500);
    edRight = spin(this, "edRight", 500);
    edTop = spin(this, "edTop", 500);
    edBottom = spin(this, "edBottom", 500);
    form->addRow(QStringLiteral("左边距"), edLeft);
    form->addRow(QStringLiteral("右边距"), edRight);
    form->addRow(QStringLiteral("上边距"), edTop);
    form->addRow(QStringLiteral("下边距"), edBottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    int i = cbPaper->findData(page.paperSize);
    cbPaper->setCurrentIndex(i >= 0 ? i : cbPaper->count() - 1);
    edWidth->setValue(page.paperWidth);
    edHeight->setValue(page.paperHeight);
    (page.landscape ? rbLandscape : rbPortrait)->setChecked(true);
    edLeft->setValue(page.leftMargin);
    edRight->setValue(page.rightMargin);
    edTop->setValue(page.topMargin);
    edBottom->setValue(page.bottomMargin);
    // activated fires only on a user choice, not on the setCurrentIndex above, so loading never
    // overwrites the page's stored size with the table's.
    connect(cbPaper, qOverload<int>(&QComboBox::activated), this, &PageSetupDialog::paperChanged);
    // toggled fires on rbLandscape being checked or unchecked, so each change of orientation swaps
    // exactly once: 210 × 297 becomes 297 × 210.
    connect(rbLandscape, &QRadioButton::toggled, this, [this] {
        double w = edWidth->value();
        edWidth->setValue(edHeight->value());
        edHeight->setValue(w);
    });
}

void PageSetupDialog::paperChanged()
{
    const Paper &p = papers[cbPaper->currentIndex()];
    // The custom entry has zero width and leaves the typed size as it is.
    if (!p.width)
        return;
    bool land = rbLandscape->isChecked();
    edWidth->setValue(land ? p.height : p.width);
    edHeight->setValue(land ? p.width : p.height);
}

void PageSetupDialog::applyTo(Page &page) const
{
    // A custom choice stores its own code together with whatever width and height were typed.
    page.paperSize = cbPaper->currentData().toInt();
    page.landscape = rbLandscape->isChecked();
    page.paperWidth = edWidth->value();
    page.paperHeight = edHeight->value();
    page.leftMargin = edLeft->value();
    page.rightMargin = edRight->value();
    page.topMargin = edTop->value();
    page.bottomMargin = edBottom->value();
    // Bands span the printable width, which follows from the new paper size and margins.
    for (auto &b : page.bands)
        b.width = page.contentWidthPx();
}

}  // namespace report

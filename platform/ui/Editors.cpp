/*
 * Two line edits with a small tool button at the right: ButtonEdit lays the button over the text
 * area and re-emits its click, and CalcEdit uses it to open a calculator pad and evaluates
 * arithmetic typed into the text. Evaluation is a recursive-descent parse over the text, with *
 * and / binding tighter than + and -, unary signs and parentheses. A failure anywhere clears a
 * shared ok flag instead of throwing, and evaluate accepts the result only if the whole text was
 * read.
 */
#include "Editors.h"

#include "Texts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace ui {

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent), m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("…"));
    m_button->setCursor(Qt::ArrowCursor);
    // NoFocus keeps the focus in the text when the button is clicked.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setObjectName(QStringLiteral("ellipsis"));
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    // The right margin keeps text from running under the button; resizeEvent sets its real width.
    setTextMargins(0, 0, 20, 0);
}

void ButtonEdit::setButtonText(const QString &t) { m_button->setText(t); }

void ButtonEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    // A square button 4 pixels shorter than the edit, inset by 2: a 24-high edit gets a 20x20
    // button at x = width - 22 and a 22-pixel right margin.
    const int h = height() - 4;
    m_button->setGeometry(width() - h - 2, 2, h, h);
    setTextMargins(0, 0, h + 2, 0);
}

void ButtonEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

// ---- calculator

namespace {

// s is a reference, so the parsed text must outlive the parser; i is the read position.
struct Parser {
    const QString &s;
    int i = 0;
    bool ok = true;
    void skip()
    {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    }
    double primary()
    {
        skip();
        // Unary signs nest by recursion, so "--3" is 3 and "-(2+1)" is -3.
        if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
            const bool neg = s.at(i++) == QLatin1Char('-');
            const double v = primary();
            return neg ? -v : v;
        }
        if (i < s.size() && s.at(i) == QLatin1Char('(')) {
            ++i;
            const double v = sum();
            skip();
            // A missing closing parenthesis fails the parse.
            if (i < s.size() && s.at(i) == QLatin1Char(')'))
                ++i;
            else
                ok = false;
            return v;
        }
        const int start = i;
        while (i < s.size() && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
            ++i;
        bool good = false;
        const double v = s.mid(start, i - start).toDouble(&good);
        if (!good)
            ok = false;
        return v;
    }
    double product()
    {
        double v = primary();
        // Both loops stop once ok is false. For "2+3*4", sum takes 2, then product takes 3*4 = 12,
        // giving 14.
        for (skip(); ok && i < s.size() && (s.at(i) == QLatin1Char('*') || s.at(i) == QLatin1Char('/')); skip()) {
            const bool mul = s.at(i++) == QLatin1Char('*');
            const double r = primary();
            // Division by zero fails the parse; the 0 result only keeps v finite.
            if (!mul && r == 0)
                ok = false;
            v = mul ? v * r : (r == 0 ? 0 : v / r);
        }
        return v;
    }
    double sum()
    {
        double v = product();
        for (skip(); ok && i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')); skip()) {
            const bool add = s.at(i++) == QLatin1Char('+');
            const double r = product();
            v = add ? v + r : v - r;
        }
        return v;
    }
};

}  // namespace

bool CalcEdit::evaluate(const QString &text, double *result)
{
    Parser p{text};
    const double v = p.sum();
    p.skip();
    // Characters the grammar does not take leave i short of the end: "3)" stops at the parenthesis
    // and fails; infinite or NaN results fail too.
    if (!p.ok || p.i != text.size() || !std::isfinite(v))
        return false;
    *result = v;
    return true;
}

CalcEdit::CalcEdit(QWidget *parent) : ButtonEdit(parent)
{
    setButtonText(QStringLiteral("▾"));
    setAlignment(Qt::AlignRight);
    connect(this, &ButtonEdit::buttonClicked, this, &CalcEdit::showCalculator);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        // On leaving, valid arithmetic is replaced by its result, so "1+2" becomes "3"; text that
        // does not evaluate stays as typed.
        if (!isEmptyValue() && evaluate(text(), &v))
            setValue(v);
    });
}

double CalcEdit::value(bool *ok) const
{
    double v = 0;
    // When isEmptyValue holds, the value is 0 and ok is true; text that does not evaluate also
    // gives 0, but with ok false.
    const bool good = isEmptyValue() || evaluate(text(), &v);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

// 15 significant digits in 'g' form: 0.1+0.2 shows as 0.3, and very large or small values switch
// to exponent form.
void CalcEdit::setValue(double v) { setText(QString::number(v, 'g', 15)); }

void CalcEdit::showCalculator()
{
    // A popup child of the edit, deleted when it closes.
    auto *pad = new QWidget(this, Qt::Popup);
    pad->setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout(pad);
    grid->setSpacing(2);
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("/"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("*"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-"),
                              QStringLiteral("0"), QStringLiteral("."), QStringLiteral("="), QStringLiteral("+"),
                              QStringLiteral("C"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("←")};
    for (int k = 0; k < keys.size(); ++k) {
        auto *b = new QPushButton(keys[k], pad);
        b->setFixedSize(32, 26);
        const QString key = keys[k];
        // Keys act on the edit's text at the cursor: C clears, ← deletes backwards, = evaluates
        // and leaves invalid text alone, and every other key inserts its character.
        connect(b, &QPushButton::clicked, this, [this, key] {
            if (key == QLatin1String("C"))
                clear();
            else if (key == QLatin1String("←"))
                backspace();
            else if (key == QLatin1String("=")) {
                double v = 0;
                if (evaluate(text(), &v))
                    setValue(v);
            } else
                insert(key);
        });
        // Twenty keys in rows of four give a grid of five rows.
        grid->addWidget(b, k / 4, k % 4);
    }
    // Placed just below the edit's bottom-left corner.
    pad->move(mapToGlobal(QPoint(0, height())));
    pad->show();
}

}  // namespace ui

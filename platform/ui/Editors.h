#pragma once
// Editor widgets shared by grid cells and data-aware editors: a line edit with an ellipsis button
// and a calculator edit.

#include <QLineEdit>

class QToolButton;

namespace ui {

class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }
    void setButtonText(const QString &t);

signals:
    void buttonClicked();
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QToolButton *m_button;
};

// Takes a number or a sum such as "12*3.5+1"; the button shows a small calculator.
class CalcEdit : public ButtonEdit {
    Q_OBJECT
public:
    explicit CalcEdit(QWidget *parent = nullptr);
    // The value of the text; ok false when it is neither empty nor a valid sum.
    double value(bool *ok = nullptr) const;
    bool isEmptyValue() const { return text().trimmed().isEmpty(); }
    void setValue(double v);
    // Evaluates + - * / and parentheses.
    static bool evaluate(const QString &text, double *result);

private:
    void showCalculator();
};

}  // namespace ui

#pragma once
// Shared routines without state: program folder, the client's message boxes, pinyin initials,
// identifier text and decimal rounding.

#include <QByteArray>
#include <QString>

class QWidget;

// Folder of the running program, ending with a separator.
QString getAppPath();

void showWarning(QWidget *owner, const QString &title, const QString &message);
void showInfo(QWidget *owner, const QString &title, const QString &message);
// True only when the user answers Yes.
bool askYesNo(QWidget *owner, const QString &title, const QString &question);

// Pinyin initials of a text (trimmed, taken in code page 936).
QString getPym(const QString &text);

// A new identifier: 32 upper-case hexadecimal digits.
QString newGuid();

// v rounded to n decimals (whole number when n <= 0), halves away from zero, on the value's
// 15-significant-digit decimal form rather than on the double.
double roundDecimals(int n, double v);

// Text without leading and trailing blanks and control characters.
QString trimBlanks(const QString &text);

// Text to code page 936 and back; a character the code page cannot hold becomes "?".
QByteArray toCp936(const QString &text);
QString fromCp936(const QByteArray &bytes);

#pragma once
// The find panel's search text in its extended syntax:
//   words separated by blanks: a row matches when it holds any of them;
//   +word: the row must hold it; -word: the row must not hold it;
//   "two words": a phrase; caption:word: only in the column with that caption.
// Matching ignores case.

#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

namespace ui {

struct FindTerm {
    enum Kind { Any, Required, Excluded };
    QString text;
    Kind kind = Any;
    int column = -1;  // -1: any column
};

class FindQuery {
public:
    // captions: the column captions, by column number, for caption:word
    static FindQuery parse(const QString &text, const QStringList &captions);

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QVector<FindTerm> &terms() const { return m_terms; }

    // textOf(column) gives the cell text of one row; columns lists the searched columns.
    template <typename TextOf>
    bool matchesRow(const QVector<int> &columns, TextOf textOf) const
    {
        bool anyTerm = false, anyHit = false;
        for (const FindTerm &t : m_terms) {
            bool hit = false;
            for (int c : columns) {
                if (t.column >= 0 && t.column != c)
                    continue;
                if (textOf(c).contains(t.text, Qt::CaseInsensitive)) {
                    hit = true;
                    break;
                }
            }
            switch (t.kind) {
            case FindTerm::Required:
                if (!hit)
                    return false;
                break;
            case FindTerm::Excluded:
                if (hit)
                    return false;
                break;
            case FindTerm::Any:
                anyTerm = true;
                anyHit = anyHit || hit;
                break;
            }
        }
        return !anyTerm || anyHit;
    }

    // Ranges (start, length) of the cell text to draw as found.
    QVector<std::pair<int, int>> highlights(const QString &cellText, int column) const;

private:
    QVector<FindTerm> m_terms;
};

}  // namespace ui

/*
 * Splits the find panel's text into terms and works out which parts of a cell's text those terms
 * hit, for drawing. parse reads the text once, term by term. Each term is an optional + or - sign,
 * then characters up to a blank, with quoted runs taken whole, then an optional caption: prefix
 * matched against captions. highlights gathers every case-insensitive hit of each non-excluded
 * term that applies to the column. It then sorts and merges the hits so each character is covered
 * by at most one range.
 */
#include "FindQuery.h"

#include <algorithm>

namespace ui {

FindQuery FindQuery::parse(const QString &text, const QStringList &captions)
{
    FindQuery q;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        FindTerm t;
        if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) {
            t.kind = text.at(i) == QLatin1Char('+') ? FindTerm::Required : FindTerm::Excluded;
            ++i;
        }
        QString word;
        bool quoted = false;
        while (i < n && !text.at(i).isSpace()) {
            if (text.at(i) == QLatin1Char('"')) {
                // An unclosed quote takes the rest of the text as the phrase, so `"ab c` gives the
                // term "ab c".
                const int end = text.indexOf(QLatin1Char('"'), i + 1);
                word += text.mid(i + 1, (end < 0 ? n : end) - i - 1);
                i = end < 0 ? n : end + 1;
                quoted = true;
                continue;
            }
            word += text.at(i++);
        }
        // Any quote in the word turns off the caption check, so Name:"x" searches for the literal
        // text Name:x in every column.
        if (!quoted) {
            const int colon = word.indexOf(QLatin1Char(':'));
            // A leading colon (colon == 0) or an unknown caption leaves the whole word, colon
            // included, as the search text.
            if (colon > 0) {
                const int c = captions.indexOf(word.left(colon));
                if (c >= 0) {
                    t.column = c;
                    word = word.mid(colon + 1);
                }
            }
        }
        // A bare sign or a caption with nothing after it, such as "+" or "Name:", adds no term.
        if (word.isEmpty())
            continue;
        t.text = word;
        q.m_terms.append(t);
    }
    return q;
}

QVector<std::pair<int, int>> FindQuery::highlights(const QString &cellText, int column) const
{
    QVector<std::pair<int, int>> out;
    for (const FindTerm &t : m_terms) {
        if (t.kind == FindTerm::Excluded || (t.column >= 0 && t.column != column))
            continue;
        // Each search resumes after the previous hit, so hits of one term never overlap: "aa" in
        // "aaaa" gives (0,2) and (2,2).
        for (int at = cellText.indexOf(t.text, 0, Qt::CaseInsensitive); at >= 0;
             at = cellText.indexOf(t.text, at + t.text.size(), Qt::CaseInsensitive))
            out.append({at, int(t.text.size())});
    }
    std::sort(out.begin(), out.end());
    // merge overlapping ranges
    QVector<std::pair<int, int>> merged;
    for (const auto &r : out) {
        // Touching ranges merge too, because the test is <=: (0,2) and (2,2) become (0,4). The
        // sort by start guarantees one pass is enough.
        if (!merged.isEmpty() && r.first <= merged.last().first + merged.last().second)
            merged.last().second = std::max(merged.last().first + merged.last().second, r.first + r.second)
                                   - merged.last().first;
        else
            merged.append(r);
    }
    return merged;
}

}  // namespace ui

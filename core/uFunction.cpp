/*
 * Thin wrappers pass the program folder and message boxes on to the platform layer, and the rest
 * are helpers that keep no state. getPym trims a text, turns it into code page 936 bytes through
 * iconv by way of UTF-32LE, takes the initials from those bytes and turns them back. roundDecimals
 * works on the value's 15-significant-digit decimal text, not on the binary double.
 */
#include "uFunction.h"

#include "UnitConverionPy.h"
#include "platform/os/AppPath.h"
#include "platform/ui/Prompter.h"

#include <QUuid>
#include <QVector>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>

QString getAppPath() { return os::appPath(); }

void showWarning(QWidget *owner, const QString &title, const QString &message)
{
    ui::Prompter::instance().warning(owner, title, message);
}

void showInfo(QWidget *owner, const QString &title, const QString &message)
{
    ui::Prompter::instance().info(owner, title, message);
}

bool askYesNo(QWidget *owner, const QString &title, const QString &question)
{
    return ui::Prompter::instance().question(owner, title, question);
}

QString trimBlanks(const QString &text)
{
    int from = 0, to = int(text.size());
    // Every code unit at or below 0x20 (space and control characters) is dropped from both ends,
    // so an all-blank text gives an empty string.
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

namespace {

// Runs iconv over in; an input unit (skipUnit bytes) that cannot be converted gives replacement.
QByteArray convert(const char *to, const char *from, const QByteArray &in, size_t skipUnit,
                   const QByteArray &replacement)
{
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    // An encoding pair iconv does not know gives an empty result.
    if (cd == iconv_t(-1))
        return out;
    char *src = const_cast<char *>(in.constData());
    size_t left = size_t(in.size());
    // Four output bytes per input byte plus 16. On E2BIG the part already converted has been
    // appended, so the loop simply goes on with the buffer emptied.
    std::string buf(in.size() * 4 + 16, '\0');
    while (left > 0) {
        char *dst = buf.data();
        size_t room = buf.size();
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), int(buf.size() - room));
        if (rc == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            out.append(replacement);  // EILSEQ or an incomplete last sequence
            // One input unit is skipped: 4 bytes (one character) for UTF-32LE input, 1 byte for
            // CP936. The min keeps a truncated tail from running past the end.
            const size_t skip = std::min(skipUnit, left);
            src += skip;
            left -= skip;
            // Resets the conversion state after a skip, so nothing from the bad sequence carries
            // into the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toCp936(const QString &text)
{
    const QVector<uint> ucs = text.toUcs4();
    QByteArray wide;
    wide.reserve(ucs.size() * 4);
    for (uint c : ucs) {
        // Each code point is written as four little-endian bytes, the layout UTF-32LE expects.
        const char b[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff), char((c >> 24) & 0xff)};
        wide.append(b, 4);
    }
    return convert("CP936", "UTF-32LE", wide, 4, QByteArray("?"));
}

QString fromCp936(const QByteArray &bytes)
{
    // The replacement is "?" as one UTF-32LE unit, so each byte that cannot be converted becomes a
    // "?" character.
    const QByteArray wide = convert("UTF-32LE", "CP936", bytes, 1, QByteArray("?\0\0\0", 4));
    QString out;
    for (int i = 0; i + 3 < wide.size(); i += 4) {
        const char32_t c = char32_t(quint8(wide[i])) | char32_t(quint8(wide[i + 1])) << 8
                           | char32_t(quint8(wide[i + 2])) << 16 | char32_t(quint8(wide[i + 3])) << 24;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString getPym(const QString &text) { return fromCp936(getPinyinInitials(toCp936(trimBlanks(text)))); }

QString newGuid() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

double roundDecimals(int n, double v)
{
    // Zero, including negative zero, gives 0.0. NaN and infinities come back unchanged.
    if (v == 0 || !std::isfinite(v))
        return v == 0 ? 0.0 : v;
    // The value's decimal form at 15 significant digits: sign, digits d1..d15, exponent of d1.
    char text[40];
    // "%.14e" gives 15 significant digits. For 2.675 the digits are "267500000000000" with
    // exponent 0, and trailing zeros leave "2675".
    std::snprintf(text, sizeof text, "%.14e", v);
    const double at15 = std::strtod(text, nullptr);
    // Values of magnitude 1e18 or more come back at 15 digits without rounding.
    if (std::fabs(at15) >= 1e18)
        return at15;
    const bool negative = text[0] == '-';
    const char *p = text + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const int decimals = n > 0 ? n : 0;
    // For n=2 and v=2.675: keep=0+1+2=3, kept "267", decider '5', so the result is "268e-2" =
    // 2.68.
    const long keep = long(exponent) + 1 + decimals;  // digits kept from the first one
    if (keep >= long(digits.size()))
        return at15;
    std::string kept;
    if (keep >= 0)
        kept = digits.substr(0, size_t(keep));
    // A negative keep means the rounding place lies above the first digit, so the result is 0.
    // With keep 0 (n=0, v=0.6) the decider is '6' and kept becomes "1", which gives 1.
    const char decider = keep >= 0 ? digits[size_t(keep)] : '0';
    if (decider >= '5') {
        int i = int(kept.size()) - 1;
        // Carry through nines. For n=1 and v=9.96, kept "99" becomes "00" and then "100", so the
        // result is 100e-1 = 10.
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    // A result that rounds to zero gives plain 0.0 with no sign. For n=2 and v=-0.004, keep is 0
    // and the decider '4' leaves kept empty.
    if (kept.empty() || kept.find_first_not_of('0') == std::string::npos)
        return 0.0;
    // kept is the result times 10^decimals
    const std::string result = (negative ? "-" : "") + kept + "e-" + std::to_string(decimals);
    return std::strtod(result.c_str(), nullptr);
}

/*
 * Reads and writes the XML used for report templates. parseXml removes a UTF-8 byte order mark and
 * hands the bytes to a recursive-descent Parser that skips declarations, comments and other <!
 * markup, builds exactly one root element, and throws report::Error with the byte offset on
 * malformed input. Names and values are decoded as UTF-8, falling back to the encoding named in
 * the XML declaration or to code page 936. writeXml writes the tree back with two-space
 * indentation under a UTF-8 declaration, and XmlNode keeps attributes as an ordered list searched
 * linearly.
 */
#include "platform/report/Xml.h"

#include "platform/report/Error.h"

#include <QStringDecoder>

namespace report {

bool XmlNode::has(const QString &name) const
{
    for (const auto &a : attributes)
        if (a.first == name)
            return true;
    return false;
}

// Returns the first matching attribute; the fallback is used only when the name is absent, so a
// present but empty value stays empty.
QString XmlNode::attr(const QString &name, const QString &fallback) const
{
    for (const auto &a : attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

// An existing attribute is updated where it stands and a new one is appended, so the order in
// which attributes are written stays stable across edits.
void XmlNode::setAttr(const QString &name, const QString &value)
{
    for (auto &a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void XmlNode::removeAttr(const QString &name)
{
    // Walks backwards so that removeAt does not shift entries still to be checked, and removes
    // every attribute with the name, not just the first.
    for (int i = attributes.size() - 1; i >= 0; --i)
        if (attributes.at(i).first == name)
            attributes.removeAt(i);
}

namespace {

class Parser {
public:
    explicit Parser(const QByteArray &b) : s(b) {}

    XmlNode document()
    {
        XmlNode root;
        bool haveRoot = false;
        // Between top-level items only whitespace, declarations, comments, other <! markup and the
        // one root element are allowed; anything else throws.
        while (true) {
            skipSpace();
            if (p >= s.size())
                break;
            if (startsWith("<?")) {
                QByteArray decl = until("?>");
                // The byte after encoding= is taken as the quote and the value runs to its next
                // occurrence: for encoding="gbk" the value starts 10 bytes after the match. A
                // later declaration overwrites an earlier one.
                int at = decl.indexOf("encoding=");
                if (at >= 0 && at + 10 < decl.size()) {
                    char q = decl.at(at + 9);
                    int end = decl.indexOf(q, at + 10);
                    if (end > at)
                        declared = QString::fromLatin1(decl.mid(at + 10, end - at - 10));
                }
            } else if (startsWith("<!--")) {
                until("-->");
            } else if (startsWith("<!")) {
                until(">");
            } else if (s.at(p) == '<') {
                // A second top-level element is rejected rather than ignored.
                if (haveRoot)
                    fail(QStringLiteral("根元素之后还有内容"));
                root = element();
                haveRoot = true;
            } else {
                fail(QStringLiteral("元素之外有文字"));
            }
        }
        if (!haveRoot)
            fail(QStringLiteral("没有根元素"));
        return root;
    }

private:
    // Refers to the caller's buffer, so the Parser must not outlive the array it was built on.
    const QByteArray &s;
    // Current byte offset; fail reports it as the error position.
    int p = 0;
    int depth = 0;
    // Encoding name from the XML declaration, consulted only when bytes are not valid UTF-8.
    QString declared;
    static constexpr int MaxDepth = 256;  // deeper nesting would exhaust the stack of this reader

    [[noreturn]] void fail(const QString &why) const
    {
        throw Error(QStringLiteral("模板文件格式错误（位置 %1）：%2").arg(p).arg(why));
    }
    // Near the end mid returns fewer bytes, so the comparison simply fails instead of reading past
    // the buffer.
    bool startsWith(const char *t) const { return s.mid(p, int(qstrlen(t))) == t; }
    void skipSpace()
    {
        while (p < s.size() && (s.at(p) == ' ' || s.at(p) == '\t' || s.at(p) == '\r' || s.at(p) == '\n'))
            ++p;
    }
    QByteArray until(const char *end)
    {
        // Returns the bytes before the terminator and moves past it; a missing terminator throws,
        // so an unclosed comment or CDATA section cannot swallow the rest of the file.
        int at = s.indexOf(end, p);
        if (at < 0)
            fail(QStringLiteral("缺少 %1").arg(QString::fromLatin1(end)));
        QByteArray part = s.mid(p, at - p);
        p = at + int(qstrlen(end));
        return part;
    }
    static bool nameChar(char c)
    {
        // Every byte except whitespace, quotes and the markup characters counts, so names
        // containing non-ASCII UTF-8 bytes are accepted.
        return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=' && c != '>' && c != '/' && c != '<'
               && c != '"' && c != '\'';
    }
    QByteArray name()
    {
        int start = p;
        while (p < s.size() && nameChar(s.at(p)))
            ++p;
        if (p == start)
            fail(QStringLiteral("缺少名称"));
        return s.mid(start, p - start);
    }

    QString decode(const QByteArray &raw) const
    {
        // Stateless decoding lets hasError judge this chunk alone. On invalid UTF-8, a missing or
        // UTF-8 declaration falls back to CP936, an unknown codec name falls back to CP936 too,
        // and when no such decoder exists the bytes are read as Latin-1.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(raw);
        if (!utf8.hasError())
            return text;
        QByteArray codec = declared.toLatin1().toLower();
        if (codec.isEmpty() || codec == "utf-8" || codec == "utf8")
            codec = "CP936";
        QStringDecoder other(codec.constData());
        if (!other.isValid())
            other = QStringDecoder("CP936");
        return other.isValid() ? other(raw) : QString::fromLatin1(raw);
    }

    // Replaces character and entity references after decoding.
    QString unescape(const QByteArray &raw) const
    {
        // Decoding comes first so references are resolved on characters; text without & is
        // returned as decoded.
        QString in = decode(raw);
        if (!in.contains(QLatin1Char('&')))
            return in;
        QString out;
        out.reserve(in.size());
        for (int i = 0; i < in.size(); ++i) {
            QChar c = in.at(i);
            int semi = c == QLatin1Char('&') ? in.indexOf(QLatin1Char(';'), i) : -1;
            // An & with no following semicolon, or one more than 12 characters away, is copied
            // literally, so text such as A & B survives.
            if (semi < 0 || semi - i > 12) {
                out += c;
                continue;
            }
            QString ent = in.mid(i + 1, semi - i - 1);
            if (ent == QLatin1String("amp"))
                out += QLatin1Char('&');
            else if (ent == QLatin1String("lt"))
                out += QLatin1Char('<');
            else if (ent == QLatin1String("gt"))
                out += QLatin1Char('>');
            else if (ent == QLatin1String("quot"))
                out += QLatin1Char('"');
            else if (ent == QLatin1String("apos"))
                out += QLatin1Char('\'');
            else if (ent.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                // &#x41; and &#65; both give A; a number that does not parse leaves the & as
                // literal text and the scan carries on with the next character.
                uint code = ent.startsWith(QLatin1String("#x")) ? ent.mid(2).toUInt(&ok, 16) : ent.mid(1).toUInt(&ok);
                if (!ok) {
                    out += c;
                    continue;
                }
                char32_t u = code;
                out += QString::fromUcs4(&u, 1);
            } else {
                out += c;
                continue;
            }
            // Jumps to the semicolon; the loop increment then moves past it.
            i = semi;
        }
        return out;
    }

    XmlNode element()
    {
        // depth counts elements open on the recursion path; it is lowered again on both return
        // paths, after /> and after the closing tag.
        if (++depth > MaxDepth)
            fail(QStringLiteral("元素嵌套超过 %1 层").arg(MaxDepth));
        ++p;  // '<'
        XmlNode n;
        n.tag = decode(name());
        while (true) {
            skipSpace();
            if (p >= s.size())
                fail(QStringLiteral("元素 %1 未结束").arg(n.tag));
            // /> ends an element that has no content, so no closing tag is looked for.
            if (startsWith("/>")) {
                p += 2;
                --depth;
                return n;
            }
            if (s.at(p) == '>') {
                ++p;
                break;
            }
            QString an = decode(name());
            skipSpace();
            if (p >= s.size() || s.at(p) != '=')
                fail(QStringLiteral("属性 %1 缺少值").arg(an));
            ++p;
            skipSpace();
            if (p >= s.size() || (s.at(p) != '"' && s.at(p) != '\''))
                fail(QStringLiteral("属性 %1 缺少引号").arg(an));
            // The value runs to the next matching quote, so the other quote character may appear
            // inside it; the raw bytes are then decoded and unescaped.
            char q = s.at(p++);
            int end = s.indexOf(q, p);
            if (end < 0)
                fail(QStringLiteral("属性 %1 未结束").arg(an));
            n.attributes.append({an, unescape(s.mid(p, end - p))});
            p = end + 1;
        }
        // content
        QByteArray text;
        // Character data from text runs and CDATA sections is gathered into one buffer in document
        // order, child elements are parsed recursively, and comments are dropped.
        while (true) {
            if (p >= s.size())
                fail(QStringLiteral("元素 %1 未结束").arg(n.tag));
            if (startsWith("</")) {
                p += 2;
                QString closing = decode(name());
                // The closing tag must equal the opening tag after decoding, or parsing stops.
                if (closing != n.tag)
                    fail(QStringLiteral("结束标记 %1 与 %2 不符").arg(closing, n.tag));
                skipSpace();
                if (p >= s.size() || s.at(p) != '>')
                    fail(QStringLiteral("结束标记未结束"));
                ++p;
                break;
            }
            if (startsWith("<!--")) {
                until("-->");
            } else if (startsWith("<![CDATA[")) {
                // Skips the nine bytes of the CDATA opener.
                p += 9;
                text += until("]]>");
            } else if (s.at(p) == '<') {
                n.children.append(element());
            } else {
                // A text run ends at the next < or at the end of input, which the loop then
                // reports as an unfinished element.
                int next = s.indexOf('<', p);
                if (next < 0)
                    next = s.size();
                text += s.mid(p, next - p);
                p = next;
            }
        }
        QString t = unescape(text);
        // Whitespace-only content, such as indentation between child elements, is dropped so text
        // stays empty and write can use the self-closing form again.
        if (!t.trimmed().isEmpty())
            n.text = t;
        --depth;
        return n;
    }
};

QString escape(const QString &v, bool attribute)
{
    QString out;
    out.reserve(v.size() + 8);
    for (QChar c : v) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // In attribute values quotes, CR, LF and tab become character references, keeping a
        // multi-line value on one line of the file; in element text they stay literal.
        case '"': out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\r': out += attribute ? QLatin1String("&#13;") : QLatin1String("\r"); break;
        case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        default: out += c;
        }
    }
    return out;
}

void write(QString &out, const XmlNode &n, int depth)
{
    // Indents two spaces per level; an element with neither text nor children is written
    // self-closing.
    out += QString(depth * 2, QLatin1Char(' '));
    out += QLatin1Char('<') + n.tag;
    for (const auto &a : n.attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escape(a.second, true) + QLatin1Char('"');
    if (n.children.isEmpty() && n.text.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1Char('>');
    // Text follows the opening tag directly; when children follow, they start on new lines and the
    // closing tag is indented to match the opening one.
    if (!n.text.isEmpty())
        out += escape(n.text, false);
    if (!n.children.isEmpty()) {
        out += QLatin1Char('\n');
        for (const auto &c : n.children)
            write(out, c, depth + 1);
        out += QString(depth * 2, QLatin1Char(' '));
    }
    out += QLatin1String("</") + n.tag + QLatin1String(">\n");
}

}  // namespace

XmlNode parseXml(const QByteArray &bytes)
{
    // A leading UTF-8 byte order mark is stripped from a local copy, which the Parser refers to
    // only for the duration of this call.
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return Parser(b).document();
}

QByteArray writeXml(const XmlNode &root)
{
    // Declares utf-8 because the whole string is encoded with toUtf8, so reading the file back
    // takes the UTF-8 path in decode.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    write(out, root, 0);
    return out.toUtf8();
}

}  // namespace report

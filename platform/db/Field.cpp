/*
 * Converts values to a field's type and implements reading and writing of a Field through its
 * Dataset. convertValue is the common way in for values: setValue passes every assigned value
 * through it, then normalizes, stores, validates and notifies in that order, and the update code
 * uses it on keys the server returns. The as* readers coerce whatever the row holds and turn NULL
 * into 0, false or empty. textOf gives one fixed text form for dates, times and floating values,
 * which asString, displayText and conversion to text all share.
 */
#include "DatasetImpl.h"

#include <cmath>

namespace db {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

[[noreturn]] void badValue(const QVariant &v, const QString &fieldName)
{
    throw Error(QStringLiteral("“%1”不是字段 %2 的有效值").arg(v.toString(), fieldName));
}

QDateTime dateTimeFromText(const QString &s)
{
    // Tries the date-time format, then ISO, then a date alone at midnight; if none of them parses,
    // the result is an invalid QDateTime.
    QDateTime t = QDateTime::fromString(s, kDateTimeFormat);
    if (!t.isValid())
        t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(s, kDateFormat);
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    return t;
}

QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(kDateFormat);
    case QMetaType::QDateTime: return v.toDateTime().toString(kDateTimeFormat);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    // 15 significant digits hide binary noise: 0.1+0.2 prints as 0.3 instead of
    // 0.30000000000000004.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

}  // namespace

QVariant convertValue(const QVariant &v, QMetaType::Type type, const QString &fieldName)
{
    if (!v.isValid() || v.isNull())
        return nullOf(type);
    const bool text = v.typeId() == QMetaType::QString;
    // Blank text means NULL for every type except text and bytes; a value already of the target
    // type is returned unchanged.
    if (text && type != QMetaType::QString && type != QMetaType::QByteArray && v.toString().trimmed().isEmpty())
        return nullOf(type);
    if (v.typeId() == int(type))
        return v;
    bool ok = true;
    switch (type) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        qlonglong n = 0;
        if (text) {
            const QString s = v.toString().trimmed();
            // "12" parses directly and "12.0" or "1e3" parse through double as whole numbers, but
            // "12.5" fails and throws.
            n = s.toLongLong(&ok);
            if (!ok) {
                const double dv = s.toDouble(&ok);
                if (ok && std::floor(dv) == dv)
                    n = qlonglong(dv);
                else
                    ok = false;
            }
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            // Floating values are rounded, not truncated: 2.5 becomes 3.
            n = qRound64(v.toDouble());
        } else {
            n = v.toLongLong(&ok);
        }
        if (!ok)
            badValue(v, fieldName);
        return type == QMetaType::LongLong ? QVariant(n) : QVariant(qulonglong(n));
    }
    case QMetaType::Double: {
        const double dv = text ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            badValue(v, fieldName);
        return dv;
    }
    case QMetaType::QDate: {
        QDate dt;
        // A date-time keeps only its date; types other than text or date-time leave dt invalid and
        // throw.
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime().date();
        else if (text)
            dt = dateTimeFromText(v.toString().trimmed()).date();
        if (!dt.isValid())
            badValue(v, fieldName);
        return dt;
    }
    case QMetaType::QDateTime: {
        QDateTime t;
        if (v.typeId() == QMetaType::QDate)
            t = QDateTime(v.toDate(), QTime(0, 0));
        else if (text)
            t = dateTimeFromText(v.toString().trimmed());
        if (!t.isValid())
            badValue(v, fieldName);
        return t;
    }
    case QMetaType::QTime: {
        const QTime t = v.typeId() == QMetaType::QDateTime
                            ? v.toDateTime().time()
                            : QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            badValue(v, fieldName);
        return t;
    }
    case QMetaType::QString: return textOf(v);
    case QMetaType::QByteArray: return text ? v.toString().toUtf8() : v.toByteArray();
    case QMetaType::Bool:
        if (text) {
            const QString s = v.toString().trimmed().toLower();
            // Any text other than "0" or "false" is true, so "no" gives true; blank text was
            // already turned into NULL above.
            return !(s == QLatin1String("0") || s == QLatin1String("false"));
        }
        return v.toBool();
    default: {
        QVariant c = v;
        if (!c.convert(QMetaType(type)))
            badValue(v, fieldName);
        return c;
    }
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // NULL and invalid count as equal to each other and never equal to a value.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}

QVariant Field::value() const
{
    const int r = m_ds->rowForRead();
    if (r < 0)
        return nullOf(m_type);
    return m_ds->valueAt(r, m_index);
}

bool Field::writable() const { return m_kind == Data && !originName.isEmpty(); }

void Field::setValue(const QVariant &v)
{
    Dataset &ds = *m_ds;
    int r = ds.rowForRead();
    // A Data field needs edit state and always writes the current row, while other kinds write
    // whichever row rowForRead gives.
    if (m_kind == Data) {
        if (!ds.editing())
            throw Error(QStringLiteral("数据集不在编辑状态，不能修改字段 %1").arg(m_name));
        r = ds.m_row;
    }
    if (r < 0 || r >= ds.loadedCount())
        throw Error(QStringLiteral("没有当前记录，不能修改字段 %1").arg(m_name));
    QVariant nv = convertValue(v, m_type, m_name);
    if (OnNormalize && nv.isValid() && !nv.isNull())
        nv = OnNormalize(nv);
    const bool calculating = ds.d->calcRow >= 0;
    // The old value is kept so that a throw from OnValidate restores it and refreshes the row
    // before the exception passes on.
    QVariant old = ds.valueAt(r, m_index);
    ds.storeAt(r, m_index, nv);
    // Validation and OnChange are skipped while calculated fields are being set, that is while
    // calcRow is 0 or more.
    if (OnValidate && !calculating) {
        try {
            OnValidate(*this, nv);
        } catch (...) {
            ds.storeAt(r, m_index, old);
            ds.rowTouched(r);
            throw;
        }
    }
    if (m_kind == Data)
        ds.m_modified = true;
    if (OnChange && !calculating)
        OnChange(*this);
    ds.fieldStored(*this, r);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return QString();
    return textOf(v);
}

int Field::asInteger() const { return int(asLargeInt()); }

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    // Text is parsed as a double and rounded, so "7.6" gives 8 and text that does not parse gives
    // 0.
    if (v.typeId() == QMetaType::QString)
        return qRound64(v.toString().trimmed().toDouble());
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Unlike convertValue, this treats blank text as false.
        return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false"));
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return dateTimeFromText(v.toString().trimmed()).date();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.isNull() ? QDateTime() : QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return dateTimeFromText(v.toString().trimmed());
    return v.toDateTime();
}

QString Field::displayText() const { return displayText(value()); }

QString Field::displayText(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
        // With decimals set, numbers get exactly that many places, so decimals 2 shows 3 as
        // "3.00"; a negative value falls back to textOf.
        if (decimals >= 0)
            return QString::number(v.toDouble(), 'f', decimals);
        return textOf(v);
    default: return textOf(v);
    }
}

}  // namespace db

/*
 * Converts dates between QDate or QDateTime and text: the shown dd-MM-yyyy, stored ISO text, UTC
 * moments ending in Z, and the form lists each kind of typed entry tries in order. Showing a date
 * and reading a stored one are done by hand, falling back to Qt's parsers for unusual text.
 */
#include "base/valuecodec.h"

#include <QStringList>

namespace codec {

namespace {

// Each list is built once; ReadTypedDate stops at the first form that reads, so the order inside a
// list decides which form wins.
const QStringList &formsOf(DateAccept accept)
{
    static const QStringList shown{ShownDateFormat};
    static const QStringList shownOrStored{ShownDateFormat, QStringLiteral("yyyy-MM-dd")};
    static const QStringList listSort{ShownDateFormat, QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyyMMdd")};
    static const QStringList billCell{QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-M-yyyy"),
                                      QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"),   QStringLiteral("dd.MM.yyyy"),
                                      QStringLiteral("d.M.yyyy"),   QStringLiteral("yyyy/MM/dd"), QStringLiteral("dd-MMM-yyyy"),
                                      QStringLiteral("d-MMM-yyyy"), QStringLiteral("dd MMM yyyy"), QStringLiteral("d MMM yyyy")};
    static const QStringList worksheet{QStringLiteral("d-M-yyyy"),   QStringLiteral("d/M/yyyy"),    QStringLiteral("d.M.yyyy"),
                                       QStringLiteral("yyyy-M-d"),   QStringLiteral("yyyy/M/d"),    QStringLiteral("d-MMM-yyyy"),
                                       QStringLiteral("d MMM yyyy"), QStringLiteral("d-MMMM-yyyy"), QStringLiteral("d MMMM yyyy")};
    static const QStringList parameter{QStringLiteral("yyyy-MM-dd"), ShownDateFormat};
    switch (accept) {
    case DateAccept::Shown:
        return shown;
    case DateAccept::ShownOrStored:
        return shownOrStored;
    case DateAccept::ListSort:
        return listSort;
    case DateAccept::BillCell:
        return billCell;
    case DateAccept::Worksheet:
        return worksheet;
    case DateAccept::Parameter:
        return parameter;
    }
    return shown;
}

// The numeric worksheet forms (d-M-yyyy, d/M/yyyy, d.M.yyyy, yyyy-M-d,
// yyyy/M/d) read by hand, as the formats would read them; invalid for any
// other text, which the formats then try.
QDate numericWorksheetDate(const QString &t)
{
    // Up to three digit groups; g counts separators seen, and separator keeps the first so the
    // second must match it.
    int groups[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    QChar separator;
    int g = 0;
    for (const QChar c : t) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            if (++digits[g] > 4)
                return {};
            groups[g] = groups[g] * 10 + (c.unicode() - u'0');
        } else if (c == u'-' || c == u'/' || c == u'.') {
            // Rejected: a third separator, a separator with no digits before it, or a second one
            // unlike the first, e.g. '5-3/2024'.
            if (g == 2 || digits[g] == 0 || (g == 1 && c != separator))
                return {};
            separator = c;
            ++g;
        } else {
            return {};
        }
    }
    if (g != 2 || digits[2] == 0)
        return {};
    // Day first needs a four-digit year from 1000 last: '5-3-2024' is 5 March 2024, while
    // '05-03-24' matches neither order.
    const bool dayFirst = digits[0] <= 2 && digits[1] <= 2 && digits[2] == 4 && groups[2] >= 1000;
    // Year first takes '-' or '/' only, as the worksheet formats have no yyyy.M.d; '2024/3/5' is 5
    // March 2024.
    const bool yearFirst = digits[0] == 4 && groups[0] >= 1000 && digits[1] <= 2 && digits[2] <= 2 && separator != u'.';
    // An impossible day such as '31-2-2024' makes an invalid QDate, and the caller then tries the
    // formats.
    if (dayFirst)
        return QDate(groups[2], groups[1], groups[0]);
    if (yearFirst)
        return QDate(groups[0], groups[1], groups[2]);
    return {};
}

} // namespace

QString ShownDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Years outside 1000 to 9999 do not fill exactly four digits, so Qt's formatter writes them.
    if (year < 1000 || year > 9999)
        return date.toString(ShownDateFormat);
    // By hand: long lists and imports show dates by the thousand, and the
    // locale's formatter is slow.
    const char16_t text[] = {char16_t(u'0' + day / 10),       char16_t(u'0' + day % 10),         u'-',
                             char16_t(u'0' + month / 10),     char16_t(u'0' + month % 10),       u'-',
                             char16_t(u'0' + year / 1000),    char16_t(u'0' + year / 100 % 10),
                             char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    // Ten UTF-16 units, no terminator: 5 March 2024 gives '05-03-2024'.
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString StoredDate(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString StoredDayEnd(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The next day's text sorts after every time on this day: '2024-03-06' is past '2024-03-05
    // 23:59:59'.
    const QDate next = date.addDays(1);
    // From 9999-12-31 the next day falls in year 10000, which has no four-digit ISO text.
    if (next.year() <= 9999)
        return StoredDate(next);
    // No stored date or time text holds this character: it sorts after them all.
    return StoredDate(date) + QChar(0xFFFF);
}

QDate FromStoredDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // A time of day may follow the day, after a 'T' or a blank; nothing else may.
    if (text.size() > 10) {
        // Character ten must be 'T' or a blank, so '2024-03-05x' is invalid rather than read as
        // its first ten.
        if (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' '))
            return {};
        const QString time = text.mid(11);
        if (!QTime::fromString(time, Qt::ISODateWithMs).isValid())
            return {};
    }
    // The stored form read by hand: long lists read two dates a row.
    if (text.size() >= 10) {
        const auto digit = [&text](qsizetype i) { return text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; };
        const auto number = [&text](qsizetype from, qsizetype count) {
            int n = 0;
            for (qsizetype i = from; i < from + count; ++i)
                n = n * 10 + (text.at(i).unicode() - u'0');
            return n;
        };
        // A year starting with 0, or a wrong character, goes to Qt's parser; an out-of-range month
        // like 2024-13-01 gives an invalid QDate.
        if (digit(0) && digit(1) && digit(2) && digit(3) && text.at(4) == QLatin1Char('-') && digit(5) && digit(6)
            && text.at(7) == QLatin1Char('-') && digit(8) && digit(9) && text.at(0) != QLatin1Char('0'))
            return QDate(number(0, 4), number(5, 2), number(8, 2));
    }
    // Only the first ten characters: any time after them was checked above.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// Converted to UTC first: 10:15 at UTC+2 is stored as '08:15:00Z' on that day.
QString StoredDateTime(const QDateTime &moment)
{
    // The zone is written out: a time stored without one was written by an
    // older program in its computer's local time, and is read so.
    return moment.isValid() ? moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('Z')
                            : QString();
}

QDateTime ReadStoredDateTime(const QString &text)
{
    QString t = text.trimmed();
    const bool utc = t.endsWith(QLatin1Char('Z'));
    if (utc)
        t.chop(1);
    const Qt::TimeSpec spec = utc ? Qt::UTC : Qt::LocalTime;
    // A bare date is midnight in the chosen zone.
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0), spec) : QDateTime();
    }
    // Seconds after a blank or a 'T', then minutes only; the first that reads wins.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid()) {
            // fromString gives a local time; setTimeSpec keeps its clock reading and only sets the
            // zone.
            dt.setTimeSpec(spec);
            return dt;
        }
    }
    return {};
}

std::optional<QDate> ReadTypedDate(const QString &text, DateAccept accept)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Worksheet text goes to the hand reader first; text it rejects, such as one with a month
    // name, goes on to the formats.
    if (accept == DateAccept::Worksheet)
        if (const QDate d = numericWorksheetDate(t); d.isValid())
            return d;
    // '05-03-2024' as Parameter fails yyyy-MM-dd, then reads dd-MM-yyyy as 5 March 2024.
    for (const QString &form : formsOf(accept)) {
        const QDate d = QDate::fromString(t, form);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QDate ReadDateInForm(const QString &text, const QString &form)
{
    return QDate::fromString(text, form);
}

int FractionPlaces(const QString &fraction)
{
    // Compared after trimming: ' 1000 ' gives 3; '100' or empty text gives 2.
    return fraction.trimmed() == QLatin1String("1000") ? 3 : 2;
}

} // namespace codec

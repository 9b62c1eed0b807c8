#pragma once
// Values at the edges of the program, read and written in one place: the
// stored date (ISO text), the shown date (dd-MM-yyyy), the forms a typed or
// imported date is recognised in (a named list per kind of entry), and the
// decimal places an account's fraction gives. Never the locale's forms.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace codec {

// The one form every list, box and report shows a date in.
inline const QString ShownDateFormat = QStringLiteral("dd-MM-yyyy");

// "dd-MM-yyyy"; empty for no date.
QString ShownDate(const QDate &date);
// ISO "yyyy-MM-dd", as the database keeps dates; empty for no date.
QString StoredDate(const QDate &date);
// The stored text just past every stored form of `date` (the day alone or
// with a time of day), for "before the end of that day": the next day's ISO
// text, and after 9999-12-31, whose next day has no ISO form, a text that
// still sorts after that day's. Empty for no date.
QString StoredDayEnd(const QDate &date);
// A stored date: ISO text, perhaps with a time of day after it, or a date
// value the driver gave; invalid for anything else.
QDate FromStoredDate(const QVariant &value);

// A stored date with its time of day ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"): in UTC when it ends in "Z",
// else in this computer's local time; invalid for anything else.
QDateTime ReadStoredDateTime(const QString &text);
// A moment as it is stored: "yyyy-MM-dd HH:mm:ssZ" in UTC, so computers in
// other time zones read the same moment; empty for none.
QString StoredDateTime(const QDateTime &moment);

// The forms a kind of entry accepts, each its own list.
enum class DateAccept {
    Shown,         // dd-MM-yyyy only: grids and boxes that show dates so
    ShownOrStored, // dd-MM-yyyy, then ISO (older voucher headers hold either)
    ListSort,      // a list's date cells as a sort reads them: dd-MM-yyyy, ISO, yyyyMMdd
    BillCell,      // a bill line's date: ISO, day-month-year with - / . and month names
    Worksheet,     // a worksheet's date cell: day-month-year and year-month-day, one or two digits
    Parameter,     // a report parameter: ISO, then dd-MM-yyyy
};
// The date `text` gives in the first form of the list that reads it whole.
std::optional<QDate> ReadTypedDate(const QString &text, DateAccept accept);

// `text` read in one named form (for the few readers whose form comes from
// outside: a template's pattern, an older database's column); invalid when it
// does not read.
QDate ReadDateInForm(const QString &text, const QString &form);

// Decimal places of an account's fraction: "1000" gives 3, anything else 2.
int FractionPlaces(const QString &fraction);

} // namespace codec

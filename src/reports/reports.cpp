/*
 * Loads XML report templates, checks them, runs their queries and formats values for printing.
 * ParseReportTemplate turns template bytes into a ReportTemplate of parameters, queries and four
 * bands of items. It refuses unknown elements, duplicate names and references to undeclared
 * queries or parameters. A ReportDocument then takes the caller's values through
 * setParameterValues, which converts each to its declared type. fetch runs every query after
 * PrepareReportQuery has held it to one SELECT and turned its :name markers into positional ones.
 * Numbers are carried as whole millionths in a qint64 by ReportDecimal and FormatReportNumber, and
 * OpenReportTemplate ties the steps together, replacing the one opened report that OpenedReport
 * names.
 */
#include "reports/reports.h"
#include "base/valuecodec.h"

#include "storage/database.h"
#include "widgets/messages.h"
#include "base/state.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

// ---- Template parsing -------------------------------------------------------

namespace {

// Reads one numeric attribute into *out. A missing attribute gives the fallback and succeeds. A
// present one must parse as a finite double after trimming, so an empty value, "abc", "inf" or
// "nan" all fail with *error set and *out left as it was.
bool parseNumber(const QXmlStreamAttributes &a, const char *name, qreal *out, QString *error, qreal fallback = 0)
{
    const QString key = QString::fromLatin1(name);
    if (!a.hasAttribute(key)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const qreal v = a.value(key).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("The attribute %1=\"%2\" is not a number.").arg(key, a.value(key).toString());
        return false;
    }
    *out = v;
    return true;
}

// A missing or blank attribute gives the fallback; otherwise only "true", "yes" or "1" in any case
// give true, so an unrecognised word such as "on" reads as false rather than as an error.
bool parseFlag(const QXmlStreamAttributes &a, const char *name, bool fallback = false)
{
    const QString v = a.value(QString::fromLatin1(name)).toString().trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1");
}

// Fills *item from the current start element, whose tag picks the kind, and leaves the reader past
// that element's end tag. Returns false with *error set on an unknown tag, a bad number or
// alignment, or a field or picture without a usable source.
bool parseItem(QXmlStreamReader &xml, ReportItem *item, QString *error)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QString tag = xml.name().toString();
    if (tag == QLatin1String("text"))
        item->kind = ReportItem::Text;
    else if (tag == QLatin1String("field"))
        item->kind = ReportItem::Field;
    else if (tag == QLatin1String("line"))
        item->kind = ReportItem::Line;
    else if (tag == QLatin1String("rect"))
        item->kind = ReportItem::Rectangle;
    else if (tag == QLatin1String("picture"))
        item->kind = ReportItem::Picture;
    else {
        *error = QStringLiteral("Unknown item <%1>.").arg(tag);
        return false;
    }
    qreal left = 0, top = 0, width = 0, height = 0;
    // Position and size default to 0, font size to 10 and pen width to 15 when their attributes
    // are absent; the first failing attribute stops the chain and its message is kept.
    if (!parseNumber(a, "left", &left, error) || !parseNumber(a, "top", &top, error)
        || !parseNumber(a, "width", &width, error) || !parseNumber(a, "height", &height, error)
        || !parseNumber(a, "size", &item->fontSize, error, 10) || !parseNumber(a, "pen", &item->penWidth, error, 15))
        return false;
    item->box = QRectF(left, top, width, height);
    // Query, column and parameter names keep their case because they are later matched case-blind,
    // while special and aggregate are lowercased so the checks below compare exact words; the
    // format strings and file are kept untrimmed.
    item->query = a.value(QStringLiteral("query")).toString().trimmed();
    item->column = a.value(QStringLiteral("column")).toString().trimmed();
    item->parameter = a.value(QStringLiteral("parameter")).toString().trimmed();
    item->special = a.value(QStringLiteral("special")).toString().trimmed().toLower();
    item->aggregate = a.value(QStringLiteral("aggregate")).toString().trimmed().toLower();
    item->numberFormat = a.value(QStringLiteral("numberFormat")).toString();
    item->dateFormat = a.value(QStringLiteral("dateFormat")).toString();
    item->file = a.value(QStringLiteral("file")).toString();
    // fontFamily is set only when the attribute exists, so an item without one keeps the family
    // ReportItem starts with.
    if (a.hasAttribute(QStringLiteral("font")))
        item->fontFamily = a.value(QStringLiteral("font")).toString();
    item->bold = parseFlag(a, "bold");
    item->italic = parseFlag(a, "italic");
    item->underline = parseFlag(a, "underline");
    item->wrap = parseFlag(a, "wrap");
    const QString align = a.value(QStringLiteral("align")).toString().trimmed().toLower();
    if (align == QLatin1String("right"))
        item->align = Qt::AlignRight;
    else if (align == QLatin1String("center") || align == QLatin1String("centre"))
        item->align = Qt::AlignHCenter;
    else if (align.isEmpty() || align == QLatin1String("left"))
        item->align = Qt::AlignLeft;
    else {
        *error = QStringLiteral("Unknown alignment \"%1\".").arg(align);
        return false;
    }

    if (item->kind == ReportItem::Field) {
        // Counts how many of the three sources are named: column="Amount" alone gives 1 and
        // passes, while column plus parameter gives 2 and an item with none gives 0, and both of
        // those are refused.
        const int sources = int(!item->column.isEmpty()) + int(!item->parameter.isEmpty()) + int(!item->special.isEmpty());
        if (sources != 1) {
            *error = QStringLiteral("A field names exactly one of column, parameter or special.");
            return false;
        }
        if (!item->special.isEmpty() && item->special != QLatin1String("page") && item->special != QLatin1String("pages")
            && item->special != QLatin1String("printdate")) {
            *error = QStringLiteral("Unknown special field \"%1\".").arg(item->special);
            return false;
        }
        if (!item->aggregate.isEmpty() && item->aggregate != QLatin1String("sum") && item->aggregate != QLatin1String("count")) {
            *error = QStringLiteral("Unknown aggregate \"%1\".").arg(item->aggregate);
            return false;
        }
        // An aggregate applies only to a column source, so sum or count on a parameter or special
        // field is refused here.
        if (!item->aggregate.isEmpty() && item->column.isEmpty()) {
            *error = QStringLiteral("An aggregate needs a column.");
            return false;
        }
    }
    if (item->kind == ReportItem::Picture && item->file.isEmpty() && item->column.isEmpty() && item->parameter.isEmpty()) {
        *error = QStringLiteral("A picture needs a file, a column or a parameter.");
        return false;
    }
    // Only a text item has content of its own.
    const QString content = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError()) {
        *error = xml.errorString();
        return false;
    }
    if (item->kind == ReportItem::Text)
        item->text = content;
    return true;
}

// Reads one band element, its height and the items inside it in order. The present flag marks the
// band as seen, so a second element for the same band is refused.
bool parseBand(QXmlStreamReader &xml, ReportBand *band, QString *error)
{
    if (band->present) {
        *error = QStringLiteral("The band <%1> appears twice.").arg(xml.name().toString());
        return false;
    }
    band->present = true;
    // A band without a height attribute gets height 0.
    if (!parseNumber(xml.attributes(), "height", &band->height, error))
        return false;
    if (band->height < 0) {
        *error = QStringLiteral("A band's height cannot be negative.");
        return false;
    }
    // Each child element is an item; the loop ends at the band's end tag, and an XML error also
    // ends it and makes the result false.
    while (xml.readNextStartElement()) {
        ReportItem item;
        if (!parseItem(xml, &item, error))
            return false;
        band->items.append(item);
    }
    return !xml.hasError();
}

// True when the list holds an entry of that name (names compare case-blind).
template <typename T>
bool hasNamed(const QList<T> &list, const QString &name)
{
    // T must have a QString member called name.
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const T &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The name a parameter or query element declares; `why` says what is wrong
// with it (none given, or declared before) and stays as it was when nothing is.
template <class T>
QString declaredName(const QXmlStreamAttributes &a, const QList<T> &declared, const QString &kind, QString *why)
{
    // The name is trimmed, so " Cash " and "Cash" are the same name, and it is checked case-blind
    // against those already declared.
    const QString name = a.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty())
        *why = QStringLiteral("a %1 has no name.").arg(kind);
    else if (hasNamed(declared, name))
        *why = QStringLiteral("the %1 \"%2\" is declared twice.").arg(kind, name);
    return name;
}

// The band an element names, or nullptr when it names none.
ReportBand *bandNamed(ReportTemplate *tmpl, const QString &tag)
{
    if (tag == QLatin1String("pageHeader"))
        return &tmpl->pageHeader;
    if (tag == QLatin1String("detail"))
        return &tmpl->detail;
    if (tag == QLatin1String("summary"))
        return &tmpl->summary;
    if (tag == QLatin1String("pageFooter"))
        return &tmpl->pageFooter;
    // Any other tag falls through to the unknown-element error in ParseReportTemplate.
    return nullptr;
}

QString positionText(const QXmlStreamReader &xml)
{
    // Appended to every template error; lineNumber is the reader's current line, where it stopped
    // on the failure.
    return QStringLiteral(" (line %1)").arg(xml.lineNumber());
}

} // namespace

// Replaces *tmpl with the template described by data, or returns false with *error set. The root
// <report> carries the page size and margins. Its children are parameter, query and band elements
// in any order. Item references are checked only once all of them are read, so an item may name a
// query declared after it.
bool ParseReportTemplate(const QByteArray &data, ReportTemplate *tmpl, QString *error)
{
    *tmpl = ReportTemplate();
    QXmlStreamReader xml(data);
    // why collects messages from the helpers; it stays empty until one of them finds a problem,
    // and every such problem returns at once, so a non-empty why means the step just run failed.
    QString why;
    auto fail = [&](const QString &text) {
        *error = QStringLiteral("The report template is not valid: ") + text + positionText(xml);
        return false;
    };
    if (!xml.readNextStartElement())
        return fail(xml.hasError() ? xml.errorString() : QStringLiteral("it is empty."));
    if (xml.name() != QLatin1String("report"))
        return fail(QStringLiteral("its root element is <%1>, not <report>.").arg(xml.name().toString()));
    {
        const QXmlStreamAttributes a = xml.attributes();
        tmpl->title = a.value(QStringLiteral("title")).toString();
        qreal w = 0, h = 0, l = 0, t = 0, r = 0, b = 0;
        // Page width and height default to those of a fresh ReportTemplate, and each margin
        // defaults to 720.
        if (!parseNumber(a, "width", &w, &why, tmpl->pageSize.width()) || !parseNumber(a, "height", &h, &why, tmpl->pageSize.height())
            || !parseNumber(a, "marginLeft", &l, &why, 720) || !parseNumber(a, "marginTop", &t, &why, 720)
            || !parseNumber(a, "marginRight", &r, &why, 720) || !parseNumber(a, "marginBottom", &b, &why, 720))
            return fail(why);
        // Zero or negative page sizes are refused; margins are not range-checked.
        if (w <= 0 || h <= 0)
            return fail(QStringLiteral("the page size must be positive."));
        tmpl->pageSize = QSizeF(w, h);
        tmpl->margins = QMarginsF(l, t, r, b);
    }
    while (xml.readNextStartElement()) {
        const QString tag = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        // The type word is case-blind and defaults to text; fixed="true" marks a parameter that
        // takes no value from the caller and uses its default text instead.
        if (tag == QLatin1String("parameter")) {
            ReportParameter p;
            p.name = declaredName(a, tmpl->parameters, QStringLiteral("parameter"), &why);
            if (!why.isEmpty())
                return fail(why);
            const QString type = a.value(QStringLiteral("type")).toString().trimmed().toLower();
            if (type.isEmpty() || type == QLatin1String("text"))
                p.type = ReportParameter::Text;
            else if (type == QLatin1String("number"))
                p.type = ReportParameter::Number;
            else if (type == QLatin1String("date"))
                p.type = ReportParameter::Date;
            else if (type == QLatin1String("boolean"))
                p.type = ReportParameter::Boolean;
            else
                return fail(QStringLiteral("unknown parameter type \"%1\".").arg(type));
            // takesValue is the inverse of fixed, so a missing fixed attribute means the caller
            // supplies the value.
            p.takesValue = !parseFlag(a, "fixed");
            p.defaultValue = a.value(QStringLiteral("default")).toString();
            tmpl->parameters.append(p);
            // Anything inside a parameter element is skipped unread.
            xml.skipCurrentElement();
        } else if (tag == QLatin1String("query")) {
            ReportQuery q;
            q.name = declaredName(a, tmpl->queries, QStringLiteral("query"), &why);
            if (!why.isEmpty())
                return fail(why);
            // The SQL is the element's text; it is checked only when fetch prepares it.
            const bool detail = parseFlag(a, "detail");
            q.sql = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml.hasError())
                return fail(xml.errorString());
            if (detail) {
                if (tmpl->detailQuery >= 0)
                    return fail(QStringLiteral("more than one query is marked detail."));
                // The query's index once appended: with one query already declared it is 1.
                tmpl->detailQuery = int(tmpl->queries.size());
            }
            tmpl->queries.append(q);
        } else if (ReportBand *band = bandNamed(tmpl, tag)) {
            if (!parseBand(xml, band, &why))
                return fail(why);
        } else {
            return fail(QStringLiteral("unknown element <%1>.").arg(tag));
        }
    }
    if (xml.hasError())
        return fail(xml.errorString());
    // With no query marked detail, the first declared one is used; a template without queries
    // keeps -1.
    if (tmpl->detailQuery < 0 && !tmpl->queries.isEmpty())
        tmpl->detailQuery = 0;

    // Every item must name a query and parameter that exist.
    for (const ReportBand *band : {&tmpl->pageHeader, &tmpl->detail, &tmpl->summary, &tmpl->pageFooter}) {
        for (const ReportItem &item : band->items) {
            if (!item.query.isEmpty()) {
                if (!hasNamed(tmpl->queries, item.query))
                    return fail(QStringLiteral("an item names the query \"%1\", which is not declared.").arg(item.query));
            } else if (!item.column.isEmpty() && tmpl->detailQuery < 0) {
                return fail(QStringLiteral("the column \"%1\" is shown but the report has no query.").arg(item.column));
            }
            if (!item.parameter.isEmpty()) {
                if (!hasNamed(tmpl->parameters, item.parameter))
                    return fail(QStringLiteral("an item shows the parameter \"%1\", which is not declared.").arg(item.parameter));
            }
        }
    }
    return true;
}

// ---- Query guard ------------------------------------------------------------

namespace {
// A :name starts with a letter or underscore and goes on with letters, digits or underscores;
// QChar's letter test also accepts non-ASCII letters.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Skips blanks and comments from position i; returns the new position.
int skipBlanksAndComments(const QString &s, int i)
{
    const int n = int(s.size());
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}
} // namespace

// Turns a report query into SQL with positional ? markers plus the parameter names in binding
// order, or refuses it. For example, "SELECT Amount FROM Cheques WHERE Due >= :From AND Due < :To"
// gives "... WHERE Due >= ? AND Due < ?" and names [From, To]. A name used twice appears twice in
// names, once for each marker.
bool PrepareReportQuery(const QString &sql, QString *positionalSql, QStringList *names, QString *error)
{
    positionalSql->clear();
    names->clear();
    const int n = int(sql.size());
    // The first word after leading blanks and comments must be SELECT in any case; "SELECTED", an
    // empty query or one starting with a symbol fail because the whole word is compared.
    int i = skipBlanksAndComments(sql, 0);
    int w = i;
    while (w < n && isIdentChar(sql[w]))
        ++w;
    if (sql.mid(i, w - i).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("A report query may only read data: it must be one SELECT statement.");
        return false;
    }
    QString out;
    out.reserve(n);
    // The scan restarts at 0, so leading comments are also copied out, each as one space.
    i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Inside quotes nothing is scanned for markers or semicolons, so ':x' in a string literal
        // stays text. Brackets close on ']' with no doubling.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            // Quoted text and names are copied as they stand; a doubled quote stays inside.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n) {
                *error = QStringLiteral("The report query has an unclosed quote.");
                return false;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if ((c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-'))
                   || (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*'))) {
            // A comment and the blanks after it become one space, so "a--x\nb" still yields two
            // separate words.
            const int j = skipBlanksAndComments(sql, i);
            out += QLatin1Char(' ');
            i = j;
        } else if (c == QLatin1Char(';')) {
            // A trailing semicolon is dropped when only blanks or comments follow it; any further
            // text counts as a second statement.
            if (skipBlanksAndComments(sql, i + 1) < n) {
                *error = QStringLiteral("A report query must be a single statement.");
                return false;
            }
            break;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?') || c == QLatin1Char('@') || c == QLatin1Char('$')
                   || c == QLatin1Char(':')) {
            *error = QStringLiteral("A report query takes its values only as :name parameters.");
            return false;
        } else {
            out += c;
            ++i;
        }
    }
    *positionalSql = out;
    return true;
}

// ---- Formats ----------------------------------------------------------------

namespace {
// Decimal values are held as whole millionths: 1.5 is 1500000.
constexpr qint64 kMicro = 1000000;

// Parses plain decimal text ("-1234.5678") into millionths, rounding the
// seventh decimal half away from zero.
bool parseDecimalText(QString t, qint64 *micros)
{
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const int dot = int(t.indexOf(QLatin1Char('.')));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Accepts ".5" and "5." but not "." or a bare sign. More than 12 whole digits is refused, so
    // the millionths stay well inside qint64.
    if ((whole.isEmpty() && frac.isEmpty()) || whole.size() > 12)
        return false;
    // Only digits may remain, so exponents, thousands separators and a second point all fail.
    for (const QChar c : whole + frac)
        if (!c.isDigit())
            return false;
    qint64 v = whole.isEmpty() ? 0 : whole.toLongLong() * kMicro;
    qint64 f = 0;
    // Takes exactly six fraction digits, padding with zeros: "-1234.5678" gives whole 1234000000
    // and fraction 567800, so *micros is -1234567800.
    for (int i = 0; i < 6; ++i)
        f = f * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
    // Only the seventh digit decides rounding: "0.0000005" becomes 1 and "0.00000049" stays 0; a
    // carry such as 999999 + 1 simply adds into the whole part.
    if (frac.size() > 6 && frac[6].digitValue() >= 5)
        ++f;
    v += f;
    *micros = negative ? -v : v;
    return true;
}
} // namespace

// Reads a query or caller value as millionths. It returns false for invalid, null, out-of-range or
// non-numeric values. Integers and doubles must be under a trillion in size, matching the 12 whole
// digits the text path allows.
bool ReportDecimal(const QVariant &value, qint64 *micros)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qint64 v = value.toLongLong();
        // The range of ±999999999999 keeps v * kMicro under about 1e18, inside qint64.
        if (v > 999999999999LL || v < -999999999999LL)
            return false;
        *micros = v * kMicro;
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 1e12)
            return false;
        // Fifteen significant digits recover the decimal the value was typed as.
        const int whole = d == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::fabs(d)))) + 1);
        return parseDecimalText(QString::number(d, 'f', std::max(0, 15 - whole)), micros);
    }
    default:
        // Text, including numbers a driver returns as strings, goes through the same parser.
        return parseDecimalText(value.toString(), micros);
    }
}

// Writes micros through a pattern such as "$#,##0.00", which has prefix "$", digits "#,##0.00" and
// no suffix. With 1234.5678 (1234567800 micros) it rounds to 2 decimals and gives "$1,234.57".
QString FormatReportNumber(qint64 micros, const QString &pattern)
{
    // The digits part of the pattern runs from the first to the last digit
    // place ('0' or '#'); text around it is kept as it stands.
    auto isDigitPlace = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    int first = 0;
    while (first < pattern.size() && !isDigitPlace(pattern[first]))
        ++first;
    int last = int(pattern.size()) - 1;
    while (last >= first && !isDigitPlace(pattern[last]))
        --last;
    const QString prefix = pattern.left(first);
    const QString suffix = last + 1 < pattern.size() ? pattern.mid(last + 1) : QString();
    const QString digits = last >= first ? pattern.mid(first, last - first + 1) : QString();

    const int dot = int(digits.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    // A comma anywhere in the integer part turns on grouping by threes; each '0' there is a digit
    // that always prints, while a '#' prints only when the number needs it.
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    // Every place after the point, whether '0' or '#', always prints, up to six since finer digits
    // are not held.
    const int decimals = std::min<int>(6, int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#'))));

    const bool negative = micros < 0;
    qint64 v = negative ? -micros : micros;
    // unit drops the millionths not shown. For 2 decimals it is 10000, so (1234567800 + 5000) /
    // 10000 gives 123457, then whole 1234 and frac 57.
    qint64 unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    v = (v + unit / 2) / unit; // half away from zero
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 whole = v / scale;
    const qint64 frac = v % scale;

    // With no '0' in the integer part a zero whole prints nothing, so "#.00" shows 0.5 as ".50".
    QString w = whole == 0 && minInt == 0 ? QString() : QString::number(whole);
    while (w.size() < minInt)
        w.prepend(QLatin1Char('0'));
    if (thousands)
        for (int pos = int(w.size()) - 3; pos > 0; pos -= 3)
            w.insert(pos, QLatin1Char(','));
    QString text = w;
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0'));
    // The sign follows the rounded value, so -0.004 with "0.00" prints "0.00", not "-0.00".
    if (negative && v != 0)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

namespace {
// The day of a value the driver or a caller gave as a date; nothing for text.
std::optional<QDate> dayOf(const QVariant &value)
{
    // Only real date and date-time values count; text is left to the caller's parsing.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return std::nullopt;
}
} // namespace

QString FormatReportDate(const QVariant &value, const QString &pattern)
{
    // Null or invalid values give an empty string; a value that yields no valid date below is
    // shown as its plain text instead of failing.
    if (!value.isValid() || value.isNull())
        return QString();
    // Text is parsed only when the value is no date already.
    const std::optional<QDate> day = dayOf(value);
    const QDate d = day ? *day : codec::FromStoredDate(value);
    return d.isValid() ? d.toString(pattern) : value.toString();
}

// ---- Document ---------------------------------------------------------------

ReportDocument::ReportDocument(const QString &fileName, ReportTemplate tmpl, QObject *parent)
    : QObject(parent), m_fileName(fileName), m_template(std::move(tmpl))
{
}

namespace {
// Converts one caller value to what the query binds for parameter p, or sets *error naming the
// parameter and the value.
bool convertParameter(const ReportParameter &p, const QVariant &value, QVariant *out, QString *error)
{
    auto refuse = [&](const QString &what) {
        *error = QStringLiteral("The value \"%1\" of the report parameter \"%2\" is not %3.")
                     .arg(value.toString(), p.name, what);
        return false;
    };
    switch (p.type) {
    case ReportParameter::Text:
        *out = value.isNull() ? QVariant(QString()) : QVariant(value.toString());
        return true;
    case ReportParameter::Number: {
        qint64 micros = 0;
        if (!ReportDecimal(value, &micros))
            return refuse(QStringLiteral("a number"));
        // Whole numbers bind as integers and others as doubles: "3" gives qlonglong 3, "12.50"
        // gives 12.5.
        if (micros % kMicro == 0)
            *out = QVariant(qlonglong(micros / kMicro));
        else
            *out = QVariant(double(micros) / kMicro);
        return true;
    }
    case ReportParameter::Date: {
        const std::optional<QDate> day = dayOf(value);
        // A value already holding a date is used as it is; other values go through
        // codec::ReadTypedDate's parameter rules, and an unreadable one ends as an invalid date,
        // which is refused below.
        const QDate d =
            day ? *day : codec::ReadTypedDate(value.toString(), codec::DateAccept::Parameter).value_or(QDate());
        if (!d.isValid())
            return refuse(QStringLiteral("a date"));
        // Dates are stored as ISO text, so they are compared as such.
        *out = codec::StoredDate(d);
        return true;
    }
    case ReportParameter::Boolean: {
        if (value.typeId() == QMetaType::Bool) {
            *out = value.toBool() ? 1 : 0;
            return true;
        }
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("yes"))
            *out = 1;
        else if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
            *out = 0;
        else
            return refuse(QStringLiteral("true or false"));
        return true;
    }
    }
    return false;
}
} // namespace

// Converts values into m_parameterValues, one per declared parameter, matched by position among
// all parameters. A fixed parameter uses its default text and its slot in values is not read,
// though it still takes up its position. Fewer values than needed is an error; extra values are
// ignored.
bool ReportDocument::setParameterValues(const QVariantList &values, QString *error)
{
    m_parameterValues.clear();
    for (int i = 0; i < m_template.parameters.size(); ++i) {
        const ReportParameter &p = m_template.parameters[i];
        QVariant converted;
        if (!p.takesValue) {
            if (!convertParameter(p, p.defaultValue, &converted, error))
                return false;
        } else if (i >= values.size()) {
            *error = QStringLiteral("The report expects a value for its parameter %1 (\"%2\"), but %3 values were given.")
                         .arg(i + 1)
                         .arg(p.name)
                         .arg(values.size());
            return false;
        } else if (!convertParameter(p, values[i], &converted, error)) {
            return false;
        }
        m_parameterValues.append(converted);
    }
    // The values changed, so m_laidOut is cleared, as fetch also does.
    m_laidOut = false;
    return true;
}

// Case-blind lookup by name. It gives an invalid QVariant for an unknown name, or before
// setParameterValues has filled that position.
QVariant ReportDocument::parameterValue(const QString &name) const
{
    for (int i = 0; i < m_template.parameters.size() && i < m_parameterValues.size(); ++i)
        if (m_template.parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return m_parameterValues[i];
    return QVariant();
}

// Runs every template query in declaration order on the named connection and stores each result in
// m_data at the query's own index. It then checks that each column an item shows is among its
// query's result columns. The first failure stops it, with *error naming the query.
bool ReportDocument::fetch(const QString &connectionName, QString *error)
{
    m_data.clear();
    m_laidOut = false;
    // false means the connection is taken as it is, without being opened here; openTemplate opens
    // it before calling.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    for (const ReportQuery &rq : std::as_const(m_template.queries)) {
        QString sql;
        QStringList names;
        QString why;
        if (!PrepareReportQuery(rq.sql, &sql, &names, &why)) {
            *error = QStringLiteral("Query \"%1\": %2").arg(rq.name, why);
            return false;
        }
        QSqlQuery q(db);
        // Rows are read once, front to back, into m_data.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            *error = QStringLiteral("Query \"%1\": %2").arg(rq.name, q.lastError().text());
            return false;
        }
        // names is in marker order, so binding each in turn fills the ? markers left to right.
        for (const QString &name : std::as_const(names)) {
            int index = -1;
            for (int i = 0; i < m_template.parameters.size(); ++i)
                if (m_template.parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0) {
                *error = QStringLiteral("Query \"%1\" uses the parameter :%2, which the report does not declare.")
                             .arg(rq.name, name);
                return false;
            }
            // QList::value gives an invalid QVariant if the index lies past the converted values.
            q.addBindValue(m_parameterValues.value(index));
        }
        if (!q.exec()) {
            *error = QStringLiteral("Query \"%1\": %2").arg(rq.name, q.lastError().text());
            return false;
        }
        QueryData d;
        const QSqlRecord rec = q.record();
        // Column names come from the record even when there are no rows, so the column check below
        // still works on an empty result.
        for (int i = 0; i < rec.count(); ++i)
            d.columns << rec.fieldName(i);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < rec.count(); ++i)
                row << q.value(i);
            d.rows.append(row);
        }
        // An error while stepping through rows ends next() just like the end of the data; checking
        // lastError tells the two apart.
        if (q.lastError().isValid()) {
            *error = QStringLiteral("Query \"%1\": %2").arg(rq.name, q.lastError().text());
            return false;
        }
        m_data.append(d);
    }
    // Every column an item shows must come out of its query.
    for (const ReportBand *band : {&m_template.pageHeader, &m_template.detail, &m_template.summary, &m_template.pageFooter}) {
        for (const ReportItem &item : band->items) {
            if (item.column.isEmpty())
                continue;
            // Items without a named query read from detailQuery, which ParseReportTemplate has
            // made valid for any item with a column; a named query replaces it.
            int qi = m_template.detailQuery;
            for (int i = 0; i < m_template.queries.size(); ++i)
                if (!item.query.isEmpty() && m_template.queries[i].name.compare(item.query, Qt::CaseInsensitive) == 0)
                    qi = i;
            bool found = false;
            for (const QString &c : std::as_const(m_data[qi].columns))
                found = found || c.compare(item.column, Qt::CaseInsensitive) == 0;
            if (!found) {
                *error = QStringLiteral("The column \"%1\" is not among the results of query \"%2\".")
                             .arg(item.column, m_template.queries[qi].name);
                return false;
            }
        }
    }
    return true;
}

// ---- Opening ----------------------------------------------------------------

QString ReportsFolder()
{
    return ProgramFolder() + QStringLiteral("/Reports");
}

namespace {
// The report last opened; owned here, OpenedReport points at it.
QPointer<ReportDocument> g_openedReport;

void dropOpenedReport()
{
    // Both pointers are cleared before the delete, so while the report's destroyed signal runs
    // neither of them still names it.
    ReportDocument *old = g_openedReport.data();
    g_openedReport.clear();
    OpenedReport = nullptr;
    delete old; // viewers holding it let go (they watch for its end)
}

// Reads, parses and fills a report document, returning nullptr with *error set on any failure; the
// currently opened report is left untouched.
std::unique_ptr<ReportDocument> openTemplate(const QString &templatePath, const QString &selectionFormula,
                                             const QVariantList &values, QString *error)
{
    QFile f(templatePath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The report template \"%1\" cannot be opened: %2").arg(templatePath, f.errorString());
        return nullptr;
    }
    ReportTemplate tmpl;
    if (!ParseReportTemplate(f.readAll(), &tmpl, error)) {
        *error = QStringLiteral("%1\n%2").arg(templatePath, *error);
        return nullptr;
    }
    // Only a formula with something besides blanks is a selection; these
    // templates take their conditions from parameters, so one is refused
    // rather than ignored (ignoring it would print rows the caller excluded).
    if (!selectionFormula.trimmed().isEmpty()) {
        *error = QStringLiteral("The report \"%1\" cannot apply the record selection formula \"%2\": report "
                                "templates select their rows through their parameters.")
                     .arg(QFileInfo(templatePath).fileName(), selectionFormula);
        return nullptr;
    }
    auto doc = std::make_unique<ReportDocument>(templatePath, std::move(tmpl));
    if (!doc->setParameterValues(values, error))
        return nullptr;
    // A template without queries never opens a connection.
    if (!doc->reportTemplate().queries.isEmpty()) {
        // The connection lives only for this fetch and is closed whether fetch succeeds or fails.
        const QString conn = QStringLiteral("ReportRunner");
        Result<QSqlDatabase> db = OpenPrivateConnection(conn, true);
        if (!db.ok()) {
            *error = QStringLiteral("The report cannot read the database: %1").arg(db.error());
            ClosePrivateConnection(conn);
            return nullptr;
        }
        const bool ok = doc->fetch(conn, error);
        // Drops this copy of the handle first, so no handle to the connection remains when it is
        // closed.
        db = QSqlDatabase();
        ClosePrivateConnection(conn);
        if (!ok)
            return nullptr;
    }
    return doc;
}
} // namespace

// Opens a template and makes it the one opened report, or shows the error and returns false. The
// old report is dropped in either case, so after a failure OpenedReport is nullptr and
// ShowOpenedReport clears any report window.
bool OpenReportTemplate(const QString &templatePath, const QString &selectionFormula, const QVariantList &values)
{
    QString error;
    std::unique_ptr<ReportDocument> doc = openTemplate(templatePath, selectionFormula, values, &error);
    // Dropped only after the new document is ready or has failed, so the old report stays in place
    // while opening runs.
    dropOpenedReport();
    if (!doc) {
        ShowMessage(error, QMessageBox::Ok);
        return false;
    }
    // Parented to the application so it goes with it at the end.
    doc->setParent(QCoreApplication::instance());
    // The QPointer goes null by itself if the document is deleted elsewhere, for example along
    // with the application.
    g_openedReport = doc.release();
    OpenedReport = g_openedReport.data();
    return true;
}

/*
 * Reads and writes an account's cheque layout (tblBankDetails) and its print options
 * (tblBankSettings) through RunSql, InsertRow and UpdateRows. A layout is read by selecting a
 * fixed, named column list and consuming it by position, so layoutColumns and ReadAccountLayout
 * must keep the same order. Saving a designed layout updates the account's rows or inserts one
 * with default font sizes. When it inserts and the account has no options row, it also copies the
 * template options row, all in one transaction. The options and the picture and logo flags address
 * the account's first row by lowest key. Copying a layout converts each given value to its
 * column's type, reports refused values and writes both tables in one transaction.
 */
#include "storage/layouts.h"

#include "storage/dataaccess.h"
#include "storage/schema.h"

#include <cmath>

namespace {

// A null or invalid value gives none; otherwise the value's text, trimmed, must parse as a double:
// " 12.5 " gives 12.5, while "abc" or an empty string gives none. This lets a number stored as
// text still be read.
std::optional<double> number(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Gives none for an invalid or null value, so a caller can tell a null column from an empty
// string.
std::optional<QString> text(const SqlRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// The layout's columns, named (not "*", which also brings the columns no
// layout uses) and read by position: every cheque printed reads them.
const QStringList &layoutColumns()
{
    // Built once: three fixed columns, then 6 prefixes × 4 sides = 24, then 12 more, 39 columns in
    // all. ReadAccountLayout consumes them in exactly this order, so a column added here must be
    // read there at the same position.
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("AccAutokey"), QStringLiteral("chequeWidth"), QStringLiteral("chequeHeight")};
        for (const char *prefix : {"ref", "date", "pay", "words", "amount", "words2"})
            for (const char *side : {"Width", "Height", "Left", "Top"})
                c << QLatin1String(prefix) + QLatin1String(side);
        c << QStringLiteral("fontDate") << QStringLiteral("fontPay") << QStringLiteral("fontfigurs")
          << QStringLiteral("fontAmount") << QStringLiteral("fontRef") << QStringLiteral("cno") << QStringLiteral("apl")
          << QStringLiteral("apt") << QStringLiteral("lgw") << QStringLiteral("lgh") << QStringLiteral("lgl")
          << QStringLiteral("lgt");
        return c;
    }();
    return columns;
}

} // namespace

QString DatabaseBusyText()
{
    return QStringLiteral("The database is busy: another workstation is saving. Try again.");
}

bool IsDatabaseBusyError(const QString &error)
{
    // SQLite's own words for SQLITE_BUSY and SQLITE_LOCKED, which the
    // described error keeps in brackets.
    return error.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
           || error.contains(QLatin1String("database is busy"), Qt::CaseInsensitive)
           || error.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

// A failed read and a missing row both give none here; callers that must tell them apart use
// ReadAccountLayout.
std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey)
{
    return ReadAccountLayout(accountKey).valueOr(std::nullopt);
}

Result<std::optional<ChequeLayout>> ReadAccountLayout(qint32 accountKey)
{
    // The statement text is built once from layoutColumns, so its column order always matches the
    // positional reads below.
    static const QString sql = QStringLiteral("SELECT %1 FROM tblBankDetails WHERE AccAutokey = ?")
                                   .arg(layoutColumns().join(QStringLiteral(", ")));
    const SqlResult r = RunSql(sql, {accountKey});
    if (!r.ok)
        return Failure{IsDatabaseBusyError(r.error) ? DatabaseBusyText()
                                                    : QStringLiteral("The cheque layout could not be read: ") + r.error};
    // An account without a layout row is not an error: it yields an empty optional.
    if (r.isEmpty())
        return std::optional<ChequeLayout>();
    const SqlRow &row = r.first();
    // at is the position cursor: next() reads one column and advances, and rect() reads four in
    // width, height, left, top order. For example, after AccAutokey, chequeWidth and chequeHeight,
    // at is 3, so ref reads positions 3 to 6.
    int at = 0;
    auto next = [&] { return number(row.at(at++)); };
    auto rect = [&] {
        TwipsRect t;
        t.width = next();
        t.height = next();
        t.left = next();
        t.top = next();
        return t;
    };
    ChequeLayout l;
    // The key is set only when the column parses as a number; otherwise the struct's default
    // stays.
    if (const auto k = next())
        l.accountKey = qint32(*k);
    l.chequeWidth = next();
    l.chequeHeight = next();
    l.ref = rect();
    l.date = rect();
    // The pay area is read as a rect to keep the cursor in step, but is stored in four flat
    // fields.
    const TwipsRect pay = rect();
    l.payWidth = pay.width;
    l.payHeight = pay.height;
    l.payLeft = pay.left;
    l.payTop = pay.top;
    l.words = rect();
    l.amount = rect();
    l.words2 = rect();
    l.fontDate = next();
    l.fontPay = next();
    l.fontFigures = next();
    l.fontAmount = next();
    l.fontRef = next();
    // cno is kept as text rather than parsed, and is read with at++ so the cursor still advances
    // past it.
    if (const QVariant cno = row.at(at++); cno.isValid() && !cno.isNull())
        l.cno = cno.toString();
    l.stampLeft = next();
    l.stampTop = next();
    // The logo rect reads lgw, lgh, lgl, lgt, the last four columns, so at ends at 39.
    l.logo = rect();
    return std::optional<ChequeLayout>(l);
}

// Copies the row with BSAutokey 1 as a template. It returns false when that row is absent, so
// nothing is inserted. Font, printer, spare setting, subunit, logo and alignment come from the
// template; orient, lng, ar, block, symbol and curname get the fixed values written here.
Result<bool> CopyTemplateOptions(qint32 accountKey)
{
    const SqlResult t = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"));
    if (!t.ok)
        return Failure{t.error};
    if (t.isEmpty())
        return false;
    const SqlRow &tpl = t.first();
    const SqlResult r = InsertRow(QStringLiteral("tblBankSettings"),
                                  {{QStringLiteral("AccAutokey"), accountKey},
                                   {QStringLiteral("fontName"), tpl.value(QStringLiteral("fontName"))},
                                   {QStringLiteral("fontStyle"), tpl.value(QStringLiteral("fontStyle"))},
                                   {QStringLiteral("printerName"), tpl.value(QStringLiteral("printerName"))},
                                   {QStringLiteral("orient"), QStringLiteral("dd-MM-yyyy")},
                                   {QStringLiteral("spareSetting"), tpl.value(QStringLiteral("spareSetting"))},
                                   {QStringLiteral("subunit"), tpl.value(QStringLiteral("subunit"))},
                                   {QStringLiteral("logo"), tpl.value(QStringLiteral("logo"))},
                                   {QStringLiteral("amountAlign"), tpl.value(QStringLiteral("amountAlign"))},
                                   {QStringLiteral("lng"), QStringLiteral("E")},
                                   {QStringLiteral("ar"), QStringLiteral("100")},
                                   {QStringLiteral("block"), QStringLiteral("0")},
                                   {QStringLiteral("symbol"), QStringLiteral("#")},
                                   {QStringLiteral("curname"), QStringLiteral("")}});
    if (!r.ok)
        return Failure{r.error};
    return true;
}

// The first returned row's orient; a failed read and a missing row both give an empty string, the
// same as an unset format.
QString AccountDateFormat(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

// Only updates an existing options row, and then every row of the account. With no row nothing is
// written and the call still succeeds.
Result<void> StoreAccountDateFormat(qint32 accountKey, const QString &format)
{
    SqlResult r = RunSql(QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    if (r.ok && !r.isEmpty())
        r = UpdateRows(QStringLiteral("tblBankSettings"), {{QStringLiteral("orient"), format}},
                       QStringLiteral("AccAutokey = ?"), {accountKey});
    if (!r.ok)
        return Failure{r.error};
    return {};
}

namespace {

// A rect field left empty is written as 0, whereas reading gives none for a null. The pay fields,
// cno and stamp positions are passed as they are.
SqlValues designedValues(const DesignedLayout &l)
{
    SqlValues v{{QStringLiteral("chequeWidth"), l.chequeWidth}, {QStringLiteral("chequeHeight"), l.chequeHeight}};
    const auto put = [&v](const char *prefix, const TwipsRect &r) {
        const QString p = QString::fromLatin1(prefix);
        v.append({p + QStringLiteral("Width"), r.width.value_or(0)});
        v.append({p + QStringLiteral("Height"), r.height.value_or(0)});
        v.append({p + QStringLiteral("Left"), r.left.value_or(0)});
        v.append({p + QStringLiteral("Top"), r.top.value_or(0)});
    };
    put("ref", l.ref);
    put("date", l.date);
    v.append({QStringLiteral("payWidth"), l.payWidth});
    v.append({QStringLiteral("payHeight"), l.payHeight});
    v.append({QStringLiteral("payLeft"), l.payLeft});
    v.append({QStringLiteral("payTop"), l.payTop});
    put("words", l.words);
    put("amount", l.amount);
    // A save always empties the picture path the settings dialog may have set.
    v.append({QStringLiteral("picture"), QString()});
    put("words2", l.words2);
    v.append({QStringLiteral("cno"), l.cno});
    v.append({QStringLiteral("apl"), l.stampLeft});
    v.append({QStringLiteral("apt"), l.stampTop});
    v.append({QStringLiteral("lgl"), l.logo.left.value_or(0)});
    v.append({QStringLiteral("lgt"), l.logo.top.value_or(0)});
    v.append({QStringLiteral("lgw"), l.logo.width.value_or(0)});
    v.append({QStringLiteral("lgh"), l.logo.height.value_or(0)});
    return v;
}

} // namespace

// Every step runs inside one transaction, and each failure returns before commit is reached.
Result<LayoutSaved> SaveDesignedLayout(qint32 accountKey, const DesignedLayout &layout)
{
    const auto fail = [](const QString &why) { return Failure{why}; };
    SqlTransaction tx;
    if (!tx.isActive())
        return fail(QStringLiteral("The database could not start the write."));
    const SqlResult found =
        RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankDetails WHERE AccAutokey = ?"), {accountKey});
    if (!found.ok)
        return fail(found.error);
    SqlValues values = designedValues(layout);
    LayoutSaved result;
    // An existing layout updates every tblBankDetails row of the account.
    if (found.scalar(0).toInt() > 0) {
        const SqlResult r = UpdateRows(QStringLiteral("tblBankDetails"), values, QStringLiteral("AccAutokey = ?"), {accountKey});
        if (!r.ok)
            return fail(r.error);
        result = LayoutSaved::Updated;
    } else {
        // A new row also gets the account key, a size of 12 for each of the five fonts and an
        // empty bname.
        values.prepend({QStringLiteral("AccAutokey"), accountKey});
        for (const char *font : {"fontDate", "fontPay", "fontfigurs", "fontAmount", "fontRef"})
            values.append({QString::fromLatin1(font), 12});
        values.append({QStringLiteral("bname"), QString()});
        const SqlResult r = InsertRow(QStringLiteral("tblBankDetails"), values);
        if (!r.ok)
            return fail(r.error);
        const SqlResult options =
            RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
        if (!options.ok)
            return fail(options.error);
        // Without a template row the account simply gets no options row.
        if (options.scalar(0).toInt() == 0) {
            // The template copy runs inside the same transaction, so its failure fails the whole
            // save.
            if (const Result<bool> copied = CopyTemplateOptions(accountKey); !copied.ok())
                return fail(copied.error());
        }
        result = LayoutSaved::Inserted;
    }
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return fail(committed.error());
    return result;
}

// The Figures column is spelled "fontfigurs", as in the table. A value outside the five cases
// gives an empty string.
QString LayoutFontColumn(LayoutFont font)
{
    switch (font) {
    case LayoutFont::Amount:
        return QStringLiteral("fontAmount");
    case LayoutFont::Figures:
        return QStringLiteral("fontfigurs");
    case LayoutFont::Ref:
        return QStringLiteral("fontRef");
    case LayoutFont::Date:
        return QStringLiteral("fontDate");
    case LayoutFont::Pay:
        return QStringLiteral("fontPay");
    }
    return QString();
}

// Matching ignores case, so "FONTREF" gives Ref; an unknown name gives none.
std::optional<LayoutFont> LayoutFontByColumn(const QString &column)
{
    for (LayoutFont f : {LayoutFont::Amount, LayoutFont::Figures, LayoutFont::Ref, LayoutFont::Date, LayoutFont::Pay})
        if (LayoutFontColumn(f).compare(column, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

Result<void> StoreLayoutFontSize(qint32 accountKey, LayoutFont font, double size)
{
    // The column comes from the fixed list above, never from the caller's text.
    const SqlResult r = UpdateRows(QStringLiteral("tblBankDetails"), {{LayoutFontColumn(font), size}},
                                   QStringLiteral("AccAutokey = ?"), {accountKey});
    if (!r.ok)
        return Failure{r.error};
    // No affected row means the account has no layout row yet, so this is reported as a failure
    // rather than passed over.
    if (r.rowsAffected == 0)
        return Failure{QStringLiteral("The layout of this account has not been saved yet: save the design once first.")};
    return {};
}

namespace {

// The first options row of an account: its counter key, or 0 when it has
// none.
Result<qint64> firstOptionsRowKey(qint32 accountKey)
{
    const SqlResult r = RunSql(
        QStringLiteral("SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey LIMIT 1"),
        {accountKey});
    if (!r.ok)
        return Failure{r.error};
    return r.isEmpty() ? 0 : r.first().at(0).toLongLong();
}

// Any flag other than Picture maps to the logo column, so only these two fixed names ever reach
// the SQL built from it.
QString layoutFlagColumn(LayoutFlag flag)
{
    return flag == LayoutFlag::Picture ? QStringLiteral("picture") : QStringLiteral("logo");
}

} // namespace

// Reads the account's first options row, by lowest BSAutokey, and sets each field to none when its
// column is null. The column ar2 is read as "Ar2", and spareSetting is not read.
Result<std::optional<AccountOptionsRow>> ReadAccountOptionsRow(qint32 accountKey)
{
    const SqlResult r = RunSql(
        QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey LIMIT 1"), {accountKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<AccountOptionsRow>();
    const SqlRow &row = r.first();
    AccountOptionsRow o;
    o.fontName = text(row, "fontName");
    o.fontStyle = text(row, "fontStyle");
    o.printerName = text(row, "printerName");
    o.orient = text(row, "orient");
    o.subunit = text(row, "subunit");
    o.logo = text(row, "logo");
    o.amountAlign = text(row, "amountAlign");
    o.lng = text(row, "lng");
    o.ar = text(row, "ar");
    o.arr = text(row, "arr");
    o.symbol = text(row, "symbol");
    o.curname = text(row, "curname");
    o.block = text(row, "block");
    o.ar1 = text(row, "ar1");
    o.ar2 = text(row, "Ar2");
    return std::optional<AccountOptionsRow>(o);
}

// Returns false without creating anything when the account has no options row. Only fields that
// hold a value are written, and orient is never written here. The update targets the first row's
// BSAutokey alone, unlike StoreAccountDateFormat, which changes every row of the account.
Result<bool> WriteAccountOptionsRow(qint32 accountKey, const AccountOptionsRow &row)
{
    const Result<qint64> rowKey = firstOptionsRowKey(accountKey);
    if (!rowKey.ok())
        return Failure{rowKey.error()};
    if (rowKey.value() == 0)
        return false;
    SqlValues values;
    auto put = [&values](const char *column, const std::optional<QString> &v) {
        if (v)
            values.append({QString::fromLatin1(column), *v});
    };
    put("fontName", row.fontName);
    put("fontStyle", row.fontStyle);
    put("printerName", row.printerName);
    put("subunit", row.subunit);
    put("logo", row.logo);
    put("amountAlign", row.amountAlign);
    put("lng", row.lng);
    put("ar", row.ar);
    put("arr", row.arr);
    put("symbol", row.symbol);
    put("curname", row.curname);
    put("block", row.block);
    put("ar1", row.ar1);
    put("Ar2", row.ar2);
    // When no field holds a value, nothing is run and the call counts as a success.
    if (values.isEmpty())
        return true;
    const SqlResult r =
        UpdateRows(QStringLiteral("tblBankSettings"), values, QStringLiteral("BSAutokey = ?"), {rowKey.value()});
    if (!r.ok)
        return Failure{r.error};
    return true;
}

// A failed read, a missing row and a null value all give none.
std::optional<QString> ReadLayoutFlag(qint32 accountKey, LayoutFlag flag)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT %1 FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey LIMIT 1")
                                   .arg(layoutFlagColumn(flag)),
                               {accountKey});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const QVariant v = r.first().at(0);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// The subquery limits the change to the account's lowest bdautokey row. With no row nothing is
// updated, yet the call succeeds.
Result<void> StoreLayoutFlag(qint32 accountKey, LayoutFlag flag, const QString &value)
{
    const SqlResult r = RunSql(
        QStringLiteral("UPDATE tblBankDetails SET %1 = ? WHERE bdautokey = "
                       "(SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey LIMIT 1)")
            .arg(layoutFlagColumn(flag)),
        {value, accountKey});
    if (!r.ok)
        return Failure{r.error};
    return {};
}

// A null or invalid input gives a present but null QVariant, meaning the column is written as
// null; nullopt means the value is refused.
std::optional<QVariant> ValueForColumnType(const QVariant &v, ColumnType type)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Text50:
    case ColumnType::Memo:
        // A double is written as text with 15 significant digits, so 0.1 + 0.2 gives "0.3" rather
        // than its full binary expansion.
        if (v.typeId() == QMetaType::Double)
            return QVariant(QString::number(v.toDouble(), 'g', 15));
        return QVariant(v.toString());
    case ColumnType::Short:
    case ColumnType::Integer: {
        bool ok = false;
        // Integers are parsed as doubles and rounded half away from zero: "2.5" gives 3 and "-2.5"
        // gives -3. "3e9" is refused, because its magnitude exceeds 2147483647.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            return std::nullopt;
        return QVariant(qint64(std::llround(d)));
    }
    default: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Any other column type accepts any finite number parsed from the trimmed text.
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return QVariant(d);
    }
    }
}

namespace {

// Adds the positions' values to `values`, refusing what does not convert.
void addPositions(const TableDef &table, int first, const QList<std::optional<QVariant>> &given, SqlValues *values,
                  QStringList *refused)
{
    // Entry i of given belongs to column first + i of the table. Entries left unset are skipped,
    // and a refused one is listed as name: "value".
    for (int i = 0; i < given.size(); ++i) {
        if (!given.at(i))
            continue;
        const ColumnDef &column = table.columns.at(first + i);
        const std::optional<QVariant> v = ValueForColumnType(*given.at(i), column.type);
        if (v)
            values->append({column.name, *v});
        else
            refused->append(QStringLiteral("%1: \"%2\"").arg(column.name, given.at(i)->toString()));
    }
}

} // namespace

// Values are converted before the transaction starts. Refused ones are left out while the rest are
// still written, and they are reported even when the write then fails.
LayoutCopyResult CopyLayoutIntoAccount(qint32 accountKey, const LayoutCopy &copy)
{
    LayoutCopyResult result;
    const TableDef *details = FindTable(QStringLiteral("tblBankDetails"));
    const TableDef *settings = FindTable(QStringLiteral("tblBankSettings"));
    SqlValues layout, options;
    addPositions(*details, LayoutCopy::FirstLayoutPosition, copy.layout, &layout, &result.refused);
    addPositions(*settings, LayoutCopy::FirstOptionPosition, copy.options, &options, &result.refused);

    SqlTransaction tx;
    if (!tx.isActive()) {
        result.error = QStringLiteral("The database could not start the copy.");
        return result;
    }
    // Looks up the account's lowest-keyed row. If it exists, only that row is updated, and nothing
    // is run when there are no values. Otherwise a row is inserted with AccAutokey plus the
    // values, even when there are none. *existed reports which case happened.
    auto write = [&](const QString &table, const QString &keyColumn, const SqlValues &values, bool *existed) {
        const SqlResult first = RunSql(QStringLiteral("SELECT %1 FROM %2 WHERE AccAutokey = ? ORDER BY %1 LIMIT 1")
                                           .arg(keyColumn, table),
                                       {accountKey});
        if (!first.ok) {
            result.error = first.error;
            return false;
        }
        *existed = !first.isEmpty();
        SqlResult r;
        if (*existed) {
            if (values.isEmpty())
                return true;
            r = UpdateRows(table, values, keyColumn + QStringLiteral(" = ?"), {first.scalar()});
        } else {
            SqlValues row{{QStringLiteral("AccAutokey"), accountKey}};
            row.append(values);
            r = InsertRow(table, row);
        }
        if (!r.ok)
            result.error = r.error;
        return r.ok;
    };
    bool optionsExisted = false;
    // The layout table is always written, so an account without a layout gets a row even when
    // nothing converted. The options table is written only when some option values are present.
    // result.updated tells whether the layout row already existed.
    if (!write(QStringLiteral("tblBankDetails"), QStringLiteral("bdautokey"), layout, &result.updated)
        || (!options.isEmpty() && !write(QStringLiteral("tblBankSettings"), QStringLiteral("BSAutokey"), options, &optionsExisted)))
        return result;
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        result.error = committed.error();
        return result;
    }
    // Options count as added only when values were given and the account had no options row
    // before.
    result.optionsAdded = !options.isEmpty() && !optionsExisted;
    result.ok = true;
    return result;
}

/*
 * Reads one account's cheque layout from tblBankDetails and its options from tblBankSettings, and
 * gives a new account its tblBankSettings row copied from the template row. The helpers number,
 * text and rect turn each column of the first matching row into an optional. A column that is
 * missing or null stays empty, and so does a numeric column that does not parse. rect gathers four
 * columns that share a prefix into one TwipsRect.
 */
#include "cheque/chequelayout.h"

#include "storage/dataaccess.h"

namespace {

// A null or missing column gives nothing. Otherwise the value is read as text and parsed, so "abc"
// or an empty string also gives nothing rather than 0.
std::optional<double> number(const SqlRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Only a null or missing column gives nothing; an empty string stays a present, empty QString.
std::optional<QString> text(const SqlRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

// Builds the column names from the prefix in the order width, height, left, top, matching
// TwipsRect's fields. For example, "ref" reads refWidth, refHeight, refLeft and refTop.
TwipsRect rect(const SqlRow &row, const char *prefix)
{
    const QByteArray p(prefix);
    return TwipsRect{number(row, p + "Width"), number(row, p + "Height"), number(row, p + "Left"),
                     number(row, p + "Top")};
}

} // namespace

std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey)
{
    // The key is bound as a parameter, and only the first returned row is used.
    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {accountKey});
    // A failed query and an account without a row both give nothing, so the caller cannot tell
    // them apart.
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    ChequeLayout l;
    // The key is taken from the row, not from the argument; a non-numeric value leaves accountKey
    // empty, and the qint32 cast drops any fraction.
    if (const auto k = number(row, "AccAutokey"))
        l.accountKey = qint32(*k);
    l.chequeWidth = number(row, "chequeWidth");
    l.chequeHeight = number(row, "chequeHeight");
    l.ref = rect(row, "ref");
    l.date = rect(row, "date");
    l.payWidth = number(row, "payWidth");
    l.payHeight = number(row, "payHeight");
    l.payLeft = number(row, "payLeft");
    l.payTop = number(row, "payTop");
    l.words = rect(row, "words");
    l.amount = rect(row, "amount");
    l.words2 = rect(row, "words2");
    l.fontDate = number(row, "fontDate");
    l.fontPay = number(row, "fontPay");
    l.fontFigures = number(row, "fontfigurs");
    l.fontAmount = number(row, "fontAmount");
    l.fontRef = number(row, "fontRef");
    l.cno = text(row, "cno");
    // The stamp's position and the logo's rectangle come from the short columns apl/apt and
    // lgw/lgh/lgl/lgt, in the same width, height, left, top order.
    l.stampLeft = number(row, "apl");
    l.stampTop = number(row, "apt");
    l.logo = TwipsRect{number(row, "lgw"), number(row, "lgh"), number(row, "lgl"), number(row, "lgt")};
    return l;
}

std::optional<AccountOptions> ReadAccountOptions(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    AccountOptions o;
    o.fontName = text(row, "fontName");
    o.fontStyle = text(row, "fontStyle");
    o.orient = text(row, "orient");
    o.subunit = text(row, "subunit");
    o.amountAlign = text(row, "amountAlign");
    o.ar = text(row, "ar");
    o.symbol = text(row, "symbol");
    o.curname = text(row, "curname");
    o.block = text(row, "block");
    o.ar1 = text(row, "ar1");
    o.ar2 = text(row, "Ar2");
    o.logo = text(row, "logo");
    o.lng = text(row, "lng");
    return o;
}

// The row with BSAutokey 1 serves as the template. fontName, fontStyle, printerName, spareSetting,
// subunit, logo and amountAlign are copied from it. orient, lng, ar, block, symbol and curname get
// the fixed values shown, whatever the template holds.
bool CopyTemplateOptions(qint32 accountKey, QString *error)
{
    const SqlResult t = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"));
    // When the template read fails or finds no row, nothing is inserted; the read's error text is
    // passed on as it is.
    if (!t.ok || t.isEmpty()) {
        if (error)
            *error = t.error;
        return false;
    }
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
    // error is written only on failure; on success the caller's string is left untouched.
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

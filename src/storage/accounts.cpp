#include "storage/accounts.h"

#include "storage/dataaccess.h"

namespace {

std::optional<double> number(const SqlRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QString> text(const SqlRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

TwipsRect rect(const SqlRow &row, const char *prefix)
{
    const QByteArray p(prefix);
    return TwipsRect{number(row, p + "Width"), number(row, p + "Height"), number(row, p + "Left"),
                     number(row, p + "Top")};
}

} // namespace

std::optional<ChequeLayout> ReadChequeLayout(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {accountKey});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    ChequeLayout l;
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
    l.stampLeft = number(row, "apl");
    l.stampTop = number(row, "apt");
    l.logo = TwipsRect{number(row, "lgw"), number(row, "lgh"), number(row, "lgl"), number(row, "lgt")};
    return l;
}

std::optional<BankSettings> ReadAccountOptions(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    BankSettings o;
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

bool CopyTemplateOptions(qint32 accountKey, QString *error)
{
    const SqlResult t = RunSql(QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"));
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
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

qint32 GetAccountKey(const QString &label, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ACCAutokey FROM tblAccount WHERE AccBank = ?"), {label});
    if (error)
        *error = r.ok ? QString() : r.error;
    return r.ok && !r.isEmpty() ? r.first().at(0).toInt() : 0;
}

QString GetAccountName(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT AccBank FROM tblAccount WHERE ACCAutokey = ?"), {key});
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

QString GetBankAccountCaption(const QString &label)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT Bank, AccNo FROM tblAccount WHERE AccBank = ?"), {label});
    if (!r.ok || r.isEmpty())
        return QStringLiteral("Not Found");
    return r.first().text(0) + QStringLiteral(" (") + r.first().text(1) + QLatin1Char(')');
}

QString GetAccountCaption(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT Bank, AccNo FROM tblAccount WHERE ACCAutokey = ?"), {key});
    if (!r.ok || r.isEmpty())
        return QStringLiteral("Not Found");
    return r.first().text(0) + QStringLiteral(" (") + r.first().text(1) + QLatin1Char(')');
}

QString GetAccountBankName(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT Bank FROM tblAccount WHERE ACCAutokey = ?"), {key});
    if (r.ok && !r.isEmpty() && !r.first().text(0).isEmpty())
        return r.first().text(0);
    return QString::number(key);
}

QString GetAccountFraction(const QString &label)
{
    const SqlResult r = RunSql(QStringLiteral(
                                   "SELECT tblBankSettings.ar FROM tblBankSettings INNER JOIN tblAccount "
                                   "ON tblBankSettings.AccAutokey = tblAccount.ACCAutokey WHERE tblAccount.AccBank = ?"),
                               {label});
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

std::optional<QString> ReadAccountFraction(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ?"), {key});
    if (r.ok && !r.isEmpty())
        return r.first().text(0);
    return std::nullopt;
}

QList<LaidOutAccount> ActiveLaidOutAccounts(qint32 companyKey)
{
    // The key travels with the label, so an account is never confused with
    // one of another company that carries the same label.
    const SqlResult r = RunSql(QStringLiteral(
                                   "SELECT tblAccount.AccBank, tblAccount.ACCAutokey FROM tblBankDetails "
                                   "INNER JOIN tblAccount ON tblBankDetails.AccAutokey = tblAccount.ACCAutokey "
                                   "WHERE tblAccount.compAutokey = ? AND tblAccount.active = '1' "
                                   "ORDER BY tblAccount.AccBank ASC"),
                               {companyKey});
    QList<LaidOutAccount> accounts;
    for (const SqlRow &row : r.rows)
        accounts.append({row.text(0), row.at(1).toInt()});
    return accounts;
}

QString AccountDateFormat(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

bool StoreAccountDateFormat(qint32 accountKey, const QString &format, QString *error)
{
    SqlResult r = RunSql(QStringLiteral("SELECT orient FROM tblBankSettings WHERE AccAutokey = ?"), {accountKey});
    if (r.ok && !r.isEmpty())
        r = UpdateRows(QStringLiteral("tblBankSettings"), {{QStringLiteral("orient"), format}},
                       QStringLiteral("AccAutokey = ?"), {accountKey});
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

namespace {

// The first options row of an account: its counter key, or 0 when it has
// none; -1 when the read fails.
qint64 firstOptionsRowKey(qint32 accountKey, QString *error)
{
    const SqlResult r = RunSql(
        QStringLiteral("SELECT BSAutokey FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey LIMIT 1"),
        {accountKey});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return -1;
    }
    return r.isEmpty() ? 0 : r.first().at(0).toLongLong();
}

QString layoutFlagColumn(LayoutFlag flag)
{
    return flag == LayoutFlag::Picture ? QStringLiteral("picture") : QStringLiteral("logo");
}

} // namespace

std::optional<AccountOptionsRow> ReadAccountOptionsRow(qint32 accountKey, QString *error)
{
    const SqlResult r = RunSql(
        QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ? ORDER BY BSAutokey LIMIT 1"), {accountKey});
    if (error)
        *error = r.ok ? QString() : r.error;
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    AccountOptionsRow o;
    o.fontName = text(row, "fontName");
    o.fontStyle = text(row, "fontStyle");
    o.printerName = text(row, "printerName");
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
    return o;
}

bool WriteAccountOptionsRow(qint32 accountKey, const AccountOptionsRow &row, bool *found, QString *error)
{
    if (found)
        *found = false;
    const qint64 rowKey = firstOptionsRowKey(accountKey, error);
    if (rowKey < 0)
        return false;
    if (rowKey == 0)
        return true;
    if (found)
        *found = true;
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
    if (values.isEmpty())
        return true;
    const SqlResult r = UpdateRows(QStringLiteral("tblBankSettings"), values, QStringLiteral("BSAutokey = ?"), {rowKey});
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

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

bool StoreLayoutFlag(qint32 accountKey, LayoutFlag flag, const QString &value, QString *error)
{
    const SqlResult r = RunSql(
        QStringLiteral("UPDATE tblBankDetails SET %1 = ? WHERE bdautokey = "
                       "(SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ? ORDER BY bdautokey LIMIT 1)")
            .arg(layoutFlagColumn(flag)),
        {value, accountKey});
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

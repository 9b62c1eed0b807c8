/*
 * Reads and writes tblAccount through RunSql, InsertRow and UpdateRows. Lookups by label or key
 * turn a failed read and a missing row into the same default: 0, an empty string, "Not Found" or
 * the key in decimal. CompanyAccounts, InsertAccount and UpdateAccount return the database error
 * as a Failure instead. Both writes build their columns in accountValues, so the stored label
 * always follows from the bank code and the number.
 */
#include "base/valuecodec.h"
#include "storage/accounts.h"

#include "storage/dataaccess.h"

#include <QDateTime>

Result<qint32> GetAccountKey(const QString &label)
{
    // When several accounts share the label, the first row the query returns is used. With no
    // ORDER BY, which row that is rests with the database.
    const SqlResult r = RunSql(QStringLiteral("SELECT ACCAutokey FROM tblAccount WHERE AccBank = ?"), {label});
    if (!r.ok)
        return Failure{r.error};
    // No matching row gives key 0 and not a failure, so callers must treat 0 as "none".
    return r.isEmpty() ? Result<qint32>(0) : ReadKey(r.first().at(0));
}

QString GetAccountName(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT AccBank FROM tblAccount WHERE ACCAutokey = ?"), {key});
    // A failed read and an unknown key both give an empty string.
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

QString GetBankAccountCaption(const QString &label)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT Bank, AccNo FROM tblAccount WHERE AccBank = ?"), {label});
    // A failed read is reported the same way as an unknown label.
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
    // The key is the fallback, so key 42 with an empty bank name gives "42".
    return QString::number(key);
}

QString GetAccountFraction(const QString &label)
{
    const SqlResult r = RunSql(QStringLiteral(
                                   "SELECT tblBankSettings.ar FROM tblBankSettings INNER JOIN tblAccount "
                                   "ON tblBankSettings.AccAutokey = tblAccount.ACCAutokey WHERE tblAccount.AccBank = ?"),
                               {label});
    // An empty result stands for a failed read, for an account without a tblBankSettings row, and
    // for an empty stored value alike. ReadAccountFraction keeps the missing row apart.
    return r.ok && !r.isEmpty() ? r.first().text(0) : QString();
}

std::optional<QString> ReadAccountFraction(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ?"), {key});
    if (r.ok && !r.isEmpty())
        return r.first().text(0);
    return std::nullopt;
}

// The inner join with tblBankDetails leaves out active accounts that have no row there.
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
    // Rows whose key does not read as a key are skipped without an error.
    for (const SqlRow &row : r.rows)
        if (const std::optional<qint32> key = KeyIn(row.at(1)))
            accounts.append({row.text(0), *key});
    return accounts;
}

QString AccountLabel(const QString &bankCode, const QString &accNo)
{
    // For example, bank code "hbl" and number "0012-3" give "HBL-0012-3".
    return bankCode.toUpper() + QLatin1Char('-') + accNo;
}

Result<QList<AccountRow>> CompanyAccounts(qint32 companyKey, bool activeOnly)
{
    const QString sql = activeOnly
                            ? QStringLiteral("SELECT ACCAutokey, bankCode, Bank, AccNo, AccBank, active FROM tblAccount "
                                             "WHERE active = '1' AND compAutokey = ? ORDER BY bankCode, ACCAutokey")
                            : QStringLiteral("SELECT ACCAutokey, bankCode, Bank, AccNo, AccBank, active FROM tblAccount "
                                             "WHERE compAutokey = ? ORDER BY bankCode, ACCAutokey");
    const SqlResult r = RunSql(sql, {companyKey});
    if (!r.ok)
        return Failure{r.error};
    QList<AccountRow> rows;
    rows.reserve(r.count());
    for (const SqlRow &row : r.rows) {
        // "active" holds a number written as text: 1 is active, whatever its spelling.
        bool isNumber = false;
        // " 1 " and "1.0" count as active. "yes" and "" do not.
        const double active = row.text(5).trimmed().toDouble(&isNumber);
        const std::optional<qint32> key = KeyIn(row.at(0));
        // One unreadable key fails the whole list with ReadKey's error, and no partial list is
        // returned.
        if (!key)
            return Failure{ReadKey(row.at(0)).error()};
        rows.append({*key, row.text(1), row.text(2), row.text(3), row.text(4), isNumber && active == 1});
    }
    return rows;
}

std::optional<AccountDetails> ReadAccountDetails(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral(
                                   "SELECT tblAccount.ACCAutokey, tblCompMain.compAutokey, tblCompMain.displayname, "
                                   "tblAccount.bankCode, tblAccount.Bank, tblAccount.AccNo, tblAccount.active "
                                   "FROM tblAccount INNER JOIN tblCompMain ON tblAccount.compAutokey = tblCompMain.compAutokey "
                                   "WHERE tblAccount.ACCAutokey = ?"),
                               {key});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    const SqlRow &row = r.first();
    const std::optional<qint32> accountKey = KeyIn(row.at(0));
    const std::optional<qint32> companyKey = KeyIn(row.at(1));
    if (!accountKey || !companyKey)
        return std::nullopt;
    return AccountDetails{*accountKey, *companyKey, row.text(2), row.text(3), row.text(4), row.text(5),
                          row.text(6).trimmed().toInt() == 1};
}

namespace {
// The company key, the upper-cased bank code, the label built by AccountLabel, active as the text
// "1" or "0", and the user and stamp passed in. Changing a column here changes both the insert and
// the update.
SqlValues accountValues(const AccountEntry &entry, qint32 userKey, const QString &enteredOn)
{
    return {{QStringLiteral("compAutokey"), entry.companyKey},
            {QStringLiteral("bankCode"), entry.bankCode.toUpper()},
            {QStringLiteral("Bank"), entry.bank},
            {QStringLiteral("AccNo"), entry.accNo},
            {QStringLiteral("AccBank"), AccountLabel(entry.bankCode, entry.accNo)},
            {QStringLiteral("active"), entry.active ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("enteredBy"), userKey},
            {QStringLiteral("enteredOn"), enteredOn}};
}
} // namespace

Result<qint32> InsertAccount(const AccountEntry &entry, qint32 userKey)
{
    // The insert stamp carries the date and the time of day.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const SqlResult r = InsertRow(QStringLiteral("tblAccount"), accountValues(entry, userKey, now));
    if (!r.ok)
        return Failure{r.error};
    // The new key is read from the insert's last id, so a failed read of that id is returned as a
    // failure after the row is already written.
    return ReadKey(r.lastInsertId);
}

Result<bool> UpdateAccount(qint32 key, const AccountEntry &entry, qint32 userKey)
{
    // Updates are stamped with today's date in the stored format, without a time.
    const QString today = codec::StoredDate(QDate::currentDate());
    const SqlResult r = UpdateRows(QStringLiteral("tblAccount"), accountValues(entry, userKey, today),
                                   QStringLiteral("ACCAutokey = ?"), {key});
    if (!r.ok)
        return Failure{r.error};
    // False means the update ran but no row has this key.
    return r.rowsAffected > 0;
}

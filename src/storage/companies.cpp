/*
 * Reads and writes the company table tblCompMain and the login table tblLogin through RunSql,
 * InsertRow and UpdateRows. Company rows are read by companyOf and written by companyValues, both
 * keyed to the column order of kCompanyColumns. User rows pass through usersOf, which drops any
 * row whose key does not fit 32 bits. A new company and its admin login are written in one
 * transaction, and every password written here goes through HashPassword and is checked with
 * VerifyPassword. Some lookups return a failed query as an error; others return it as nothing or
 * false.
 */
#include "base/valuecodec.h"
#include "storage/companies.h"

#include "base/passwords.h"
#include "storage/dataaccess.h"

#include <QDate>

Result<QStringList> ActiveCompanyNames()
{
    // The active flag is stored as the text "1". A failed query comes back as an error here, not
    // as an empty list.
    const SqlResult r = RunSql(QStringLiteral("SELECT displayname FROM tblCompMain WHERE active = ?"), {QStringLiteral("1")});
    if (!r.ok)
        return Failure{r.error};
    QStringList names;
    for (const SqlRow &row : r.rows)
        names << row.text(0);
    return names;
}

std::optional<qint32> CompanyKeyByName(const QString &name)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE displayname = ?"), {name});
    // A failed query and an unknown name both give nothing. With no ORDER BY, duplicate names give
    // whichever row the database returns first.
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    // KeyIn gives nothing for a key that does not fit, so such a company is reported as not found.
    return KeyIn(r.first().at(0));
}

QString CompanyDisplayName(qint32 key)
{
    return RunSql(QStringLiteral("SELECT displayname FROM tblCompMain WHERE compAutokey = ?"), {key}).scalar().toString();
}

std::optional<LoginUser> FindLoginUser(qint32 companyKey, const QString &userName, const QString &password)
{
    // The name is bound and compared case-blind by the database; the
    // password is checked against its stored hash here, case-blind too.
    const SqlResult r = RunSql(QStringLiteral("SELECT UserAutokey, username1, password1, compautokey, userType "
                                              "FROM tblLogin WHERE username1 = ? AND compautokey = ? "
                                              "ORDER BY UserAutokey"),
                               {userName, companyKey});
    // The rows come ordered by key, so when several users of the company share the name, the
    // lowest-keyed one whose password verifies logs in.
    for (const SqlRow &row : r.rows) {
        // A row whose key is no number logs nobody in, never as user 0.
        const Result<qint32> key = ReadKey(row.at(0));
        if (key.ok() && VerifyPassword(password, row.text(2)))
            return LoginUser{key.value(), row.text(1), row.text(4)};
    }
    return std::nullopt;
}

Result<qint32> CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword)
{
    // Every other company field stays an empty text, which text() stores as "" rather than as no
    // value.
    CompanyRecord company;
    company.displayName = displayName;
    company.active = true;
    // The first user of each company created this way is named "ADMIN".
    return CreateCompany(company, QStringLiteral("ADMIN"), adminPassword);
}

namespace {
// Nothing when the key does not fit: another company's key would come back.
std::optional<CompanyRecord> companyOf(const SqlRow &row)
{
    const std::optional<qint32> key = KeyIn(row.at(0));
    if (!key)
        return std::nullopt;
    // Active is true only when the trimmed text reads as the number 1: "1", " 1" and "1.0" are
    // active, while "Yes", "0" and "" are not.
    return CompanyRecord{*key, row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                         row.text(6), row.text(7).trimmed().toDouble() == 1};
}

// The order must match the indexes companyOf reads: 0 is the key and 7 is active.
const QString kCompanyColumns = QStringLiteral(
    "compAutokey, displayname, address, phone, email, contactName, contactPhone, active");

// Each text is stored as a text, an empty one included, never as no value.
QVariant text(const QString &s)
{
    // A null QString would bind as SQL NULL, so it is swapped for an empty literal.
    return s.isNull() ? QStringLiteral("") : s;
}

SqlValues companyValues(const CompanyRecord &c)
{
    // Active is written as "1" or "0", the form companyOf reads back as true or false.
    return {{QStringLiteral("displayname"), text(c.displayName)}, {QStringLiteral("address"), text(c.address)},
            {QStringLiteral("phone"), text(c.phone)},             {QStringLiteral("email"), text(c.email)},
            {QStringLiteral("contactName"), text(c.contactName)}, {QStringLiteral("contactPhone"), text(c.contactPhone)},
            {QStringLiteral("active"), c.active ? QStringLiteral("1") : QStringLiteral("0")}};
}
} // namespace

Result<QList<CompanyRecord>> AllCompanies()
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ") + kCompanyColumns
                               + QStringLiteral(" FROM tblCompMain ORDER BY compAutokey"));
    if (!r.ok)
        return Failure{r.error};
    QList<CompanyRecord> companies;
    for (const SqlRow &row : r.rows) {
        std::optional<CompanyRecord> company = companyOf(row);
        // One row whose key does not fit fails the whole list, with the error ReadKey gives for
        // that same value.
        if (!company)
            return Failure{ReadKey(row.at(0)).error()};
        companies.append(std::move(*company));
    }
    return companies;
}

std::optional<CompanyRecord> ReadCompany(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ") + kCompanyColumns
                                   + QStringLiteral(" FROM tblCompMain WHERE compAutokey = ?"),
                               {key});
    // A failed query, a missing row and a key that does not fit all give nothing alike.
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    return companyOf(r.first());
}

Result<qint32> CreateCompany(const CompanyRecord &company, const QString &adminName, const QString &adminPassword)
{
    // The company row and its admin login are committed together, and only once both inserts and
    // the key read have succeeded.
    SqlTransaction tx;
    SqlValues values{{QStringLiteral("fixedCode"), 12222}};
    values.append(companyValues(company));
    const SqlResult comp = InsertRow(QStringLiteral("tblCompMain"), values);
    if (!comp.ok)
        return Failure{comp.error};
    const Result<qint32> newKey = ReadKey(comp.lastInsertId);
    if (!newKey.ok())
        return Failure{newKey.error()};
    const qint32 key = newKey.value();
    // Unlike AddCompanyUser, this insert stores the admin name as given, without upper-casing it.
    // It also writes enteredOn as today's date.
    const SqlResult user = InsertRow(QStringLiteral("tblLogin"),
                                     {{QStringLiteral("compautokey"), key},
                                      {QStringLiteral("username1"), adminName},
                                      {QStringLiteral("password1"), HashPassword(adminPassword)},
                                      {QStringLiteral("userType"), QStringLiteral("Admin")},
                                      {QStringLiteral("active"), QStringLiteral("Yes")},
                                      {QStringLiteral("enteredOn"), codec::StoredDate(QDate::currentDate())}});
    if (!user.ok)
        return Failure{user.error};
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    return key;
}

Result<bool> UpdateCompany(const CompanyRecord &company)
{
    const SqlResult r =
        UpdateRows(QStringLiteral("tblCompMain"), companyValues(company), QStringLiteral("compAutokey = ?"), {company.key});
    if (!r.ok)
        return Failure{r.error};
    // False means no company has that key; a failed write is an error instead.
    return r.rowsAffected > 0;
}

namespace {
// The rows whose key fits; `leftOut` gets the names of the others.
QList<UserRecord> usersOf(const SqlResult &r, QStringList *leftOut = nullptr)
{
    QList<UserRecord> users;
    users.reserve(r.count());
    for (const SqlRow &row : r.rows) {
        if (const std::optional<qint32> key = KeyIn(row.at(0)))
            users.append({*key, row.text(1), row.text(2)});
        else if (leftOut)
            leftOut->append(row.text(1));
    }
    return users;
}
} // namespace

Result<CompanyUserList> CompanyUsers(qint32 companyKey)
{
    // Users whose key does not fit are not silently lost: their names go to list.leftOut for the
    // caller to report.
    const SqlResult r = RunSql(QStringLiteral("SELECT UserAutokey, username1, userType FROM tblLogin "
                                              "WHERE compautokey = ? ORDER BY UserAutokey"),
                               {companyKey});
    if (!r.ok)
        return Failure{r.error};
    CompanyUserList list;
    list.users = usersOf(r, &list.leftOut);
    return list;
}

std::optional<UserRecord> FindCompanyUser(qint32 companyKey, const QString &name)
{
    // LIMIT 1 takes the lowest-keyed match. If that row's key does not fit, usersOf drops it and
    // the result is nothing, even when another user has the same name.
    const QList<UserRecord> users = usersOf(RunSql(QStringLiteral("SELECT UserAutokey, username1, userType FROM tblLogin "
                                                                  "WHERE username1 = ? AND compautokey = ? "
                                                                  "ORDER BY UserAutokey LIMIT 1"),
                                                   {name, companyKey}));
    return users.isEmpty() ? std::nullopt : std::optional<UserRecord>(users.first());
}

std::optional<UserRecord> ReadCompanyUser(qint32 companyKey, qint32 userKey)
{
    const QList<UserRecord> users = usersOf(RunSql(QStringLiteral("SELECT UserAutokey, username1, userType FROM tblLogin "
                                                                  "WHERE UserAutokey = ? AND compautokey = ?"),
                                                   {userKey, companyKey}));
    return users.isEmpty() ? std::nullopt : std::optional<UserRecord>(users.first());
}

// Only rows typed exactly "Admin" count, so "admin" or "ADMIN" types are left out.
int CountCompanyAdmins(qint32 companyKey)
{
    // The type is compared exactly, as the program compares it.
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblLogin WHERE compautokey = ? AND userType = 'Admin' COLLATE BINARY"),
                  {companyKey})
        .scalar(0)
        .toInt();
}

Result<qint32> AddCompanyUser(qint32 companyKey, const QString &name, const QString &password,
                              const QString &userType)
{
    // The counter follows the largest key ever stored: once a key past 32
    // bits is there, every new user gets one too. Such a row is rolled back
    // with its counter, never left behind as a user no window can show.
    SqlTransaction tx;
    // A transaction that could not start is reported before anything is inserted.
    if (!tx.isActive())
        return Failure{tx.error()};
    const SqlResult r = InsertRow(QStringLiteral("tblLogin"), {{QStringLiteral("compautokey"), companyKey},
                                                               {QStringLiteral("username1"), name.toUpper()},
                                                               {QStringLiteral("password1"), HashPassword(password)},
                                                               {QStringLiteral("userType"), userType},
                                                               {QStringLiteral("active"), QStringLiteral("Yes")}});
    if (!r.ok)
        return Failure{r.error};
    // ReadLongKey accepts any 64-bit key, while KeyIn accepts only a 32-bit one. A new key of
    // 2147483648, for example, reads fine here but fails the next check, so the transaction is
    // never committed.
    const Result<qint64> stored = ReadLongKey(r.lastInsertId);
    if (!stored.ok())
        return Failure{stored.error()};
    if (!KeyIn(r.lastInsertId))
        return Failure{QStringLiteral("The new user would get the key %1, larger than a user key can be (32 bits), "
                                      "because a user with a key that large is stored already; nothing was added.")
                           .arg(stored.value())};
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    // The value fits 32 bits at this point, since KeyIn accepted it above.
    return qint32(stored.value());
}

Result<bool> UpdateCompanyUser(qint32 userKey, const QString &name, const std::optional<QString> &password,
                               const QString &userType)
{
    // Every update sets active back to "Yes". The name is upper-cased as AddCompanyUser stores it.
    SqlValues values{{QStringLiteral("username1"), name.toUpper()},
                     {QStringLiteral("userType"), userType},
                     {QStringLiteral("active"), QStringLiteral("Yes")}};
    // With no password given, the stored hash is left as it is.
    if (password)
        values.append({QStringLiteral("password1"), HashPassword(*password)});
    const SqlResult r = UpdateRows(QStringLiteral("tblLogin"), values, QStringLiteral("UserAutokey = ?"), {userKey});
    if (!r.ok)
        return Failure{r.error};
    // False means no user has that key.
    return r.rowsAffected > 0;
}

bool UserNameHasCheques(const QString &name)
{
    // The match is by name across every company's logins. Any user with this name in any company
    // who has cheques makes this true.
    return !RunSql(QStringLiteral("SELECT tblChequeDet.userAutokey FROM tblChequeDet INNER JOIN tblLogin "
                                  "ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                                  "WHERE tblLogin.username1 = ? LIMIT 1"),
                   {name})
                .isEmpty();
}

Result<void> DeleteCompanyUser(qint32 userKey)
{
    // Deleting a key that no user has is not an error here, unlike SetUserPassword.
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblLogin WHERE UserAutokey = ?"), {userKey});
    if (!r.ok)
        return Failure{r.error};
    return {};
}

bool CheckUserPassword(qint32 userKey, const QString &password)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT password1 FROM tblLogin WHERE UserAutokey = ?"), {userKey});
    // A failed query, an unknown user and a wrong password all give false alike.
    return r.ok && !r.isEmpty() && VerifyPassword(password, r.first().text(0));
}

Result<void> SetUserPassword(qint32 userKey, const QString &password)
{
    const SqlResult r = UpdateRows(QStringLiteral("tblLogin"), {{QStringLiteral("password1"), HashPassword(password)}},
                                   QStringLiteral("UserAutokey = ?"), {userKey});
    if (!r.ok)
        return Failure{r.error};
    // An update that touched no row is reported as an error, so a deleted user is never taken as
    // having a new password.
    if (r.rowsAffected == 0)
        return Failure{QStringLiteral("The user no longer exists.")};
    return {};
}

#include "storage/companies.h"

#include "base/passwords.h"
#include "storage/dataaccess.h"

#include <QDate>

QStringList ActiveCompanyNames(QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT displayname FROM tblCompMain WHERE active = ?"), {QStringLiteral("1")});
    if (!r.ok && error)
        *error = r.error;
    QStringList names;
    for (const SqlRow &row : r.rows)
        names << row.text(0);
    return names;
}

std::optional<qint32> CompanyKeyByName(const QString &name)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT compAutokey FROM tblCompMain WHERE displayname = ?"), {name});
    if (!r.ok || r.isEmpty())
        return std::nullopt;
    return r.first().at(0).toInt();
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
    for (const SqlRow &row : r.rows) {
        if (VerifyPassword(password, row.text(2)))
            return LoginUser{row.at(0).toLongLong(), row.text(1), row.text(4)};
    }
    return std::nullopt;
}

qint32 CreateCompanyWithAdmin(const QString &displayName, const QString &adminPassword, QString *error)
{
    SqlTransaction tx;
    const SqlResult comp = InsertRow(QStringLiteral("tblCompMain"),
                                     {{QStringLiteral("fixedCode"), 12222},
                                      {QStringLiteral("displayname"), displayName},
                                      {QStringLiteral("address"), QString()},
                                      {QStringLiteral("phone"), QString()},
                                      {QStringLiteral("email"), QString()},
                                      {QStringLiteral("contactName"), QString()},
                                      {QStringLiteral("contactPhone"), QString()},
                                      {QStringLiteral("active"), QStringLiteral("1")}});
    if (!comp.ok) {
        if (error)
            *error = comp.error;
        return 0;
    }
    const qint32 key = comp.lastInsertId.toInt();
    const SqlResult user = InsertRow(QStringLiteral("tblLogin"),
                                     {{QStringLiteral("compautokey"), key},
                                      {QStringLiteral("username1"), QStringLiteral("ADMIN")},
                                      {QStringLiteral("password1"), HashPassword(adminPassword)},
                                      {QStringLiteral("userType"), QStringLiteral("Admin")},
                                      {QStringLiteral("active"), QStringLiteral("Yes")},
                                      {QStringLiteral("enteredOn"), QDate::currentDate().toString(Qt::ISODate)}});
    if (!user.ok) {
        if (error)
            *error = user.error;
        return 0;
    }
    if (!tx.commit(error))
        return 0;
    return key;
}

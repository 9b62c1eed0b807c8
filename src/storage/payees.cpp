#include "storage/payees.h"

#include "storage/dataaccess.h"

#include <algorithm>

QStringList ActivePayees(qint32 companyKey, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE active = '1' AND (compAutokey = ? OR compAutokey = 0)"),
                               {companyKey});
    if (error)
        *error = r.ok ? QString() : r.error;
    QStringList names;
    for (const SqlRow &row : r.rows)
        names << row.text(0);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool CompanyHasPayee(const QString &name, qint32 companyKey, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE partyname = ? AND compAutokey = ?"),
                               {name, companyKey});
    if (error)
        *error = r.ok ? QString() : r.error;
    return !r.isEmpty();
}

bool SavePayee(const QString &name, qint32 companyKey, QString *error)
{
    const SqlResult r = InsertRow(QStringLiteral("tblPartyName"),
                                  {{QStringLiteral("compAutokey"), companyKey},
                                   {QStringLiteral("partyname"), name},
                                   {QStringLiteral("active"), QStringLiteral("1")}});
    if (error)
        *error = r.ok ? QString() : r.error;
    return r.ok;
}

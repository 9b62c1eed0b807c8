#include "storage/payees.h"

#include "storage/dataaccess.h"

#include <algorithm>

namespace {

bool caseBlindLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The active payees of one company key, in the list's order.
QStringList activePayeesOf(qint32 companyKey, QString *error)
{
    // The index on company, name and flag gives them in name order, read
    // from the index alone; its order folds only ASCII letters, so a list
    // that a wider folding orders otherwise is sorted here after all.
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE compAutokey = ? AND active = '1' ORDER BY partyname"),
                               {companyKey});
    if (!r.ok) {
        *error = r.error;
        return {};
    }
    QStringList names;
    names.reserve(r.count());
    for (const SqlRow &row : r.rows)
        names << row.text(0);
    if (!std::is_sorted(names.cbegin(), names.cend(), caseBlindLess))
        std::stable_sort(names.begin(), names.end(), caseBlindLess);
    return names;
}

} // namespace

QStringList ActivePayees(qint32 companyKey, QString *error)
{
    QString failed;
    QStringList names = activePayeesOf(companyKey, &failed);
    if (companyKey != 0 && failed.isEmpty()) {
        // Those shared by all companies join in their places.
        const QStringList shared = activePayeesOf(0, &failed);
        const qsizetype own = names.size();
        names.append(shared);
        std::inplace_merge(names.begin(), names.begin() + own, names.end(), caseBlindLess);
    }
    if (error)
        *error = failed;
    return failed.isEmpty() ? names : QStringList();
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

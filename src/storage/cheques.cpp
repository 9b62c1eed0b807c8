#include "storage/cheques.h"

#include "storage/dataaccess.h"

int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey)
{
    // Both ends included; every status, issued and received; the join leaves
    // out rows whose user no longer exists. The dates are ISO text, so the
    // days are a range on it up to the day after `to`, which the index on
    // company and date serves.
    const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet INNER JOIN tblLogin "
                                              "ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                                              "WHERE tblChequeDet.compAutokey = ? "
                                              "AND tblChequeDet.cdate >= ? AND tblChequeDet.cdate < ?"),
                               {companyKey, from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
    return r.ok ? r.scalar(0).toInt() : -1;
}

#include "storage/cheques.h"

#include "storage/dataaccess.h"

int CountDueCheques(const QDate &from, const QDate &to, qint32 companyKey)
{
    // Both ends included; every status, issued and received; the join leaves
    // out rows whose user no longer exists.
    const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet INNER JOIN tblLogin "
                                              "ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
                                              "WHERE date(tblChequeDet.cdate) BETWEEN ? AND ? "
                                              "AND tblChequeDet.compAutokey = ?"),
                               {from.toString(Qt::ISODate), to.toString(Qt::ISODate), companyKey});
    return r.ok ? r.scalar(0).toInt() : -1;
}

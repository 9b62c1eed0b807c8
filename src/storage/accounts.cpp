#include "storage/accounts.h"

#include "storage/dataaccess.h"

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

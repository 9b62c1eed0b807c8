#include "storage/lookups.h"

#include "storage/dataaccess.h"

qint32 GetAccountKey(const QString &label)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ACCAutokey FROM tblAccount WHERE AccBank = ?"), {label});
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

qint32 LastIssuedChequeNo(qint32 key, QString *error)
{
    // Only issued cheques count (amtRec 0); the newest is the highest counter
    // key. The index on account and amount received holds an account's issued
    // cheques in counter order, so this reads from its end; the unary plus
    // keeps the planner off the index on account and number, which would
    // need every numbered cheque of the account sorted.
    const SqlResult r = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                              "AND +cno > 0 ORDER BY CAutokey DESC LIMIT 1"),
                               {key});
    if (error)
        *error = r.ok ? QString() : r.error;
    if (!r.ok || r.isEmpty())
        return 0;
    bool ok = false;
    const qint32 n = r.first().text(0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

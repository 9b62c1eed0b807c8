#include "storage/cheques.h"

#include "storage/dataaccess.h"

QVariant AppendCheque(const ChequeRecord &cheque, QString *error)
{
    const SqlResult r = InsertRow(QStringLiteral("tblChequeDet"),
                                  {{QStringLiteral("AccAutokey"), cheque.accountKey},
                                   {QStringLiteral("compAutokey"), cheque.companyKey},
                                   {QStringLiteral("party"), cheque.party},
                                   {QStringLiteral("odate"), cheque.entered.toString(Qt::ISODate)},
                                   {QStringLiteral("cdate"), cheque.chequeDate.toString(Qt::ISODate)},
                                   {QStringLiteral("amt"), cheque.amount},
                                   {QStringLiteral("bank"), cheque.accountLabel},
                                   {QStringLiteral("ref"), cheque.reference},
                                   {QStringLiteral("amtRec"), 0},
                                   {QStringLiteral("cno"), cheque.chequeNumber},
                                   {QStringLiteral("userAutokey"), cheque.userKey},
                                   {QStringLiteral("status"), cheque.status},
                                   {QStringLiteral("sec"), cheque.security ? QStringLiteral("1") : QStringLiteral("0")},
                                   {QStringLiteral("ref2"), QStringLiteral("")}, // empty text, not no value
                                   {QStringLiteral("bankname"), QStringLiteral("-")}});
    if (error)
        *error = r.ok ? QString() : r.error;
    return r.ok ? r.lastInsertId : QVariant();
}

qint32 LastIssuedChequeNo(qint32 key)
{
    // Only issued cheques count (amtRec 0); the newest is the highest counter key.
    const SqlResult r = RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE AccAutokey = ? AND amtRec = 0 "
                                              "ORDER BY CAutokey DESC LIMIT 1"),
                               {key});
    if (!r.ok || r.isEmpty())
        return 0;
    bool ok = false;
    const qint32 n = r.first().text(0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool ChequeNumberExists(qint32 accountKey, qint64 number, QString *error)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE accautokey = ? AND cno = ?"),
                               {accountKey, number});
    if (error)
        *error = r.ok ? QString() : r.error;
    return r.scalar(0).toLongLong() > 0;
}

ChequeSums SumChequeAmounts(bool upToDate, qint32 accountKey, const QDate &date, QString *error)
{
    const QString day = date.toString(Qt::ISODate);
    ChequeSums sums;
    SqlResult r;
    if (upToDate) {
        r = RunSql(QStringLiteral("SELECT SUM(amt), SUM(amtRec) FROM tblChequeDet "
                                  "WHERE accautokey = ? AND substr(cdate, 1, 10) <= ?"),
                   {accountKey, day});
        const SqlRow row = r.rows.value(0);
        sums.paid = row.at(0);
        sums.received = row.at(1);
    } else {
        r = RunSql(QStringLiteral("SELECT SUM(amt) FROM tblChequeDet "
                                  "WHERE accautokey = ? AND substr(cdate, 1, 10) = ?"),
                   {accountKey, day});
        sums.paid = r.scalar();
    }
    if (error)
        *error = r.ok ? QString() : r.error;
    return sums;
}

#include "storage/importrows.h"
#include "base/valuecodec.h"

#include "storage/database.h"
#include "storage/dataaccess.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// How often the callback hears of the rows done.
constexpr int kProgressStep = 500;

template <class T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Runs `bind` for each row on one prepared statement inside one transaction.
template <class Row, class Bind>
ImportWrite writeAll(const QString &sql, const QList<Row> &rows, const ImportProgress &progress, Bind bind)
{
    ImportWrite result;
    QSqlDatabase db = MainConnection();
    SqlTransaction tx(db);
    if (!tx.isActive()) {
        result.error = DescribeDatabaseError(db.lastError(), db);
        return result;
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        result.error = DescribeDatabaseError(q.lastError(), db);
        return result;
    }
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress && i % kProgressStep == 0 && !progress(i, total)) {
            result.cancelled = true;
            return result; // the transaction rolls back
        }
        bind(q, rows.at(i));
        if (!q.exec()) {
            result.error = DescribeDatabaseError(q.lastError(), db);
            return result;
        }
    }
    if (progress && !progress(total, total)) {
        result.cancelled = true;
        return result;
    }
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        result.error = committed.error();
        return result;
    }
    result.written = total;
    return result;
}

} // namespace

ImportWrite AppendImportedCheques(const QList<ImportedCheque> &cheques, const ImportTarget &target,
                                  const ImportProgress &progress)
{
    return writeAll(QStringLiteral("INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, "
                                   "ref, cno, userAutokey, spareNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    cheques, progress, [&target](QSqlQuery &q, const ImportedCheque &c) {
                        q.bindValue(0, target.accountKey);
                        q.bindValue(1, target.companyKey);
                        q.bindValue(2, c.party);
                        q.bindValue(3, c.entered ? QVariant(c.entered->toString(Qt::ISODate)) : QVariant());
                        q.bindValue(4, c.chequeDate ? QVariant(c.chequeDate->toString(Qt::ISODate)) : QVariant());
                        q.bindValue(5, orNull(c.amount));
                        q.bindValue(6, target.accountLabel);
                        q.bindValue(7, c.reference);
                        q.bindValue(8, orNull(c.number));
                        q.bindValue(9, target.userKey);
                    });
}

ImportWrite AppendImportedPayees(const QStringList &names, qint32 companyKey, const ImportProgress &progress)
{
    return writeAll(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')"),
                    names, progress, [companyKey](QSqlQuery &q, const QString &name) {
                        q.bindValue(0, companyKey);
                        q.bindValue(1, name);
                    });
}

Result<QList<AccountRegisterRow>> AccountRegisterRows(qint32 companyKey, qint32 accountKey)
{
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT CAutokey, party, odate, cdate, bank, cno, amt, ref FROM tblChequeDet "
                             "WHERE compAutokey = ? AND AccAutokey = ? ORDER BY CAutokey"));
    q.addBindValue(companyKey);
    q.addBindValue(accountKey);
    if (!q.exec())
        return Failure{DescribeDatabaseError(q.lastError(), MainConnection())};
    QList<AccountRegisterRow> rows;
    while (q.next()) {
        AccountRegisterRow r;
        r.key = q.value(0).toLongLong();
        r.party = q.value(1).toString();
        r.entered = codec::FromStoredDate(q.value(2));
        r.chequeDate = codec::FromStoredDate(q.value(3));
        r.bank = q.value(4).toString();
        r.number = q.value(5);
        r.amount = q.value(6);
        r.reference = q.value(7).toString();
        rows << r;
    }
    return rows;
}

#include "storage/importrows.h"
#include "base/valuecodec.h"

#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/dataaccess.h"
#include "storage/payees.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// How often the callback hears of the rows done.
constexpr int kProgressStep = 500;

template <class T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// The rows of a copy go first into a temporary table of a connection of the
// copy's own, while the progress window lets the program run on: that table
// is no part of the database file, so a cheque saved meanwhile through the
// shared connection is stored at once, and a Cancel drops only the copy's
// own rows. The file is locked only for the one statement that moves the
// staged rows over at the end, with no window serviced meanwhile.
class CopyConnection
{
public:
    CopyConnection()
        : m_name(QStringLiteral("copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const Result<QSqlDatabase> opened = OpenPrivateConnection(m_name);
        if (opened.ok())
            m_db = opened.value();
        else
            m_error = opened.error();
    }
    ~CopyConnection()
    {
        m_db = QSqlDatabase();
        ClosePrivateConnection(m_name); // its temporary table goes with it
    }
    CopyConnection(const CopyConnection &) = delete;
    CopyConnection &operator=(const CopyConnection &) = delete;

    QSqlDatabase db() const { return m_db; }
    QString error() const { return m_error; }
    bool run(const QString &sql)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        m_error = DescribeDatabaseError(q.lastError(), m_db);
        return false;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

// One copy: the staging table's columns, how a row is staged and how the
// staged rows go into the register (with their values bound by `bindFinal`).
struct CopyPlan
{
    QString stageColumns;
    QString stageInsert;
    QString finalInsert;
};

template <class Row, class Bind, class BindFinal>
ImportWrite stageAndWrite(const CopyPlan &plan, const QList<Row> &rows, const ImportProgress &progress, Bind bind,
                          BindFinal bindFinal)
{
    ImportWrite result;
    CopyConnection copy;
    if (!copy.error().isEmpty()) {
        result.error = copy.error();
        return result;
    }
    // "BEGIN" only: the staging statements touch the temporary table alone,
    // so the database file takes no lock from them.
    if (!copy.run(QStringLiteral("CREATE TEMP TABLE importStage (seq INTEGER PRIMARY KEY, %1)").arg(plan.stageColumns))
        || !copy.run(QStringLiteral("BEGIN"))) {
        result.error = copy.error();
        return result;
    }
    QSqlQuery stage(copy.db());
    if (!stage.prepare(plan.stageInsert)) {
        result.error = DescribeDatabaseError(stage.lastError(), copy.db());
        return result;
    }
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        if (progress && i % kProgressStep == 0 && !progress(i, total)) {
            result.cancelled = true;
            return result; // the staged rows go with the connection
        }
        bind(stage, rows.at(i));
        if (!stage.exec()) {
            result.error = DescribeDatabaseError(stage.lastError(), copy.db());
            return result;
        }
    }
    stage.finish();
    if (!copy.run(QStringLiteral("COMMIT"))) {
        result.error = copy.error();
        return result;
    }
    if (progress && !progress(total, total)) {
        result.cancelled = true;
        return result;
    }
    SqlTransaction tx(copy.db());
    if (!tx.isActive()) {
        result.error = tx.error();
        return result;
    }
    QSqlQuery move(copy.db());
    if (!move.prepare(plan.finalInsert)) {
        result.error = DescribeDatabaseError(move.lastError(), copy.db());
        return result;
    }
    bindFinal(move);
    if (!move.exec()) {
        result.error = DescribeDatabaseError(move.lastError(), copy.db());
        return result;
    }
    const int moved = move.numRowsAffected();
    move.finish();
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        result.error = committed.error();
        return result;
    }
    result.written = moved;
    result.alreadyThere = total - moved;
    return result;
}

} // namespace

Result<int> ImportAccountPlaces(qint32 accountKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ? "
                                              "ORDER BY BSAutokey LIMIT 1"),
                               {accountKey});
    if (!r.ok)
        return Failure{r.error};
    return codec::FractionPlaces(r.isEmpty() ? QString() : r.first().text(0));
}

ImportWrite AppendImportedCheques(const QList<ImportedCheque> &cheques, const ImportTarget &target,
                                  const ImportProgress &progress)
{
    // The older program's cheques are issued cheques (amtRec 0, the column's
    // value where the older database gave none), so their numbers stay held.
    // A row of the account with the same number, cheque date and amount is
    // already there (a copy made before): it is not stored a second time.
    // Rows that repeat each other in the old register are all stored. The
    // values compare as stored (ISO dates, amounts as the register keeps
    // them), so the account's date index finds them, however long the register.
    const CopyPlan plan{
        QStringLiteral("party TEXT, odate TEXT, cdate TEXT, amt REAL, ref TEXT, cno INTEGER"),
        QStringLiteral("INSERT INTO temp.importStage (party, odate, cdate, amt, ref, cno) VALUES (?, ?, ?, ?, ?, ?)"),
        QStringLiteral(
            "INSERT INTO main.tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, cno, "
            "userAutokey, spareNumber, amtRec) "
            "SELECT ?, ?, s.party, s.odate, s.cdate, s.amt, ?, s.ref, s.cno, ?, 0, 0 "
            "FROM temp.importStage s WHERE NOT EXISTS (SELECT 1 FROM main.tblChequeDet d "
            "WHERE d.AccAutokey = ? AND d.cdate IS s.cdate AND d.amt IS s.amt AND d.cno IS s.cno "
            "AND d.compAutokey = ?) ORDER BY s.seq")};
    return stageAndWrite(
        plan, cheques, progress,
        [](QSqlQuery &q, const ImportedCheque &c) {
            q.bindValue(0, c.party);
            q.bindValue(1, c.entered ? QVariant(codec::StoredDate(*c.entered)) : QVariant());
            q.bindValue(2, c.chequeDate ? QVariant(codec::StoredDate(*c.chequeDate)) : QVariant());
            q.bindValue(3, c.amount ? c.amount->stored() : QVariant());
            q.bindValue(4, c.reference);
            q.bindValue(5, orNull(c.number));
        },
        [&target](QSqlQuery &q) {
            for (const QVariant &v : {QVariant(target.accountKey), QVariant(target.companyKey),
                                      QVariant(target.accountLabel), QVariant(target.userKey),
                                      QVariant(target.accountKey), QVariant(target.companyKey)})
                q.addBindValue(v);
        });
}

Result<QList<HeldImportNumber>> ImportNumbersHeld(const QList<ImportedCheque> &cheques, const ImportTarget &target)
{
    // Issued as IssuedChequeHolding counts them; the rows compared as the
    // copy's "already there" test compares them (stored date text, stored amount).
    const SqlResult r = RunSql(QStringLiteral("SELECT c.CAutokey, c.cno, c.party, c.amt, c.cdate, c.status, "
                                              "c.amtRec = 0, c.compAutokey = ?, %1 FROM tblChequeDet c "
                                              "WHERE c.AccAutokey = ? AND c.cno > 0 ORDER BY c.CAutokey")
                                   .arg(AccountPlacesSql()),
                               {target.companyKey, target.accountKey});
    if (!r.ok)
        return Failure{r.error};
    QHash<qint64, HeldNumber> issued;
    QSet<QString> alreadyThere;
    auto same = [](qint64 number, const QVariant &date, const QVariant &amount) {
        return QStringLiteral("%1|%2|%3")
            .arg(number)
            .arg(date.isNull() ? QStringLiteral("-") : date.toString(),
                 amount.isNull() ? QStringLiteral("-") : QString::number(amount.toDouble(), 'g', 17));
    };
    for (const SqlRow &row : r.rows) {
        const qint64 number = row.at(1).toLongLong();
        if (row.at(7).toInt() == 1)
            alreadyThere.insert(same(number, row.at(4), row.at(3)));
        if (row.at(6).toInt() != 1 || issued.contains(number))
            continue;
        const Result<HeldNumber> held = ReadHeldNumber(row.at(0), row.at(2), row.at(3), row.at(4), row.at(5), row.at(8));
        if (!held.ok())
            return Failure{held.error()};
        issued.insert(number, held.value());
    }
    QList<HeldImportNumber> result;
    for (int i = 0; i < cheques.size(); ++i) {
        const ImportedCheque &c = cheques.at(i);
        if (!c.number || *c.number <= 0 || !issued.contains(*c.number))
            continue;
        const QVariant date = c.chequeDate ? QVariant(codec::StoredDate(*c.chequeDate)) : QVariant();
        if (alreadyThere.contains(same(*c.number, date, c.amount ? c.amount->stored() : QVariant())))
            continue;
        result.append({i, *c.number, c.party, issued.value(*c.number)});
    }
    return result;
}

ImportWrite AppendImportedPayees(const QStringList &names, qint32 companyKey, const ImportProgress &progress)
{
    NotePayeesWritten();
    const CopyPlan plan{QStringLiteral("partyname TEXT"),
                        QStringLiteral("INSERT INTO temp.importStage (partyname) VALUES (?)"),
                        QStringLiteral("INSERT INTO main.tblPartyName (compAutokey, partyname, active) "
                                       "SELECT ?, partyname, '1' FROM temp.importStage ORDER BY seq")};
    return stageAndWrite(
        plan, names, progress, [](QSqlQuery &q, const QString &name) { q.bindValue(0, name); },
        [companyKey](QSqlQuery &q) { q.bindValue(0, companyKey); });
}

Result<QList<AccountRegisterRow>> AccountRegisterRows(qint32 companyKey, qint32 accountKey)
{
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    // The amounts as doubles rather than the driver's text: Amount reads
    // either exactly, a double without parsing.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    q.prepare(QStringLiteral("SELECT CAutokey, party, odate, cdate, bank, cno, amt, ref FROM tblChequeDet "
                             "WHERE compAutokey = ? AND AccAutokey = ? ORDER BY CAutokey"));
    q.addBindValue(companyKey);
    q.addBindValue(accountKey);
    if (!q.exec())
        return Failure{DescribeDatabaseError(q.lastError(), MainConnection())};
    QList<AccountRegisterRow> rows;
    while (q.next()) {
        AccountRegisterRow r;
        const Result<qint64> key = ReadLongKey(q.value(0));
        if (!key.ok())
            return Failure{key.error()};
        r.key = key.value();
        r.party = q.value(1).toString();
        r.entered = codec::FromStoredDate(q.value(2));
        r.chequeDate = codec::FromStoredDate(q.value(3));
        r.bank = q.value(4).toString();
        r.number = q.value(5);
        if (const QVariant amount = q.value(6); !amount.isNull())
            r.amount = Amount::fromStored(amount, kReadBackPlaces);
        r.reference = q.value(7).toString();
        rows << r;
    }
    return rows;
}

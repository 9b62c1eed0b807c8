/*
 * Builds the contract-list query for one company, runs it through RunSql and reads each row by
 * column position into a ContractRow. The SELECT starts with a fixed date range and company key;
 * each filter that is set then adds its own condition and its bound value together, so the
 * placeholders and the parameter list stay in the same order. The two list helpers only pass on
 * other storage calls, sorting the account labels.
 */
#include "base/valuecodec.h"
#include "storage/contracts.h"
#include "storage/registerquery.h"
#include "storage/cheques.h"

#include "storage/dataaccess.h"

Result<QList<ContractRow>> ListContracts(const ContractFilter &f)
{
    // Dates are ISO text (a time may follow): the range runs up to the day
    // after `to`, so both ends are included and a start after the end lists
    // nothing.
    QString sql = QStringLiteral(
        "SELECT tblChequeDet.CAutokey, tblChequeDet.rvno, tblChequeDet.party, tblChequeDet.cdate, tblChequeDet.bank, "
        "tblChequeDet.cno, tblChequeDet.amt, tblLogin.username1, tblChequeDet.ref, tblChequeDet.amtRec, "
        "tblChequeDet.status, tblChequeDet.ref2, tblChequeDet.fromDate, tblChequeDet.toDate, tblChequeDet.isSubmitted "
        "FROM tblChequeDet INNER JOIN tblLogin ON tblChequeDet.userAutokey = tblLogin.UserAutokey "
        "WHERE tblChequeDet.cdate >= ? AND tblChequeDet.cdate < ? AND tblChequeDet.compAutokey = ?");
    // The values follow the placeholders' order: start date, day after the end, company key. With
    // `to` as day D, the upper bound is D+1, so a stored text such as "D 14:30" still sorts below
    // it.
    SqlParams params{codec::StoredDate(f.from), codec::StoredDate(f.to.addDays(1)), f.companyKey};
    if (f.bank) {
        sql += QStringLiteral(" AND tblChequeDet.bank = ?");
        params << *f.bank;
    }
    if (f.payee) {
        sql += QStringLiteral(" AND tblChequeDet.party = ?");
        params << *f.payee;
    }
    // Typed wildcards keep their meaning, as in any search box of the program.
    if (!f.owner.isEmpty()) {
        // The clause is added only for a non-empty owner. LIKE on a null ref gives null, so even
        // an always-matching pattern would drop rows whose ref is null.
        sql += QStringLiteral(" AND tblChequeDet.ref LIKE '%' || ? || '%'");
        params << f.owner;
    }
    if (!f.customer.isEmpty()) {
        sql += QStringLiteral(" AND tblChequeDet.ref2 LIKE '%' || ? || '%'");
        params << f.customer;
    }
    if (f.submitted) {
        sql += QStringLiteral(" AND tblChequeDet.isSubmitted = ?");
        // The flag is stored as the text '1' or '0', so it is bound as text rather than as a bool.
        params << (*f.submitted ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (f.status) {
        sql += QStringLiteral(" AND tblChequeDet.status = ?");
        params << *f.status;
    }
    // CAutokey breaks ties between rows of the same date, so rows of one day keep a fixed order
    // from one listing to the next.
    sql += QStringLiteral(" ORDER BY tblChequeDet.cdate ASC, tblChequeDet.CAutokey ASC");

    const SqlResult r = RunSql(sql, params);
    if (!r.ok)
        return Failure{r.error};
    QList<ContractRow> rows;
    rows.reserve(r.count());
    for (const SqlRow &row : r.rows) {
        ContractRow c;
        // Positions here must match the SELECT's column order: adding or moving a column means
        // changing both places.
        c.key = row.at(0).toLongLong();
        c.rvno = row.at(1);
        c.party = row.text(2);
        c.chequeDate = row.at(3);
        c.bank = row.text(4);
        c.chequeNumber = row.at(5);
        c.paid = Amount::fromStored(row.at(6), kReadBackPlaces);
        c.userName = row.text(7);
        c.reference = row.at(8);
        c.received = Amount::fromStored(row.at(9), kReadBackPlaces);
        c.status = row.text(10);
        c.reference2 = row.at(11);
        c.fromDate = row.at(12);
        c.toDate = row.at(13);
        c.submitted = row.at(14);
        rows.append(c);
    }
    return rows;
}

QStringList ContractAccountLabels(qint32 companyKey)
{
    // A failed read offers no account, as an empty list of them does.
    QStringList labels = CompanyAccountLabels(companyKey).valueOr({});
    // Sorted here, whatever order CompanyAccountLabels gives them.
    labels.sort();
    return labels;
}

QStringList ContractPayees(qint32 companyKey)
{
    return RegisterPayees(companyKey);
}


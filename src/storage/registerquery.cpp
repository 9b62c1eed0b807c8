#include "storage/registerquery.h"
#include "base/valuecodec.h"
#include "storage/cheques.h"

#include "storage/accounts.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/dataaccess.h"
#include "storage/storedamount.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>


namespace {

// The cheque date that stands for "no date": a security cheque.
const QDate kSecurityDate(2000, 1, 1);

// Sums of the list: past what an amount holds they are refused, never wrapped.
// A message names the row that stopped them, never its figure: a stored
// 1e300 would be three hundred digits long.
const QString kSumTooLarge = QStringLiteral("The totals of this list are larger than an amount can hold: they are "
                                            "left empty.");
const QString kBroughtTooLarge = QStringLiteral("The sums brought forward from before this period are larger than an "
                                                "amount can hold: they, the balances and the totals are left empty.");

// "cheque 000095 to Harbour on A-1", as far as the row says.
QString rowNamed(const QVariant &number, const QString &party, const QString &account)
{
    QString text = number.isNull() || number.toString().trimmed().isEmpty()
                       ? QStringLiteral("the cheque without a number")
                       : QStringLiteral("cheque %1").arg(number.toLongLong(), 6, 10, QLatin1Char('0'));
    if (!party.isEmpty())
        text += QStringLiteral(" to ") + party;
    if (!account.isEmpty())
        text += QStringLiteral(" on ") + account;
    return text;
}

// The row of that key named so; "a cheque" when it cannot be read.
QString rowNamed(qint32 key)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT cno, party, bank FROM tblChequeDet WHERE CAutokey = ?"), {key});
    if (!r.ok || r.isEmpty())
        return QStringLiteral("a cheque");
    return rowNamed(r.first().at(0), r.first().text(1), r.first().text(2));
}

QString amountPastLimit(const QString &row)
{
    return QStringLiteral("The amount of %1 is larger than an amount can hold: it is shown as stored, and the "
                          "totals and the balances from its row on are left empty.")
        .arg(row);
}

QString sumPastLimitAt(const QString &row)
{
    return QStringLiteral("The sums of this list grow larger than an amount can hold at %1: the totals and the "
                          "balances from that row on are left empty.")
        .arg(row);
}

QString broughtPastLimit(const QString &row)
{
    return QStringLiteral("The amount of %1, before this period, is larger than an amount can hold: the sums brought "
                          "forward, the balances and the totals are left empty.")
        .arg(row);
}

// A row's two amounts; one past what an amount holds counts as none and
// keeps its figure as stored for its cell.
void readAmounts(RegisterRow &row, const QVariant &paid, const QVariant &received, int places)
{
    const std::optional<RegisterAmount> p = RegisterAmount::readStored(paid, places);
    const std::optional<RegisterAmount> r = RegisterAmount::readStored(received, places);
    row.paid = p.value_or(RegisterAmount{0, places});
    row.received = r.value_or(RegisterAmount{0, places});
    if (!p)
        row.paidAsStored = StoredNumberText(paid, places);
    if (!r)
        row.receivedAsStored = StoredNumberText(received, places);
}

RegisterAmount sumOf(const RegisterAmount &a, const RegisterAmount &b, bool *overflow)
{
    const std::optional<RegisterAmount> s = a.plus(b);
    if (!s)
        *overflow = true;
    return s.value_or(a);
}

RegisterAmount differenceOf(const RegisterAmount &a, const RegisterAmount &b, bool *overflow)
{
    const std::optional<RegisterAmount> d = a.minus(b);
    if (!d)
        *overflow = true;
    return d.value_or(a);
}

// The columns each statement over the list's rows reads; the conditions and
// the order come from BuildRegisterStatements.
const QString kListColumns = QStringLiteral(
    "SELECT c.CAutokey, c.odate, c.party, c.cdate, c.bank, c.cno, c.amt, l.username1, c.ref, c.amtRec, "
    "c.status, c.ref2");
// With the keys, a digest of what a write from a row compares (number,
// account, payee, cheque date, status, amounts as stored): a row never shown is then
// still held to what the list read of it.
const QString kRowDigest =
    QStringLiteral("register_row_digest(c.cno, c.AccAutokey, c.bank, c.party, c.cdate, c.status, c.amt, c.amtRec)");
const QString kKeysColumns = QStringLiteral("SELECT c.CAutokey, c.amt, c.amtRec, ") + kRowDigest;
// A row whose user is gone is listed nowhere, nor counted.
const QString kListFrom = QStringLiteral(" FROM tblChequeDet c INNER JOIN tblLogin l ON c.userAutokey = l.UserAutokey");
// Sums in whole numbers, so a decade of cheques adds up exactly whatever the
// accounts' fractions: each amount's whole units, summed in two parts
// (billions and the rest) that SQLite's integer sum cannot overrun, and its
// fraction in thousandths (taken apart from the whole units, since an amount
// times 1000 is past what a double holds exactly). Paid, then received; the
// last column counts the amounts past what an amount holds, which no sum can
// take: they add nothing to the others, where an infinite one or one past
// 2^63 would turn into SQLite's largest integer and overrun its sum.
const QString kBroughtColumns = [] {
    const auto sums = [](const QString &column) {
        const QString v = QStringLiteral("(CASE WHEN ABS(%1) < 1e15 THEN %1 END)").arg(column);
        return QStringLiteral("SUM(CAST(%1 AS INTEGER) / 1000000000), SUM(CAST(%1 AS INTEGER) % 1000000000), "
                              "SUM(CAST(ROUND((%1 - CAST(%1 AS INTEGER)) * 1000) AS INTEGER)), ")
            .arg(v);
    };
    return QStringLiteral("SELECT ") + sums(QStringLiteral("c.amt")) + sums(QStringLiteral("c.amtRec"))
           + QStringLiteral("SUM(ABS(c.amt) >= 1e15 OR ABS(c.amtRec) >= 1e15)");
}();
// The rows before the period, counted no more than the list shows them.
const QString kBroughtRows = QStringLiteral("c.userAutokey IN (SELECT UserAutokey FROM tblLogin) AND ");

// A statement of these columns over the rows, in the list's order or
// (backwards) from its end.
QString selectOf(const QString &columns, const QString &from, const QString &where, const QStringList &order = {},
                 bool backwards = false)
{
    QString sql = columns + from + QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ")
               + (backwards ? order.join(QStringLiteral(" DESC, ")) + QStringLiteral(" DESC") : order.join(QStringLiteral(", ")));
    return sql;
}

QString iso(const QDate &d)
{
    return codec::StoredDate(d);
}

bool isAll(const QString &text)
{
    return text == kRegisterAll;
}

// Conditions joined by AND with their values in order. The keys of the
// list may be read with a condition written otherwise (the same rows, a
// better plan): `keys` holds the conditions as they are read.
struct Conditions
{
    QStringList text, keys;
    QVariantList params;

    void add(const QString &condition, const QVariantList &values = {}, const QString &asKeysRead = {})
    {
        text << condition;
        keys << (asKeysRead.isEmpty() ? condition : asKeysRead);
        params << values;
    }
    // A date stored with a time after it still falls on its day; `walked`
    // marks the column so no index on it is taken for these rows.
    void between(const QString &column, const QDate &from, const QDate &to, bool walked = false)
    {
        const QString range = QStringLiteral("%1 >= ? AND %1 < ?");
        add(range.arg(column), {iso(from), codec::StoredDayEnd(to)},
            walked ? range.arg(QLatin1Char('+') + column) : QString());
    }
    void onDay(const QString &column, const QDate &d) { between(column, d, d); }
    void contains(const QString &column, const QString &typed)
    {
        // Typed % and _ keep their meaning as wildcards.
        add(column + QStringLiteral(" LIKE ?"), {QStringLiteral("%") + typed + QStringLiteral("%")});
    }
    void noSecurity()
    {
        add(QStringLiteral("NOT (c.cdate >= ? AND c.cdate < ?)"), {iso(kSecurityDate), iso(kSecurityDate.addDays(1))});
    }
    QString joined() const { return text.join(QStringLiteral(" AND ")); }
    QString keysJoined() const { return keys.join(QStringLiteral(" AND ")); }
};

// A sum in its parts (whole units in billions and the rest, and thousandths)
// rounded half away from zero to the shown places; nothing when it does not fit.
std::optional<RegisterAmount> fromParts(const QVariant &billions, const QVariant &rest, const QVariant &thousandthParts,
                                        int places)
{
    const __int128 whole = __int128(billions.toLongLong()) * 1000000000 + rest.toLongLong();
    const __int128 thousandths = whole * 1000 + thousandthParts.toLongLong();
    const qint64 div = 1000 / Amount::scale(places);
    __int128 units = thousandths / div;
    const __int128 r = thousandths % div;
    if (2 * (r < 0 ? -r : r) >= div)
        units += thousandths < 0 ? -1 : 1;
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return RegisterAmount{qint64(units), places};
}

QDate dateOf(const QVariant &v)
{
    return codec::FromStoredDate(v);
}

} // namespace

Result<qint32> RegisterAccountKey(const QString &label, qint32 companyKey)
{
    return CompanyAccountKey(label, companyKey);
}

QString RegisterFractionFor(const QString &accountLabel, qint32 companyKey)
{
    if (isAll(accountLabel))
        return QStringLiteral("100");
    // Unread, the account counts as none: the default fraction.
    const qint32 key = RegisterAccountKey(accountLabel, companyKey).valueOr(0);
    if (key == 0)
        return QStringLiteral("100");
    const std::optional<QString> ar = ReadAccountFraction(key);
    return ar && !ar->isEmpty() ? *ar : QStringLiteral("100");
}

RegisterStatements BuildRegisterStatements(const RegisterFilter &f)
{
    Conditions list, bf;
    QStringList order;
    const bool anyAccount = isAll(f.account);
    const bool anyPayee = isAll(f.payee);
    // The account's rows by key, in the lists as in their sums, so a renamed
    // account keeps its older cheques. An empty or unknown label is no
    // account: -1 is no account's key (rows stored under none carry 0). An
    // account that cannot be read is none too, so no other account's rows
    // are listed; the list's own statement then meets the same failure.
    qint32 accountKey = anyAccount ? 0 : RegisterAccountKey(f.account, f.companyKey).valueOr(0);
    if (!anyAccount && accountKey == 0)
        accountKey = -1;

    RegisterStatements s;
    switch (f.tab) {
    case RegisterTab::DayWise:
        list.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        list.onDay(QStringLiteral("c.cdate"), f.date);
        if (!anyAccount)
            list.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        if (!anyPayee)
            list.add(QStringLiteral("c.party = ?"), {f.payee});
        order = {QStringLiteral("c.cdate"), QStringLiteral("c.CAutokey")};

        bf.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        if (!anyAccount)
            bf.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        bf.add(QStringLiteral("c.cdate < ?"), {iso(f.date)});
        bf.noSecurity();
        if (!anyPayee)
            bf.add(QStringLiteral("c.party = ?"), {f.payee});
        break;
    case RegisterTab::Interval:
        list.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        if (!anyAccount)
            list.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        // Over more than a year the period holds much of the register: its
        // keys are read walking the entry-date index in list order, which
        // beats sorting that many rows found through the cheque-date index
        // (and without statistics the planner cannot tell the two apart).
        list.between(QStringLiteral("c.cdate"), f.from, f.to, f.from.isValid() && f.from.daysTo(f.to) > 366);
        if (!anyPayee)
            list.add(QStringLiteral("c.party = ?"), {f.payee});
        if (!f.reference.isEmpty())
            list.contains(QStringLiteral("c.ref"), f.reference);
        if (!f.customer.isEmpty())
            list.contains(QStringLiteral("c.ref2"), f.customer);
        if (!isAll(f.status))
            list.add(QStringLiteral("c.status = ?"), {f.status});
        order = {QStringLiteral("c.odate"), QStringLiteral("c.CAutokey")};

        bf.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        if (!anyAccount)
            bf.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        bf.add(QStringLiteral("c.cdate < ?"), {iso(f.from)});
        bf.noSecurity();
        if (!anyPayee)
            bf.add(QStringLiteral("c.party = ?"), {f.payee});
        // Only a typed owner narrows the sums, as it narrows the list: an
        // always-present LIKE would drop the rows without one from the sums.
        if (!f.reference.isEmpty())
            bf.contains(QStringLiteral("c.ref"), f.reference);
        break;
    case RegisterTab::Prepared:
        list.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        list.onDay(QStringLiteral("c.odate"), f.date);
        if (!anyAccount)
            list.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        if (!anyPayee)
            list.add(QStringLiteral("c.party = ?"), {f.payee});
        if (!isAll(f.status))
            list.add(QStringLiteral("c.status = ?"), {f.status});
        // By the cheque's day, not its time of day.
        order = {QStringLiteral("substr(c.cdate, 1, 10)"), QStringLiteral("c.CAutokey")};
        break;
    case RegisterTab::Find:
        list.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        if (f.chequeNumber)
            list.add(QStringLiteral("c.cno = ?"), {*f.chequeNumber});
        if (!f.reference.isEmpty())
            list.contains(QStringLiteral("c.ref"), f.reference);
        if (!f.customer.isEmpty())
            list.contains(QStringLiteral("c.ref2"), f.customer);
        // The few cheques of a number are sorted after the seek: ordering by
        // the bare columns would let the planner walk the date index of every
        // cheque instead. A search by owner or customer alone reads the whole
        // company anyway, and does that best along the date index in list
        // order; with the sort left for later it would fetch every row out of
        // order through whichever index holds the company.
        order = f.chequeNumber ? QStringList{QStringLiteral("+c.cdate"), QStringLiteral("+c.CAutokey")}
                               : QStringList{QStringLiteral("c.cdate"), QStringLiteral("c.CAutokey")};
        // Its count and sums read the rows in that order too, not through
        // the company's other indexes row by row out of the table.
        s.sumInListOrder = !f.chequeNumber;
        break;
    case RegisterTab::Security:
        list.add(QStringLiteral("c.compAutokey = ?"), {f.companyKey});
        if (!anyAccount)
            list.add(QStringLiteral("c.AccAutokey = ?"), {accountKey});
        list.between(QStringLiteral("c.cdate"), f.from, f.to);
        list.add(QStringLiteral("c.sec = '1'"));
        if (!anyPayee)
            list.add(QStringLiteral("c.party = ?"), {f.payee});
        order = {QStringLiteral("c.cdate"), QStringLiteral("c.CAutokey")};
        break;
    }

    s.listWhere = list.joined();
    s.keysWhere = list.keysJoined();
    s.orderTerms = order;
    s.list = selectOf(kListColumns, kListFrom, s.listWhere, order);
    s.listParams = list.params;
    if (!bf.text.isEmpty()) {
        s.broughtWhere = kBroughtRows + bf.joined();
        s.broughtForward = selectOf(kBroughtColumns, QStringLiteral(" FROM tblChequeDet c"), s.broughtWhere);
        s.broughtParams = bf.params;
    }
    return s;
}

namespace {

// The sums brought forward cover the whole history before the period, which
// on years of cheques takes longer than a refresh should: they are kept for
// the statement and values they came from while the register stands as it
// was, and taken again after any change to it.
struct KeptSums
{
    QString sql;
    QVariantList params;
    RegisterState state;
    SqlRow sums; // as kBroughtColumns gives them
    bool valid = false;
};
KeptSums g_keptSums;
std::mutex g_keptSumsLock; // a list's reader takes them off the window's thread

// The sums brought forward as kBroughtColumns gives them; on a reader's own
// connection (`db`), of the register in the state `at` its read sees.
Result<SqlRow> broughtSums(const RegisterStatements &s, sqlite3 *db = nullptr, const RegisterState *at = nullptr)
{
    RegisterState state;
    const bool known = db ? at != nullptr : ReadRegisterState(&state);
    if (db && at)
        state = *at;
    {
        const std::lock_guard guard(g_keptSumsLock);
        const KeptSums &kept = g_keptSums;
        if (known && kept.valid && kept.state == state && kept.sql == s.broughtForward && kept.params == s.broughtParams)
            return kept.sums;
    }
    SqlRow row;
    if (db) {
        DirectStatement q(db, s.broughtForward, s.broughtParams);
        QVariantList values;
        if (q.next())
            for (int i = 0; i < 7; ++i)
                values << q.value(i);
        if (!q.ok())
            return Failure{q.error()};
        row = SqlRow({}, values);
    } else {
        const SqlResult bf = RunSql(s.broughtForward, s.broughtParams);
        if (!bf.ok) {
            const std::lock_guard guard(g_keptSumsLock);
            g_keptSums.valid = false;
            return Failure{bf.error};
        }
        row = bf.rows.value(0);
    }
    const std::lock_guard guard(g_keptSumsLock);
    g_keptSums = {s.broughtForward, s.broughtParams, state, row, known};
    return row;
}

// The first row before the period whose amount no sum can take, named.
QString firstPastLimitBefore(const RegisterStatements &s)
{
    const SqlResult r = RunSql(selectOf(QStringLiteral("SELECT c.cno, c.party, c.bank"), QStringLiteral(" FROM tblChequeDet c"),
                                        s.broughtWhere + QStringLiteral(" AND (ABS(c.amt) >= 1e15 OR ABS(c.amtRec) >= 1e15)"),
                                        {QStringLiteral("c.cdate"), QStringLiteral("c.CAutokey")})
                                   + QStringLiteral(" LIMIT 1"),
                               s.broughtParams);
    if (!r.ok || r.isEmpty())
        return QStringLiteral("a cheque");
    return rowNamed(r.first().at(0), r.first().text(1), r.first().text(2));
}

// The sums brought forward into the list's head; false with the error. When
// they cannot be added up, *sumsError says why and they stay empty.
// On a reader's own connection (`db`, in the state `at`), a row past the
// limit is not named (the window's connection names it): sumsError then
// only says the sums are no figures.
template <typename List>
bool addBroughtForward(const RegisterStatements &s, int places, List *out, QString *sumsError, sqlite3 *db = nullptr,
                       const RegisterState *at = nullptr)
{
    out->broughtBalance = {0, places};
    if (s.broughtForward.isEmpty())
        return true;
    const Result<SqlRow> sums = broughtSums(s, db, at);
    if (!sums.ok()) {
        out->error = sums.error();
        return false;
    }
    const SqlRow &row = sums.value();
    out->hasBroughtForward = true;
    if (row.at(6).toLongLong() > 0) {
        *sumsError = db ? kBroughtTooLarge : broughtPastLimit(firstPastLimitBefore(s));
        return true;
    }
    std::optional<RegisterAmount> paid, received;
    bool overflow = false;
    if (!row.at(0).isNull() && row.at(0).isValid()) {
        paid = fromParts(row.at(0), row.at(1), row.at(2), places);
        overflow = overflow || !paid;
    }
    if (!row.at(3).isNull() && row.at(3).isValid()) {
        received = fromParts(row.at(3), row.at(4), row.at(5), places);
        overflow = overflow || !received;
    }
    const RegisterAmount balance = overflow ? RegisterAmount{0, places}
                                            : differenceOf(received.value_or(RegisterAmount{0, places}),
                                                           paid.value_or(RegisterAmount{0, places}), &overflow);
    if (overflow) {
        *sumsError = kBroughtTooLarge;
        return true;
    }
    out->broughtPaid = paid;
    out->broughtReceived = received;
    out->broughtBalance = balance;
    return true;
}

// Nothing when the key does not fit: another row's key would come back.
std::optional<RegisterRow> rowOf(const QSqlQuery &q, int places)
{
    RegisterRow row;
    const std::optional<qint32> key = KeyIn(q.value(0));
    if (!key)
        return std::nullopt;
    row.key = *key;
    row.entered = dateOf(q.value(1));
    row.party = q.value(2).toString();
    row.chequeDate = dateOf(q.value(3));
    row.accountLabel = q.value(4).toString();
    row.chequeNumber = q.value(5).toLongLong();
    row.hasNumber = !q.value(5).isNull();
    row.hasPaid = !q.value(6).isNull();
    row.hasReceived = !q.value(9).isNull();
    readAmounts(row, q.value(6), q.value(9), places);
    row.userName = q.value(7).toString();
    row.reference = q.value(8).toString();
    row.status = q.value(10).toString();
    row.customer = q.value(11).toString();
    return std::optional<RegisterRow>(std::move(row));
}

} // namespace

namespace {

// Running sums of an index as its rows are read in list order.
struct IndexSums
{
    qint64 balance = 0, paid = 0, received = 0;
    bool summing = true;
};

// Drops what was read: the index lists no rows.
void clearRows(RegisterIndex &out)
{
    out.keys.clear();
    out.balances.clear();
    out.issued.clear();
    out.digests.clear();
    out.total = 0;
}

// Reads the statement's rows (key, paid, received) onto the index. Summing
// stops at the first amount or sum that does not fit; the rows are still
// listed. False, with out.error, on a failure. Off the window's thread
// (`ownConnection`) a sum that stops is a failure too: the row that stopped
// it is named through the main connection, by the window's thread.
bool readIndexRows(DirectStatement &q, RegisterIndex &out, IndexSums &sums, bool ownConnection = false,
                   const std::function<void(const RegisterIndex &)> &step = {}, int stepRows = 4096)
{
    if (!q.ok()) {
        out.error = q.error();
        return false;
    }
    const int places = out.places;
    while (q.next()) {
        const std::optional<RegisterAmount> p = RegisterAmount::readStored(q.value(1), places);
        const std::optional<RegisterAmount> r = RegisterAmount::readStored(q.value(2), places);
        const std::optional<qint32> key = KeyIn(q.value(0));
        if (!key) {
            out.error = ReadKey(q.value(0)).error();
            return false;
        }
        out.issued.append(r && r->isZero() && !q.value(1).isNull());
        out.digests.append(q.value(3).toLongLong());
        if (ownConnection && (!p || !r)) {
            out.error = QStringLiteral("An amount does not fit.");
            return false;
        }
        if (sums.summing && (!p || !r)) {
            sums.summing = false;
            out.sumsError = amountPastLimit(rowNamed(*key));
        }
        if (sums.summing && (__builtin_add_overflow(sums.balance, r->units, &sums.balance)
                             || __builtin_sub_overflow(sums.balance, p->units, &sums.balance)
                             || __builtin_add_overflow(sums.paid, p->units, &sums.paid)
                             || __builtin_add_overflow(sums.received, r->units, &sums.received))) {
            sums.summing = false;
            if (ownConnection) {
                out.error = QStringLiteral("A sum does not fit.");
                return false;
            }
            out.sumsError = sumPastLimitAt(rowNamed(*key));
        }
        out.keys.append(*key);
        out.balances.append(sums.summing ? sums.balance : 0);
        if (sums.summing)
            out.balancesKnown = int(out.keys.size());
        if (step && out.keys.size() % stepRows == 0)
            step(out);
    }
    if (!q.ok()) {
        out.error = q.error();
        return false;
    }
    return true;
}

// The list's statement over keys and amounts alone.
QString indexStatement(const RegisterStatements &s)
{
    return selectOf(kKeysColumns, kListFrom, s.keysWhere, s.orderTerms);
}

// The list's count and sums taken by SQLite, each amount read as a row of
// the list reads it. Nothing when they cannot stand for the sums a read in
// list order gives: an amount that does not fit, or sums of the amounts'
// sizes (and those brought forward) large enough that some running sum
// might not fit in some order.
struct ListSums
{
    int count = 0;
    qint64 paid = 0, received = 0;
};
Result<std::optional<ListSums>> databaseSums(const RegisterStatements &s, const RegisterIndex &out,
                                             sqlite3 *db = nullptr)
{
    QVariantList params{out.places};
    params << s.listParams;
    // In list order the rows are read as the list reads them: the sort keeps
    // the planner from flattening the read into a walk of another index.
    DirectStatement q(db ? db : SqliteHandle(MainConnection()), s.sumInListOrder
                          ? QStringLiteral("SELECT count(*), stored_amount_sums(amt, amtRec, ?) FROM (")
                                + selectOf(QStringLiteral("SELECT c.amt, c.amtRec"), kListFrom, s.keysWhere, s.orderTerms)
                                + QStringLiteral(") AS listed")
                          : selectOf(QStringLiteral("SELECT count(*), stored_amount_sums(c.amt, c.amtRec, ?)"), kListFrom,
                                     s.listWhere),
                      params);
    if (!q.ok() || !q.next())
        return Failure{q.ok() ? QStringLiteral("The list's sums could not be read.") : q.error()};
    const qint64 count = q.value(0).toLongLong();
    const QStringList parts = q.text(1).split(QLatin1Char(' '));
    if (parts.size() != 5 || parts[0] != QLatin1String("1") || count > std::numeric_limits<int>::max())
        return std::optional<ListSums>();
    const __int128 absPaid = parts[3].toLongLong(), absReceived = parts[4].toLongLong();
    const __int128 bfPaid = out.broughtPaid ? out.broughtPaid->units : 0;
    const __int128 bfReceived = out.broughtReceived ? out.broughtReceived->units : 0;
    const __int128 bfBalance = out.broughtBalance.units;
    constexpr __int128 most = std::numeric_limits<qint64>::max();
    const auto size = [](__int128 v) { return v < 0 ? -v : v; };
    // Every running sum, and the balance the totals give, lies within these.
    if (size(bfPaid) + absPaid > most || size(bfReceived) + absReceived > most
        || size(bfBalance) + absPaid + absReceived > most || size(bfPaid) + size(bfReceived) + absPaid + absReceived > most)
        return std::optional<ListSums>();
    return std::optional<ListSums>(ListSums{int(count), qint64(bfPaid) + parts[1].toLongLong(),
                                            qint64(bfReceived) + parts[2].toLongLong()});
}

} // namespace

namespace {
std::mutex partsHookLock;
std::function<void()> partsHook;

void listPartsRead()
{
    std::function<void()> hook;
    {
        const std::lock_guard guard(partsHookLock);
        hook = partsHook;
    }
    if (hook)
        hook();
}
} // namespace

void SetRegisterListPartsHook(std::function<void()> hook)
{
    const std::lock_guard guard(partsHookLock);
    partsHook = std::move(hook);
}

namespace {
// What places a row in the list, kept with the list for the rows read later.
void placing(RegisterIndex &out, const RegisterStatements &s)
{
    out.listWhere = s.listWhere;
    out.listParams = s.listParams;
    out.orderTerms = s.orderTerms;
}

// The file's copy identity (see DatabaseCopyIdentity) on the main
// connection, or on a reader's own.
std::optional<quint64> fileIdentityOn(sqlite3 *db)
{
    quint64 id = 0;
    for (const char *field : {"PRAGMA user_version", "PRAGMA application_id"}) {
        DirectStatement q(db ? db : SqliteHandle(MainConnection()), QLatin1String(field), {});
        if (!q.next())
            return std::nullopt;
        id = (id << 32) | quint64(quint32(q.value(0).toLongLong()));
    }
    return id;
}

void endWhole(RegisterIndex &out, const IndexSums &sums);
RegisterIndex runIndex(const RegisterFilter &f, int firstRows);
void takeListSums(RegisterIndex &out, const ListSums &known, const RegisterStatements &s, const QString &restSql);
} // namespace

RegisterIndex RunRegisterIndex(const RegisterFilter &f, int firstRows)
{
    // One state of the register: a list read whole whose sums brought
    // forward and rows came from either side of a write is read again. A
    // list read in parts checks its own parts.
    for (int tries = 1;; ++tries) {
        RegisterState before, after;
        const bool known = ReadRegisterState(&before);
        RegisterIndex out = runIndex(f, firstRows);
        if (!known || !out.ok || out.restReader || tries == 3)
            return out;
        if (ReadRegisterState(&after) && after == before) {
            // Read whole in that one state: its rows read later are judged
            // against it (see ReadRegisterRows).
            out.readAt = before;
            out.readAtKnown = true;
            return out;
        }
    }
}

namespace {
RegisterIndex runIndex(const RegisterFilter &f, int firstRows)
{
    RegisterIndex out;
    const int places = f.places == 3 ? 3 : 2;
    out.places = places;
    out.filter = f;
    out.totalPaid = out.totalReceived = out.totalBalance = {0, places};
    const RegisterStatements s = BuildRegisterStatements(f);
    placing(out, s);
    out.fileIdentity = RegisterFileIdentity();
    // Read in parts, the sums brought forward, the list's sums and its first
    // part must all see the register as it stood: a change before the last
    // of them has the whole index read.
    if (firstRows >= 0)
        out.readAtKnown = ReadRegisterState(&out.readAt);
    if (!addBroughtForward(s, places, &out, &out.sumsError))
        return out;
    out.broughtKnown = out.sumsError.isEmpty();
    const QString keys = indexStatement(s);

    IndexSums sums;
    sums.balance = out.broughtBalance.units;
    sums.paid = out.broughtPaid ? out.broughtPaid->units : 0;
    sums.received = out.broughtReceived ? out.broughtReceived->units : 0;
    sums.summing = out.sumsError.isEmpty();

    if (firstRows >= 0 && sums.summing && out.readAtKnown) {
        QVariantList firstParams = s.listParams;
        firstParams << firstRows;
        DirectStatement first(keys + QStringLiteral(" LIMIT ?"), firstParams);
        if (!readIndexRows(first, out, sums)) {
            clearRows(out);
            return out;
        }
        // A list shorter than its first part is read whole already.
        if (out.keys.size() < firstRows) {
            endWhole(out, sums);
            return out;
        }
        // The whole list's keys are read off the window's thread while the
        // window sums it, so a user going past the first screen at once
        // seldom waits for a read of its own.
        const QString restSql = keys + QStringLiteral(" LIMIT -1 OFFSET ?");
        auto reader = std::make_shared<RegisterIndexRestReader>(restSql, s.listParams, out.broughtBalance.units, places);
        listPartsRead();
        const Result<std::optional<ListSums>> listSums = databaseSums(s, out);
        if (!listSums.ok()) {
            clearRows(out);
            out.error = listSums.error();
            return out;
        }
        RegisterState after;
        if (const std::optional<ListSums> &known = listSums.value();
            known && ReadRegisterState(&after) && after == out.readAt) {
            takeListSums(out, *known, s, restSql);
            out.restReader = std::move(reader);
            return out;
        }
        // Not summed by SQLite, or changed meanwhile: read whole below.
        clearRows(out);
        out.readAtKnown = false;
        out.balancesKnown = 0;
        out.sumsError.clear();
        sums = IndexSums{out.broughtBalance.units, out.broughtPaid ? out.broughtPaid->units : 0,
                         out.broughtReceived ? out.broughtReceived->units : 0, true};
    }

    // Read through SQLite itself: a ten-year list is a million rows of three
    // values, and a value made and copied twice per cell by the SQL module
    // costs more than reading the rows.
    DirectStatement q(keys, s.listParams);
    if (!readIndexRows(q, out, sums)) {
        clearRows(out);
        return out;
    }
    endWhole(out, sums);
    return out;
}

// A list read whole: its count and totals from its own rows.
void endWhole(RegisterIndex &out, const IndexSums &sums)
{
    const int places = out.places;
    out.total = int(out.keys.size());
    if (sums.summing) {
        out.totalPaid = {sums.paid, places};
        out.totalReceived = {sums.received, places};
        bool overflow = false;
        out.totalBalance = differenceOf(out.totalReceived, out.totalPaid, &overflow);
        if (overflow) {
            out.totalPaid = out.totalReceived = out.totalBalance = {0, places};
            out.sumsError = kSumTooLarge;
        }
    }
    out.ok = true;
}

} // namespace

Result<void> ReadRestOfRegisterIndex(RegisterIndex *index)
{
    RegisterIndex &out = *index;
    if (out.complete())
        return {};
    const int read = int(out.keys.size());
    RegisterState now;
    if (out.readAtKnown && ReadRegisterState(&now) && now == out.readAt) {
        // As the first part saw it: the rest follows on from its last row,
        // while no write comes between.
        IndexSums sums;
        sums.balance = out.balances.isEmpty() ? out.broughtBalance.units : out.balances.last();
        sums.summing = out.balancesKnown == read;
        out.keys.reserve(out.total);
        out.balances.reserve(out.total);
        out.issued.reserve(out.total);
        out.digests.reserve(out.total);
        QVariantList params = out.restParams;
        params << read;
        DirectStatement q(out.restSql, params);
        const bool rowsRead = readIndexRows(q, out, sums);
        RegisterState after;
        if (rowsRead && int(out.keys.size()) == out.total && ReadRegisterState(&after) && after == out.readAt)
            return {};
        out.keys.resize(read);
        out.balances.resize(read);
        out.issued.resize(read);
        out.digests.resize(read);
        out.balancesKnown = qMin(out.balancesKnown, read);
        if (!out.error.isEmpty()) {
            out.total = read;
            return Failure{out.error};
        }
    }
    // The register changed since the first part: its rest would be of
    // another list. The index ends with that part; the list is to be read
    // again whole.
    out.total = read;
    out.changed = true;
    return Failure{RegisterListChangedMessage()};
}

QString RegisterListChangedMessage()
{
    return QStringLiteral("The register was changed while this list was being read: it is read again as it now "
                          "stands.");
}

namespace {
std::mutex readerHookLock;
std::function<void(const std::atomic<bool> &)> readerStartHook;
std::function<void(int, const std::atomic<bool> &)> readerStepHook;
int readerStepRows = 0;
std::function<void()> readerSignalHook;

// A reader has woken the threads waiting on it; a test may hold it here.
void readerSignalled()
{
    std::function<void()> hook;
    {
        const std::lock_guard guard(readerHookLock);
        hook = readerSignalHook;
    }
    if (hook)
        hook();
}
} // namespace

void SetRegisterReaderSignalHook(std::function<void()> hook)
{
    const std::lock_guard guard(readerHookLock);
    readerSignalHook = std::move(hook);
}

void SetRegisterReaderStepHook(int rows, std::function<void(int reached, const std::atomic<bool> &stopped)> hook)
{
    const std::lock_guard guard(readerHookLock);
    readerStepRows = qMax(0, rows);
    readerStepHook = std::move(hook);
}

void SetRegisterReaderStartHook(std::function<void(const std::atomic<bool> &stopped)> hook)
{
    const std::lock_guard guard(readerHookLock);
    readerStartHook = std::move(hook);
}

struct RegisterIndexRestReader::Shared
{
    std::mutex lock;
    std::condition_variable ended;
    std::atomic<bool> done = false; // also looked at, unlocked, by a read from the list's end
    sqlite3 *handle = nullptr; // while the reader's connection is open
    std::atomic<bool> stopped = false;
    std::atomic<int> read = 0; // rows read so far
    // The keys, balances and flags read so far, handed over a step at a
    // time while the read goes on (takeReadSoFar).
    QList<qint32> keysSoFar;
    QList<qint64> balancesSoFar;
    QList<bool> issuedSoFar;
    QList<qint64> digestsSoFar;
    RegisterIndex rest; // keys, balances and flags after the first part
    // A reader of a whole list: its head, once read (headOver); what its
    // rest is read by once the sums brought forward are known; whether a
    // reader from the list's first row on reads it.
    std::optional<RegisterIndex> head;
    std::atomic<bool> headOver = false;
    std::optional<qint64> broughtBalance;
    QString restSql;
    QVariantList restParams;
    bool readFromStart = false;
};

namespace {
// The readers at work, so a restore can stop them first: each has the
// database open.
std::mutex readersLock;
std::vector<std::weak_ptr<RegisterIndexRestReader::Shared>> readersAtWork;
} // namespace

void StopRegisterReaders()
{
    std::vector<std::shared_ptr<RegisterIndexRestReader::Shared>> atWork;
    {
        const std::lock_guard guard(readersLock);
        for (const auto &reader : readersAtWork)
            if (const auto shared = reader.lock())
                atWork.push_back(shared);
        readersAtWork.clear();
    }
    for (const auto &shared : atWork) {
        std::unique_lock guard(shared->lock);
        shared->stopped = true;
        if (shared->handle)
            sqlite3_interrupt(shared->handle);
        shared->ended.wait(guard, [&shared] { return shared->done.load(); });
    }
}

RegisterIndexRestReader::RegisterIndexRestReader(const RegisterIndex &index) : m_shared(std::make_shared<Shared>())
{
    if (index.complete() || !index.ok || !index.readAtKnown || index.balancesKnown != int(index.keys.size())) {
        m_shared->done = true;
        m_shared->headOver = true;
        m_shared->rest.error = QStringLiteral("Nothing to read apart.");
        return;
    }
    m_from = int(index.keys.size());
    start(index.restSql, index.restParams,
          index.balances.isEmpty() ? index.broughtBalance.units : index.balances.last(), index.places, index.total);
}

RegisterIndexRestReader::RegisterIndexRestReader(const QString &restSql, const QVariantList &restParams,
                                                 qint64 broughtBalance, int places)
    : m_shared(std::make_shared<Shared>())
{
    start(restSql, restParams, broughtBalance, places, 0);
}

namespace {
// The read-only connection of a list's reader, its read begun: from here
// on it sees the register as it stands now, whatever is written after.
// Nothing when it cannot be had.
sqlite3 *openAtThisState(const QString &file, void *shared, int (*busy)(void *, int), int (*progress)(void *))
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_handler(db, busy, shared);
    sqlite3_progress_handler(db, 10000, progress, shared);
    AddRegisterRowDigest(db);
    if (sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
} // namespace

sqlite3 *RegisterIndexRestReader::openRead()
{
    const auto nothing = [this] {
        m_shared->done = true;
        m_shared->headOver = true;
        m_shared->rest.error = QStringLiteral("Nothing to read apart.");
        return nullptr;
    };
    // By its name, while the name still leads to the window's own file and
    // no restore is replacing it.
    const QString file = MainConnection().databaseName();
    RegisterState before, after;
    const bool known = ReadRegisterState(&before);
    if (file.isEmpty() || !known || !DatabaseMovedProblem(MainConnection()).isEmpty() || RestoreUnderWay())
        return nothing();
    // Its read begins here, on the window's thread, and its rows are read
    // within it: every row it gives is of the register as it stood now. Held
    // up by another program's lock it waits as the window's own reads do,
    // but gives up at once when stopped (a busy wait is not ended by an
    // interrupt); a stop between two of its steps ends the read too.
    sqlite3 *db = openAtThisState(
        file, m_shared.get(),
        [](void *context, int tries) {
            if (static_cast<Shared *>(context)->stopped.load())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return tries < 500 ? 1 : 0;
        },
        [](void *context) { return static_cast<Shared *>(context)->stopped.load() ? 1 : 0; });
    // The state the window's connection knows it by: no write came between
    // the two looks, so none between the first and the reader's read.
    if (db && ReadRegisterState(&after) && after == before && DatabaseMovedProblem(MainConnection()).isEmpty()
        && !RestoreUnderWay()) {
        m_at = before;
        m_atKnown = true;
    }
    if (!db)
        return nothing();
    {
        const std::lock_guard guard(m_shared->lock);
        m_shared->handle = db;
    }
    {
        const std::lock_guard guard(readersLock);
        std::erase_if(readersAtWork, [](const auto &reader) { return reader.expired(); });
        readersAtWork.push_back(m_shared);
    }
    return db;
}

namespace {

void readerStarts(const std::atomic<bool> &stopped)
{
    std::function<void(const std::atomic<bool> &)> hook;
    {
        const std::lock_guard guard(readerHookLock);
        hook = readerStartHook;
    }
    if (hook)
        hook(stopped);
}

// The keys, balances and flags of the list's rows from row `read` on, on
// the reader's connection; not ok when stopped or failed.
RegisterIndex readRestOn(sqlite3 *db, RegisterIndexRestReader::Shared &shared, const QString &sql,
                         QVariantList params, IndexSums sums, int places, int total, int read)
{
    RegisterIndex rest;
    rest.places = places;
    if (shared.stopped)
        return rest;
    if (total > read) {
        rest.keys.reserve(total - read);
        rest.balances.reserve(total - read);
        rest.issued.reserve(total - read);
        rest.digests.reserve(total - read);
    }
    params << read;
    DirectStatement q(db, sql, params);
    int stepRows = 4096;
    std::function<void(int, const std::atomic<bool> &)> hook;
    {
        const std::lock_guard guard(readerHookLock);
        stepRows = readerStepRows > 0 ? readerStepRows : stepRows;
        hook = readerStepHook;
    }
    // Each step's rows handed over as read, so the window can show them.
    const auto step = [&shared, &hook, read](const RegisterIndex &soFar) {
        {
            const std::lock_guard guard(shared.lock);
            const qsizetype from = shared.keysSoFar.size();
            shared.keysSoFar.append(soFar.keys.mid(from));
            shared.balancesSoFar.append(soFar.balances.mid(from));
            shared.issuedSoFar.append(soFar.issued.mid(from));
            shared.digestsSoFar.append(soFar.digests.mid(from));
            shared.read = int(soFar.keys.size());
        }
        shared.ended.notify_all();
        readerSignalled();
        if (hook)
            hook(read + int(soFar.keys.size()), shared.stopped);
    };
    if (readIndexRows(q, rest, sums, true, step, stepRows))
        rest.ok = true;
    return rest;
}

// The reader's read ends: its connection closed, its rest handed over.
void readerEnds(sqlite3 *db, RegisterIndexRestReader::Shared &shared, RegisterIndex rest)
{
    {
        const std::lock_guard guard(shared.lock);
        shared.handle = nullptr;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        const std::lock_guard guard(shared.lock);
        shared.rest = std::move(rest);
        shared.done = true;
        shared.headOver = true;
        shared.ended.notify_all();
    }
    readerSignalled();
}

// A list read in parts takes its count and totals from the database's sums,
// and what its rest is read by.
void takeListSums(RegisterIndex &out, const ListSums &known, const RegisterStatements &s, const QString &restSql)
{
    const int places = out.places;
    out.total = known.count;
    out.totalPaid = {known.paid, places};
    out.totalReceived = {known.received, places};
    out.totalBalance = {known.received - known.paid, places};
    out.restSql = restSql;
    out.endSql = selectOf(kKeysColumns, kListFrom, s.keysWhere, s.orderTerms, true);
    out.restParams = s.listParams;
    out.ok = true;
}

// The head of a list on a reader's connection, within its read of the
// register in the state `at`: the sums brought forward, the first rows'
// keys, the count and totals. Not ok where the window's read is to read it
// (a failure, a stop, sums that are no figures).
RegisterIndex headOn(sqlite3 *db, RegisterIndexRestReader::Shared &shared, const RegisterStatements &s,
                     const RegisterFilter &f, int firstRows, const RegisterState &at, IndexSums *sums)
{
    RegisterIndex out;
    const int places = f.places == 3 ? 3 : 2;
    out.places = places;
    out.filter = f;
    out.totalPaid = out.totalReceived = out.totalBalance = {0, places};
    out.readAt = at;
    out.readAtKnown = true;
    placing(out, s);
    out.fileIdentity = fileIdentityOn(db);
    if (!addBroughtForward(s, places, &out, &out.sumsError, db, &at) || !out.sumsError.isEmpty())
        return RegisterIndex();
    sums->balance = out.broughtBalance.units;
    sums->paid = out.broughtPaid ? out.broughtPaid->units : 0;
    sums->received = out.broughtReceived ? out.broughtReceived->units : 0;
    const QString keys = indexStatement(s);
    // From here a reader of the rest from the list's first row on can begin
    // (waitForHead begins it), reading while this one sums the list.
    {
        const std::lock_guard guard(shared.lock);
        shared.broughtBalance = out.broughtBalance.units;
        shared.restSql = keys + QStringLiteral(" LIMIT -1 OFFSET ?");
        shared.restParams = s.listParams;
    }
    shared.ended.notify_all();
    readerSignalled();
    QVariantList firstParams = s.listParams;
    firstParams << firstRows;
    DirectStatement first(db, keys + QStringLiteral(" LIMIT ?"), firstParams);
    if (!readIndexRows(first, out, *sums, true))
        return RegisterIndex();
    if (out.keys.size() < firstRows) {
        endWhole(out, *sums);
        return out;
    }
    listPartsRead();
    const Result<std::optional<ListSums>> listSums = databaseSums(s, out, db);
    if (!listSums.ok() || !listSums.value())
        return RegisterIndex();
    takeListSums(out, *listSums.value(), s, keys + QStringLiteral(" LIMIT -1 OFFSET ?"));
    return out;
}

} // namespace

void RegisterIndexRestReader::start(const QString &sql, const QVariantList &restParams, qint64 balance, int places,
                                    int total)
{
    sqlite3 *db = openRead();
    if (!db)
        return;
    IndexSums sums;
    sums.balance = balance;
    // Made on this thread, then used and closed on the reader's alone;
    // SQLite keeps the file's locks of the window's connection when it closes.
    m_worker = std::thread([shared = m_shared, db, sql, restParams, sums, places, total, read = m_from]() {
        readerStarts(shared->stopped);
        readerEnds(db, *shared, readRestOn(db, *shared, sql, restParams, sums, places, total, read));
    });
}

RegisterIndexRestReader::RegisterIndexRestReader(const RegisterFilter &filter, int firstRows)
    : m_shared(std::make_shared<Shared>())
{
    const RegisterStatements s = BuildRegisterStatements(filter);
    sqlite3 *db = openRead();
    if (!db)
        return;
    if (!m_atKnown || !AddStoredAmountSums(db)) {
        readerEnds(db, *m_shared, RegisterIndex());
        return;
    }
    m_from = qMax(0, firstRows);
    m_places = filter.places == 3 ? 3 : 2;
    m_worker = std::thread([shared = m_shared, db, s, filter, firstRows = m_from, at = m_at]() {
        readerStarts(shared->stopped);
        IndexSums sums;
        RegisterIndex head = shared->stopped ? RegisterIndex() : headOn(db, *shared, s, filter, firstRows, at, &sums);
        bool restFollows = head.ok && !head.complete();
        const int total = head.total;
        const QString restSql = head.restSql;
        // The window shows the head while the rest is read on, here unless
        // a reader from the list's first row on reads it.
        {
            const std::lock_guard guard(shared->lock);
            if (head.ok)
                shared->head = std::move(head);
            shared->headOver = true;
            restFollows = restFollows && !shared->readFromStart;
        }
        shared->ended.notify_all();
        readerSignalled();
        RegisterIndex rest;
        if (restFollows)
            rest = readRestOn(db, *shared, restSql, s.listParams, sums, filter.places == 3 ? 3 : 2, total, firstRows);
        else
            rest.error = QStringLiteral("Nothing to read apart.");
        readerEnds(db, *shared, std::move(rest));
    });
}

bool RegisterIndexRestReader::reading() const
{
    return m_worker.joinable();
}

bool RegisterIndexRestReader::waitForHead(int milliseconds)
{
    QString sql;
    QVariantList params;
    qint64 balance = 0;
    {
        std::unique_lock wait(m_shared->lock);
        const auto startable = [this] { return !m_fromStartTried && m_shared->broughtBalance.has_value(); };
        m_shared->ended.wait_for(wait, std::chrono::milliseconds(milliseconds),
                                 [&] { return m_shared->headOver.load() || startable(); });
        if (m_shared->headOver || !startable())
            return m_shared->headOver;
        m_fromStartTried = true;
        sql = m_shared->restSql;
        params = m_shared->restParams;
        balance = *m_shared->broughtBalance;
    }
    // The rest read from the list's first row on while the head is summed,
    // as a list read on the window's connection has it read: of use only in
    // the state the head's read sees.
    auto fromStart = std::make_shared<RegisterIndexRestReader>(sql, params, balance, m_places);
    {
        const std::lock_guard guard(m_shared->lock);
        if (m_shared->headOver || !fromStart->m_atKnown || !m_atKnown || fromStart->m_at != m_at)
            return m_shared->headOver;
        m_shared->readFromStart = true;
    }
    m_fromStart = std::move(fromStart);
    return false;
}

std::optional<RegisterIndex> RegisterIndexRestReader::takeHead()
{
    std::unique_lock wait(m_shared->lock);
    m_shared->ended.wait(wait, [this] { return m_shared->headOver.load(); });
    std::optional<RegisterIndex> head = std::move(m_shared->head);
    m_shared->head.reset();
    if (head && !head->complete())
        head->restReader = m_shared->readFromStart ? m_fromStart : shared_from_this();
    return head;
}

RegisterIndexRestReader::~RegisterIndexRestReader()
{
    stop();
    if (m_worker.joinable())
        m_worker.join();
}

void RegisterIndexRestReader::stop()
{
    const std::lock_guard guard(m_shared->lock);
    m_shared->stopped = true;
    if (m_shared->handle)
        sqlite3_interrupt(m_shared->handle);
}

namespace {

// The rows at a list's end read backwards on the window's connection, the
// balance after each from the list's closing balance back: reversed, they
// are the list's last rows.
struct ListEnd
{
    QList<qint32> keys;
    QList<qint64> balances;
    QList<bool> issued;
    QList<qint64> digests;
    qint64 balanceBefore = 0; // after the row before the first of them
};

} // namespace

Result<void> RegisterIndexRestReader::completeInto(RegisterIndex *index, int readFromEndPast)
{
    RegisterIndex &out = *index;
    if (out.complete())
        return {};
    const int read = int(out.keys.size());
    // The reader's rows are of the list's state when its read began there.
    const bool ofThisList = m_atKnown && out.readAtKnown && m_at == out.readAt && out.balancesKnown == read
                            && out.sumsError.isEmpty();
    // A long rest the reader is still reading is read from its end here
    // meanwhile, until the two meet: the list's closing balance is known
    // exactly, so each balance follows from the one after it. Only while
    // the register stands as the first part saw it, before and after.
    std::optional<ListEnd> end;
    RegisterState now;
    if (ofThisList && !m_shared->done && out.total - read > readFromEndPast && !out.endSql.isEmpty()
        && ReadRegisterState(&now) && now == out.readAt) {
        ListEnd back;
        qint64 balance = out.totalBalance.units;
        const int places = out.places;
        DirectStatement q(out.endSql, out.restParams);
        bool whole = q.ok();
        while (whole && q.next()) {
            const std::optional<RegisterAmount> p = RegisterAmount::readStored(q.value(1), places);
            const std::optional<RegisterAmount> r = RegisterAmount::readStored(q.value(2), places);
            const std::optional<qint32> key = KeyIn(q.value(0));
            qint64 change = 0;
            if (!key || !p || !r || __builtin_sub_overflow(r->units, p->units, &change)) {
                whole = false;
                break;
            }
            back.keys.append(*key);
            back.balances.append(balance);
            back.issued.append(r->isZero() && !q.value(1).isNull());
            back.digests.append(q.value(3).toLongLong());
            if (__builtin_sub_overflow(balance, change, &balance)) {
                whole = false;
                break;
            }
            // Met once the rows before these are read, here or by the reader.
            if ((back.keys.size() & 1023) == 0
                && (m_shared->done || qMax(read, m_from + m_shared->read) + back.keys.size() >= out.total))
                break;
        }
        back.balanceBefore = balance;
        if (whole && q.ok() && ReadRegisterState(&now) && now == out.readAt)
            end = std::move(back);
    }
    RegisterIndex rest;
    {
        std::unique_lock wait(m_shared->lock);
        // With the end read here, the reader has read what it is needed for.
        // Otherwise a long rest asked for before the reader got far is read
        // here instead, at once, while the register stands as the first
        // part saw it: waiting for a reader that started on a cold
        // connection would take longer.
        const qint64 left = qint64(out.total) - read;
        const qint64 readerLeft = qint64(out.total) - m_from - m_shared->read;
        if (!m_shared->done
            && (end
                || (left > 65536 && readerLeft > left / 2 + left && ReadRegisterState(&now) && now == out.readAt))) {
            m_shared->stopped = true;
            if (m_shared->handle)
                sqlite3_interrupt(m_shared->handle);
        }
        m_shared->ended.wait(wait, [this] { return m_shared->done.load(); });
        rest = std::move(m_shared->rest);
        m_shared->rest = RegisterIndex();
    }
    // The rows the reader got before it ended or was stopped are the list's,
    // in order. A reader that began before the window's part read that part
    // too: it must have seen the same rows there.
    const int overlap = read - m_from;
    if (ofThisList && overlap >= 0) {
        const int reached = m_from + int(rest.keys.size()); // the reader's rows end before this row
        const int common = qMin(read, reached);
        const bool agree = std::equal(out.keys.cbegin() + m_from, out.keys.cbegin() + common, rest.keys.cbegin())
                           && std::equal(out.balances.cbegin() + m_from, out.balances.cbegin() + common,
                                         rest.balances.cbegin());
        if (agree && rest.ok && !end && reached == out.total) {
            out.keys.append(rest.keys.mid(overlap));
            out.balances.append(rest.balances.mid(overlap));
            out.issued.append(rest.issued.mid(overlap));
            out.digests.append(rest.digests.mid(overlap));
            out.balancesKnown = out.total;
            return {};
        }
        // The rows known up to where the end's begin (the first part's, then
        // the reader's), which agree with the end's on every row both hold
        // and on the balance before its first.
        const int known = qMax(read, reached);
        const int endFrom = end ? out.total - int(end->keys.size()) : out.total;
        const auto keyAt = [&](int pos) { return pos < read ? out.keys[pos] : rest.keys[pos - m_from]; };
        const auto balanceAt = [&](int pos) { return pos < read ? out.balances[pos] : rest.balances[pos - m_from]; };
        bool meet = agree && end && endFrom >= 0 && endFrom <= known;
        for (int pos = endFrom; meet && pos < known; ++pos) {
            const qsizetype e = out.total - 1 - pos;
            meet = keyAt(pos) == end->keys[e] && balanceAt(pos) == end->balances[e];
        }
        if (meet)
            meet = (endFrom > 0 ? balanceAt(endFrom - 1) : out.broughtBalance.units) == end->balanceBefore;
        if (meet) {
            out.keys.reserve(out.total);
            out.balances.reserve(out.total);
            out.issued.reserve(out.total);
            out.digests.reserve(out.total);
            if (endFrom > read) {
                out.keys.append(rest.keys.mid(overlap, endFrom - read));
                out.balances.append(rest.balances.mid(overlap, endFrom - read));
                out.issued.append(rest.issued.mid(overlap, endFrom - read));
                out.digests.append(rest.digests.mid(overlap, endFrom - read));
            }
            for (qsizetype e = out.total - 1 - qMax(endFrom, read); e >= 0; --e) {
                out.keys.append(end->keys[e]);
                out.balances.append(end->balances[e]);
                out.issued.append(end->issued[e]);
                out.digests.append(end->digests[e]);
            }
            out.balancesKnown = out.total;
            return {};
        }
    }
    return ReadRestOfRegisterIndex(index);
}

bool RegisterIndexRestReader::takeReadSoFar(RegisterIndex *index, int rows, bool wait)
{
    RegisterIndex &out = *index;
    const int read = int(out.keys.size());
    if (!m_atKnown || !out.readAtKnown || m_at != out.readAt || out.balancesKnown != read || !out.sumsError.isEmpty()
        || read < m_from)
        return false;
    const qsizetype wanted = qMin(qMax(rows, read + 1), out.total) - m_from;
    std::unique_lock locked(m_shared->lock);
    if (wait)
        m_shared->ended.wait(locked, [&] { return m_shared->done.load() || m_shared->keysSoFar.size() >= wanted; });
    const QList<qint32> &keys = m_shared->keysSoFar;
    const QList<qint64> &balances = m_shared->balancesSoFar;
    if (m_shared->done || keys.size() < wanted)
        return false;
    // A reader that began before the index's last row read those rows too:
    // it must have seen them as the index did.
    const qsizetype overlap = read - m_from;
    if (!std::equal(out.keys.cbegin() + m_from, out.keys.cend(), keys.cbegin())
        || !std::equal(out.balances.cbegin() + m_from, out.balances.cend(), balances.cbegin()))
        return false;
    out.keys.append(keys.mid(overlap));
    out.balances.append(balances.mid(overlap));
    out.issued.append(m_shared->issuedSoFar.mid(overlap));
    out.digests.append(m_shared->digestsSoFar.mid(overlap));
    out.balancesKnown = int(out.keys.size());
    return true;
}

bool RegisterIndexRestReader::ended() const
{
    return m_shared->done;
}

namespace {

// A row read by key with what places it in its list.
struct PlacedRow
{
    RegisterRow row;
    bool inList = true;
    QVariantList order; // its order values, the key's left out
    qint64 digest = 0;  // register_row_digest of the row as it stands
};

// The order terms as values to read: the key (last) is known already.
QStringList orderValues(const RegisterIndex &index)
{
    QStringList terms = index.orderTerms.mid(0, qMax(0, int(index.orderTerms.size()) - 1));
    for (QString &t : terms)
        if (t.startsWith(QLatin1Char('+')))
            t.remove(0, 1);
    return terms;
}

// The rows of these keys as they stand, with whether each still meets the
// list's conditions and its order values; a key without a row is absent.
Result<QHash<qint32, PlacedRow>> readPlaced(const RegisterIndex &index, const QList<qint32> &keys)
{
    QHash<qint32, PlacedRow> out;
    if (keys.isEmpty())
        return out;
    // The keys go in as one bound array: a statement with a mark per key
    // costs more to parse and bind than its rows cost to read.
    QString array;
    array.reserve(keys.size() * 8 + 2);
    array += QLatin1Char('[');
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        array += QString::number(keys[i]);
    }
    array += QLatin1Char(']');
    const QStringList order = orderValues(index);
    QString columns = kListColumns + QStringLiteral(", (")
                      + (index.listWhere.isEmpty() ? QStringLiteral("1") : index.listWhere) + QLatin1Char(')');
    for (const QString &term : order)
        columns += QStringLiteral(", ") + term;
    columns += QStringLiteral(", ") + kRowDigest;
    QSqlQuery q(MainConnection());
    q.setForwardOnly(true);
    bool ok = q.prepare(selectOf(columns, kListFrom, QStringLiteral("c.CAutokey IN (SELECT value FROM json_each(?))")));
    if (ok) {
        if (!index.listWhere.isEmpty())
            for (const QVariant &v : index.listParams)
                q.addBindValue(v);
        q.addBindValue(array);
        ok = q.exec();
    }
    if (!ok)
        return Failure{q.lastError().text()};
    out.reserve(keys.size());
    while (q.next()) {
        std::optional<RegisterRow> read = rowOf(q, index.places);
        if (!read)
            return Failure{ReadKey(q.value(0)).error()};
        PlacedRow placed;
        placed.row = std::move(*read);
        placed.inList = q.value(12).toLongLong() != 0;
        for (int i = 0; i < order.size(); ++i)
            placed.order << q.value(13 + i);
        placed.digest = q.value(13 + int(order.size())).toLongLong();
        out.insert(placed.row.key, std::move(placed));
    }
    return out;
}

// SQLite's order of two values of a sort term: no value first, then
// numbers, texts, and bytes last (the terms here are dates and texts without
// a collation: texts and bytes compare byte by byte). A date another tool
// stored as bytes is listed after every text; ordered as a text here, the
// list would find itself out of its own order and be read again endlessly.
int compareValues(const QVariant &a, const QVariant &b)
{
    const auto rank = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        const int t = v.typeId();
        return t == QMetaType::QByteArray ? 3 : t == QMetaType::QString ? 2 : 1;
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (rank(a) == 0)
        return 0;
    if (rank(a) == 1) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const QByteArray x = rank(a) == 3 ? a.toByteArray() : a.toString().toUtf8();
    const QByteArray y = rank(b) == 3 ? b.toByteArray() : b.toString().toUtf8();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Whether a row read later still holds what the list read of it: there,
// issued or not as the list found it, and with the amounts that make its
// balance.
bool asSummed(const RegisterIndex &index, int at, const RegisterRow &row)
{
    if (index.issued.value(at) != (row.isIssued() && row.hasPaid))
        return false;
    if (at >= index.balancesKnown)
        return true;
    const qint64 before = at > 0 ? index.balances[at - 1] : index.broughtBalance.units;
    return row.paidAsStored.isEmpty() && row.receivedAsStored.isEmpty()
           && index.balances[at] - before == row.received.units - row.paid.units;
}

// The file the list was read from is still the one in use.
bool sameFile(const RegisterIndex &index)
{
    return !index.fileIdentity || RegisterFileIdentity() == index.fileIdentity;
}

} // namespace

std::optional<quint64> RegisterFileIdentity()
{
    return fileIdentityOn(nullptr);
}

Result<QList<RegisterRow>> ReadRegisterRows(const RegisterIndex &index, int first, int count, bool *changed)
{
    if (changed)
        *changed = false;
    QList<RegisterRow> rows;
    first = qMax(0, first);
    const int last = qMin(int(index.keys.size()), first + qMax(0, count));
    if (first >= last)
        return rows;
    // Pages of a file restored since are no rows of this list.
    if (!sameFile(index)) {
        if (changed)
            *changed = true;
        return rows;
    }
    // The rows next to the page come along: a row must still stand between
    // its neighbours in the list's order.
    const int from = qMax(0, first - 1), to = qMin(int(index.keys.size()), last + 1);
    const Result<QHash<qint32, PlacedRow>> read = readPlaced(index, index.keys.mid(from, to - from));
    if (!read.ok())
        return Failure{read.error()};
    const QHash<qint32, PlacedRow> &placed = read.value();
    // Read after the list, a row must still be the row the list read: in
    // it, in its order, and as it summed it. Otherwise the list shown is no
    // longer one state of the register.
    bool same = true;
    const PlacedRow *before = nullptr;
    qint32 beforeKey = 0;
    for (int at = from; at < to && same; ++at) {
        const qint32 key = index.keys[at];
        const auto it = placed.constFind(key);
        const bool ofPage = at >= first && at < last;
        if (it == placed.cend()) {
            same = !ofPage; // a neighbour gone is found when its own page is read
            continue;
        }
        if (ofPage)
            same = it->inList && asSummed(index, at, it->row);
        if (same && before && it->inList) {
            int c = 0;
            for (qsizetype i = 0; c == 0 && i < it->order.size(); ++i)
                c = compareValues(before->order.value(i), it->order.value(i));
            same = c < 0 || (c == 0 && beforeKey < key);
        }
        if (it->inList) {
            before = &*it;
            beforeKey = key;
        }
    }
    // A list cannot have changed against its own read: while the register
    // stands in the state the list was read in, every row is as the list
    // read it, and a difference found is the look's, never a change. So a
    // list read again because it changed is not found changed again unless
    // the register moved on after it.
    if (!same && index.readAtKnown) {
        RegisterState now;
        same = ReadRegisterState(&now) && now == index.readAt;
    }
    if (!same && changed)
        *changed = true;
    rows.reserve(last - first);
    for (int at = first; at < last; ++at) {
        const auto it = placed.constFind(index.keys[at]);
        if (it == placed.cend())
            continue;
        RegisterRow row = it->row;
        row.balance = {index.balances[at], index.places};
        row.hasBalance = at < index.balancesKnown;
        rows.append(std::move(row));
    }
    return rows;
}

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString shownDate(const QDate &d)
{
    return codec::ShownDate(d);
}

// What takes the row out of the list's conditions, each named with the
// list's value as listed; empty when none of those tells (a condition the
// list holds apart from the filter's, such as its user gone).
QStringList outOfList(const RegisterFilter &f, const RegisterRow &row)
{
    QStringList why;
    const auto differs = [&why](const QString &what, const QString &is, const QString &was) {
        why << QStringLiteral("%1 %2 (listed %3)").arg(what, quoted(is), quoted(was));
    };
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    if (!isAll(f.status) && (f.tab == RegisterTab::Interval || f.tab == RegisterTab::Prepared)
        && !same(row.status, f.status))
        differs(QStringLiteral("status"), row.status, f.status);
    if (!isAll(f.payee) && f.tab != RegisterTab::Find && !same(row.party, f.payee))
        differs(QStringLiteral("payee"), row.party, f.payee);
    if (!isAll(f.account) && f.tab != RegisterTab::Find && !same(row.accountLabel, f.account))
        differs(QStringLiteral("account"), row.accountLabel, f.account);
    switch (f.tab) {
    case RegisterTab::DayWise:
        if (row.chequeDate != f.date)
            differs(QStringLiteral("cheque date"), shownDate(row.chequeDate), shownDate(f.date));
        break;
    case RegisterTab::Prepared:
        if (row.entered != f.date)
            differs(QStringLiteral("entry date"), shownDate(row.entered), shownDate(f.date));
        break;
    case RegisterTab::Interval:
    case RegisterTab::Security:
        if (row.chequeDate < f.from || row.chequeDate > f.to)
            differs(QStringLiteral("cheque date"), shownDate(row.chequeDate),
                    shownDate(f.from) + QStringLiteral(" to ") + shownDate(f.to));
        break;
    case RegisterTab::Find:
        if (f.chequeNumber && (!row.hasNumber || row.chequeNumber != *f.chequeNumber))
            differs(QStringLiteral("number"), row.hasNumber ? QString::number(row.chequeNumber) : QString(),
                    QString::number(*f.chequeNumber));
        break;
    }
    if (!f.reference.isEmpty() && (f.tab == RegisterTab::Interval || f.tab == RegisterTab::Find)
        && !row.reference.contains(f.reference, Qt::CaseInsensitive))
        why << QStringLiteral("owner %1 (listed with %2)").arg(quoted(row.reference), quoted(f.reference));
    if (!f.customer.isEmpty() && (f.tab == RegisterTab::Interval || f.tab == RegisterTab::Find)
        && !row.customer.contains(f.customer, Qt::CaseInsensitive))
        why << QStringLiteral("customer %1 (listed with %2)").arg(quoted(row.customer), quoted(f.customer));
    return why;
}

// An amount as the list shows it: empty for none, its figure as stored past the limit.
QString amountShown(const RegisterAmount &amount, bool has, const QString &asStored)
{
    return !has ? QString() : asStored.isEmpty() ? amount.text() : asStored;
}

} // namespace

Result<RegisterRowListed> ListedRegisterRow(const RegisterIndex &index, int position)
{
    RegisterRowListed out;
    if (position < 0 || position >= int(index.keys.size())) {
        out.gone = true;
        return out;
    }
    if (!sameFile(index)) {
        out.otherFile = true;
        return out;
    }
    const Result<QHash<qint32, PlacedRow>> read = readPlaced(index, {index.keys[position]});
    if (!read.ok())
        return Failure{read.error()};
    if (read.value().isEmpty()) {
        out.gone = true;
        if (position < int(index.balances.size()) && position < index.balancesKnown) {
            const qint64 before = position > 0 ? index.balances[position - 1] : index.broughtBalance.units;
            const RegisterAmount change{index.balances[position] - before, index.places};
            const bool issued = index.issued.value(position);
            const std::optional<RegisterAmount> amount = issued ? RegisterAmount{0, index.places}.minus(change)
                                                                : std::optional<RegisterAmount>(change);
            out.listedAs = QStringLiteral("row %1 of the list (%2 %3)")
                               .arg(position + 1)
                               .arg(issued ? QStringLiteral("paid") : QStringLiteral("received"),
                                    amount ? amount->text() : QString());
        }
        return out;
    }
    const PlacedRow &now = *read.value().cbegin();
    const RegisterRow &row = now.row;
    out.number = row.chequeNumber;
    out.hasNumber = row.hasNumber;
    if (!now.inList) {
        out.changes = outOfList(index.filter, row);
        if (out.changes.isEmpty())
            out.changes << QStringLiteral("it no longer belongs to the list");
    }
    if (index.issued.value(position) != (row.isIssued() && row.hasPaid))
        out.changes << (index.issued.value(position) ? QStringLiteral("no longer an issued cheque")
                                                     : QStringLiteral("an issued cheque now"));
    else if (!asSummed(index, position, row)) {
        // What the list summed of it: the change of the balance its row made.
        const qint64 before = position > 0 ? index.balances[position - 1] : index.broughtBalance.units;
        const RegisterAmount listed{index.balances[position] - before, index.places};
        const bool issued = index.issued.value(position);
        const QString now = issued ? amountShown(row.paid, row.hasPaid, row.paidAsStored)
                                   : amountShown(row.received, row.hasReceived, row.receivedAsStored);
        const std::optional<RegisterAmount> was = issued ? RegisterAmount{0, index.places}.minus(listed)
                                                         : std::optional<RegisterAmount>(listed);
        out.changes << QStringLiteral("%1 %2 (listed %3)")
                           .arg(issued ? QStringLiteral("paid amount") : QStringLiteral("received amount"), quoted(now),
                                quoted(was ? was->text() : QString()));
    } else if (out.changes.isEmpty() && position < int(index.digests.size())
               && index.digests[position] != now.digest) {
        // The list read no texts of it, only what they were: named as it now stands.
        out.changes << QStringLiteral("its number, account, payee, cheque date, status or stored amounts changed "
                                      "after the list was read (now number %1, account %2, payee %3, cheque date %4, "
                                      "status %5)")
                           .arg(row.hasNumber ? QStringLiteral("%1").arg(row.chequeNumber, 6, 10, QLatin1Char('0'))
                                              : QStringLiteral("none"),
                                quoted(row.accountLabel), quoted(row.party), quoted(shownDate(row.chequeDate)),
                                quoted(row.status));
    }
    if (!out.changes.isEmpty())
        return out;
    ListedCheque l;
    l.key = row.key;
    l.number = row.hasNumber ? QStringLiteral("%1").arg(row.chequeNumber, 6, 10, QLatin1Char('0')) : QString();
    l.accountLabel = row.accountLabel;
    l.party = row.party;
    l.date = shownDate(row.chequeDate);
    l.received = amountShown(row.received, row.hasReceived, row.receivedAsStored);
    l.paid = amountShown(row.paid, row.hasPaid, row.paidAsStored);
    l.status = row.status;
    l.places = index.places;
    out.listed = l;
    return out;
}

QString RegisterRowListedText(const RegisterRowListed &row)
{
    const QString cheque = row.hasNumber && row.number > 0
                               ? QStringLiteral("Cheque %1").arg(row.number, 6, 10, QLatin1Char('0'))
                               : QStringLiteral("A cheque of the list");
    if (row.otherFile)
        return QStringLiteral("The database was restored since this list was read: its rows are no longer the "
                              "rows listed.");
    if (row.gone)
        return row.listedAs.isEmpty()
                   ? QStringLiteral("A cheque of the list is no longer in the register.")
                   : QStringLiteral("The cheque on %1 is no longer in the register.").arg(row.listedAs);
    if (row.changes.isEmpty())
        return QString();
    return QStringLiteral("%1 is no longer as the list showed it: %2.").arg(cheque, row.changes.join(QStringLiteral(", ")));
}

RegisterList RunRegisterQuery(const RegisterFilter &f)
{
    RegisterList out;
    const int places = f.places == 3 ? 3 : 2;
    const RegisterStatements s = BuildRegisterStatements(f);
    out.totalPaid = out.totalReceived = out.totalBalance = {0, places};
    QString sumsError;
    if (!addBroughtForward(s, places, &out, &sumsError))
        return out;
    if (!sumsError.isEmpty()) {
        out.error = sumsError;
        return out;
    }
    RegisterAmount paid = out.broughtPaid.value_or(RegisterAmount{0, places});
    RegisterAmount received = out.broughtReceived.value_or(RegisterAmount{0, places});

    const SqlResult r = RunSql(s.list, s.listParams);
    if (!r.ok) {
        out.error = r.error;
        return out;
    }
    out.rows.reserve(r.count());
    RegisterAmount balance = out.broughtBalance;
    for (const SqlRow &q : r.rows) {
        RegisterRow row;
        const std::optional<qint32> key = KeyIn(q.at(0));
        if (!key) {
            out.error = ReadKey(q.at(0)).error();
            out.rows.clear();
            return out;
        }
        row.key = *key;
        row.entered = dateOf(q.at(1));
        row.party = q.text(2);
        row.chequeDate = dateOf(q.at(3));
        row.accountLabel = q.text(4);
        row.chequeNumber = q.at(5).toLongLong();
        row.hasNumber = !q.at(5).isNull();
        row.hasPaid = !q.at(6).isNull();
        row.hasReceived = !q.at(9).isNull();
        readAmounts(row, q.at(6), q.at(9), places);
        row.userName = q.text(7);
        row.reference = q.text(8);
        if (!row.paidAsStored.isEmpty() || !row.receivedAsStored.isEmpty()) {
            out.error = amountPastLimit(rowNamed(q.at(5), row.party, row.accountLabel));
            out.rows.clear();
            return out;
        }
        row.status = q.text(10);
        row.customer = q.text(11);
        bool overflow = false;
        balance = differenceOf(sumOf(balance, row.received, &overflow), row.paid, &overflow);
        row.balance = balance;
        paid = sumOf(paid, row.paid, &overflow);
        received = sumOf(received, row.received, &overflow);
        if (overflow) {
            out.error = sumPastLimitAt(rowNamed(q.at(5), row.party, row.accountLabel));
            out.rows.clear();
            return out;
        }
        out.rows.append(row);
    }
    out.totalPaid = paid;
    out.totalReceived = received;
    bool overflow = false;
    out.totalBalance = differenceOf(received, paid, &overflow);
    if (overflow) {
        out.error = kSumTooLarge;
        return out;
    }
    out.ok = true;
    return out;
}

namespace {
// The non-empty texts of a read; none when it failed.
QStringList texts(Result<QStringList> read)
{
    if (!read.ok())
        return {};
    read.value().removeAll(QString()); // a NULL is passed over, the list goes on
    return read.value();
}
} // namespace

QStringList RegisterAccountLabels(qint32 companyKey)
{
    // A failed read offers no account, as an empty list of them does.
    return CompanyAccountLabels(companyKey).valueOr({});
}

namespace {
// The distinct values of a column among the company's cheques, each found
// by one seek past the one before it in the index on company and column
// (the column's own case-blind order), so a list of thousands of owners
// costs thousands of seeks, not a read of a million rows.
QStringList distinctOfCompany(const char *column, qint32 companyKey)
{
    const QString c = QLatin1String(column); // a name from this file, never input
    return texts(ReadTexts(QStringLiteral("WITH RECURSIVE v(x) AS ("
                                       "SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > '') "
                                       "UNION ALL "
                                       "SELECT (SELECT MIN(%1) FROM tblChequeDet WHERE compAutokey = ? AND %1 > v.x) "
                                       "FROM v WHERE v.x IS NOT NULL) "
                                       "SELECT x FROM v WHERE x IS NOT NULL")
                            .arg(c),
                        {companyKey, companyKey}));
}
} // namespace

QStringList RegisterPayees(qint32 companyKey)
{
    // Payers are nearly as many as the cheques' rows hold apart: one walk
    // along the company's part of the index beats a seek per payer.
    return ReadTexts(QStringLiteral("SELECT DISTINCT party FROM tblChequeDet WHERE compAutokey = ? "
                                    "AND party IS NOT NULL ORDER BY party"),
                     {companyKey})
        .valueOr({});
}

QStringList RegisterStatuses(qint32 companyKey)
{
    return distinctOfCompany("status", companyKey);
}

QStringList RegisterReferences(qint32 companyKey)
{
    return distinctOfCompany("ref", companyKey);
}

Result<RegisterDeletion> DeleteRegisterCheque(qint64 key, qint32 companyKey, const std::optional<ListedCheque> &listed)
{
    // The hold and the row as listed are judged inside the write that deletes.
    SqlTransaction write;
    if (!write.isActive())
        return Failure{write.error()};
    RegisterDeletion result;
    result.listed = listed;
    const SqlResult r = RunSql(QStringLiteral("SELECT status, cno FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ?"),
                               {key, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return result;
    const QVariant status = r.first().at(0);
    result.number = r.first().at(1).toLongLong();
    const Result<RowHold> hold = RegisterRowHold(key);
    if (!hold.ok())
        return Failure{hold.error()};
    if (hold.value().held()) {
        result.hold = hold.value();
        return result;
    }
    if (listed) {
        const Result<QStringList> changes = ListedChangesNow(*listed);
        if (!changes.ok())
            return Failure{changes.error()};
        result.changes = changes.value();
        if (!result.changes.isEmpty())
            return result;
    }
    const SqlResult d = RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ? AND compAutokey = ? "
                                              "AND status IS ?"),
                               {key, companyKey, status});
    if (!d.ok)
        return Failure{d.error};
    if (const Result<void> committed = write.commit(); !committed.ok())
        return Failure{committed.error()};
    result.deleted = d.rowsAffected > 0;
    return result;
}

QString RegisterDeletionMessage(const RegisterDeletion &deletion)
{
    if (deletion.hold.held())
        return RowHoldMessage(deletion.hold, deletion.number) + QStringLiteral(" It was not deleted.");
    if (deletion.changes.isEmpty() || !deletion.listed)
        return QString();
    return ListedChangedText(*deletion.listed, deletion.changes)
           + QStringLiteral(" It was not deleted; the list is read again, so it can be looked at as it now stands.");
}


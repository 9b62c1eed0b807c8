#include "storage/payees.h"

#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {

bool caseBlindLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Whether every character is ASCII, where the index's folding and the
// list's agree.
bool allAscii(const QStringList &texts)
{
    for (const QString &t : texts)
        for (const QChar ch : t)
            if (ch.unicode() >= 0x80)
                return false;
    return true;
}

// The active payees of one company key, in the list's order.
Result<QStringList> activePayeesOf(qint32 companyKey)
{
    // The index on company, name and flag gives them in name order, read
    // from the index alone; its order folds only ASCII letters, so a list
    // with other letters, which a wider folding may order otherwise, is
    // sorted here after all.
    Result<QStringList> names = ReadTexts(QStringLiteral("SELECT partyname FROM tblPartyName "
                                                         "WHERE compAutokey = ? AND active = '1' ORDER BY partyname"),
                                          {companyKey});
    if (!names.ok() || allAscii(names.value()))
        return names;
    QStringList &list = names.value();
    if (!std::is_sorted(list.cbegin(), list.cend(), caseBlindLess))
        std::stable_sort(list.begin(), list.end(), caseBlindLess);
    return names;
}

} // namespace

namespace {
quint64 g_payeeWrites = 0;
} // namespace

void NotePayeesWritten()
{
    ++g_payeeWrites;
}

Result<QStringList> KeptActivePayees(qint32 companyKey)
{
    struct Kept
    {
        RegisterState state; // its data version moves whenever another connection commits
        quint64 writes = 0;
        qint32 company = 0;
        QStringList names;
    };
    static std::optional<Kept> kept;
    Kept now{{}, g_payeeWrites, companyKey, {}};
    if (!ReadRegisterState(&now.state)) {
        kept.reset();
        return ActivePayees(companyKey);
    }
    // This connection's own writes of other rows leave the list as it is.
    if (kept && kept->state.openings == now.state.openings && kept->state.dataVersion == now.state.dataVersion
        && kept->writes == now.writes && kept->company == now.company)
        return kept->names;
    kept.reset(); // the old list goes before the new one is read
    Result<QStringList> read = ActivePayees(companyKey);
    if (read.ok()) {
        kept = now;
        kept->names = read.value();
    }
    return read;
}

Result<QStringList> ActivePayees(qint32 companyKey)
{
    Result<QStringList> names = activePayeesOf(companyKey);
    if (companyKey == 0 || !names.ok())
        return names;
    // Those shared by all companies join in their places.
    const Result<QStringList> shared = activePayeesOf(0);
    if (!shared.ok())
        return shared;
    QStringList &all = names.value();
    const qsizetype own = all.size();
    all.append(shared.value());
    std::inplace_merge(all.begin(), all.begin() + own, all.end(), caseBlindLess);
    return names;
}


namespace {
// Characters, as the database's length() counts them: a surrogate pair is one.
qsizetype characterCount(QStringView text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++characters;
    return characters;
}
} // namespace

bool PayeeNameTooLong(const QString &name)
{
    // No more UTF-16 units than the limit is never more characters: only a
    // longer text is counted.
    return name.size() > PayeeNameMaxLength && characterCount(name) > PayeeNameMaxLength;
}

Result<void> SavePayee(const QString &name, qint32 companyKey)
{
    NotePayeesWritten();
    // The payee editor's rule holds on every road a payee is saved by.
    if (PayeeNameTooLong(name))
        return Failure{QStringLiteral("The payee name is longer than %1 characters.").arg(PayeeNameMaxLength)};
    SqlTransaction tx;
    if (!tx.isActive())
        return Failure{tx.error()};
    const Result<bool> there = CompanyHasPayee(name, companyKey);
    if (!there.ok())
        return Failure{there.error()};
    if (!there.value()) {
        const SqlResult r = InsertRow(QStringLiteral("tblPartyName"),
                                      {{QStringLiteral("compAutokey"), companyKey},
                                       {QStringLiteral("partyname"), name},
                                       {QStringLiteral("active"), QStringLiteral("1")}});
        if (!r.ok)
            return Failure{r.error};
    }
    return tx.commit();
}

// ---------------------------------------------------------------- the payee list and editor

namespace {

// What a company may see: its own payees and the shared ones.
const char *const kSeenByCompany = "(compAutokey = ? OR compAutokey = 0)";

// Nothing when a key does not fit (another row's key would come back).
std::optional<PayeeRow> payeeOf(const QVariant &key, const QVariant &company, const QVariant &name, const QVariant &active)
{
    const std::optional<qint32> payeeKey = KeyIn(key);
    const std::optional<qint32> companyKey = KeyIn(company);
    if (!payeeKey || !companyKey)
        return std::nullopt;
    PayeeRow p;
    p.key = *payeeKey;
    p.companyKey = *companyKey;
    p.name = name.toString();
    // The flag is text; "1" (or anything reading as the number 1) is active.
    p.active = active.toString().trimmed().toDouble() == 1.0;
    return p;
}

std::optional<PayeeRow> payeeOf(const SqlRow &row)
{
    return payeeOf(row.at(0), row.at(1), row.at(2), row.at(3));
}

QString payeeKeyError(const QVariant &key, const QVariant &company)
{
    const Result<qint32> k = ReadKey(key);
    return k.ok() ? ReadKey(company).error() : k.error();
}

QString activeText(bool active)
{
    return active ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Result<QList<PayeeRow>> CompanyPayeeList(qint32 companyKey)
{
    // Read straight into payee rows: the list holds every payee of the company.
    QList<PayeeRow> payees;
    QString badKey;
    const Result<void> read = ReadEachRow(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                                         "WHERE %1 ORDER BY partyname, partyAutokey")
                                              .arg(QLatin1String(kSeenByCompany)),
                                          {companyKey}, [&payees, &badKey](const QSqlQuery &q) {
                                              if (std::optional<PayeeRow> p = payeeOf(q.value(0), q.value(1), q.value(2), q.value(3)))
                                                  payees.append(std::move(*p));
                                              else if (badKey.isEmpty())
                                                  badKey = payeeKeyError(q.value(0), q.value(1));
                                          });
    if (!read.ok())
        return Failure{read.error()};
    if (!badKey.isEmpty())
        return Failure{badKey};
    return payees;
}

Result<std::optional<PayeeRow>> CompanyPayeeByKey(qint32 payeeKey, qint32 companyKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyAutokey, compAutokey, partyname, active FROM tblPartyName "
                                              "WHERE partyAutokey = ? AND %1")
                                   .arg(QLatin1String(kSeenByCompany)),
                               {payeeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    if (r.isEmpty())
        return std::optional<PayeeRow>();
    const std::optional<PayeeRow> payee = payeeOf(r.first());
    if (!payee)
        return Failure{payeeKeyError(r.first().at(0), r.first().at(1))};
    return payee;
}

Result<qint32> FindCompanyPayeeKey(const QString &name, qint32 companyKey)
{
    const SqlResult r = RunSql(QStringLiteral("SELECT partyAutokey FROM tblPartyName WHERE partyname = ? AND %1 "
                                              "ORDER BY compAutokey = 0, partyAutokey LIMIT 1")
                                   .arg(QLatin1String(kSeenByCompany)),
                               {name, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return ReadKey(r.scalar(0));
}

Result<bool> CompanyHasPayee(const QString &name, qint32 companyKey)
{
    // The database's comparison folds plain Latin letters only: a hit there
    // is a hit, a miss is looked at again among the names of that length
    // (folding the case keeps a name's length in characters).
    const SqlResult exact = RunSql(QStringLiteral("SELECT 1 FROM tblPartyName "
                                                  "WHERE compAutokey = ? AND partyname = ? LIMIT 1"),
                                   {companyKey, name});
    if (!exact.ok)
        return Failure{exact.error};
    if (!exact.isEmpty())
        return true;
    const SqlResult r = RunSql(QStringLiteral("SELECT partyname FROM tblPartyName "
                                              "WHERE compAutokey = ? AND length(partyname) = ?"),
                               {companyKey, qint64(characterCount(name))});
    if (!r.ok)
        return Failure{r.error};
    return std::any_of(r.rows.cbegin(), r.rows.cend(), [&](const SqlRow &row) {
        return QString::compare(row.text(0), name, Qt::CaseInsensitive) == 0;
    });
}

Result<qint32> AddPayee(const PayeeRow &payee)
{
    NotePayeesWritten();
    const SqlResult r = InsertRow(QStringLiteral("tblPartyName"),
                                  {{QStringLiteral("compAutokey"), payee.companyKey},
                                   {QStringLiteral("partyname"), payee.name},
                                   {QStringLiteral("active"), activeText(payee.active)}});
    if (!r.ok)
        return Failure{r.error};
    return ReadKey(r.lastInsertId);
}

Result<std::optional<qint32>> AddPayeeOnce(const PayeeRow &payee, qint32 companyKey)
{
    SqlTransaction tx;
    if (!tx.isActive())
        return Failure{tx.error()};
    const Result<bool> there = CompanyHasPayee(payee.name, companyKey);
    if (!there.ok())
        return Failure{there.error()};
    if (there.value())
        return std::optional<qint32>();
    const Result<qint32> key = AddPayee(payee);
    if (!key.ok())
        return Failure{key.error()};
    if (const Result<void> committed = tx.commit(); !committed.ok())
        return Failure{committed.error()};
    return std::optional<qint32>(key.value());
}

Result<bool> UpdateCompanyPayee(const PayeeRow &payee, qint32 companyKey)
{
    NotePayeesWritten();
    const SqlResult r = UpdateRows(QStringLiteral("tblPartyName"),
                                   {{QStringLiteral("compAutokey"), payee.companyKey},
                                    {QStringLiteral("partyname"), payee.name},
                                    {QStringLiteral("active"), activeText(payee.active)}},
                                   QStringLiteral("partyAutokey = ? AND ") + QLatin1String(kSeenByCompany),
                                   {payee.key, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return r.rowsAffected > 0;
}

Result<void> DeleteCompanyPayee(qint32 payeeKey, qint32 companyKey)
{
    NotePayeesWritten();
    const SqlResult r = RunSql(QStringLiteral("DELETE FROM tblPartyName WHERE partyAutokey = ? AND %1")
                                   .arg(QLatin1String(kSeenByCompany)),
                               {payeeKey, companyKey});
    if (!r.ok)
        return Failure{r.error};
    return {};
}

// ---------------------------------------------------------------- the import

namespace {
// Whether the database refused this one row (a constraint, a value it does
// not take) and would take others.
bool refusedRowOnly(const QSqlError &error)
{
    bool isCode = false;
    const int code = error.nativeErrorCode().toInt(&isCode);
    constexpr int tooBig = 18, constraint = 19, mismatch = 20;
    return isCode && ((code & 0xff) == constraint || (code & 0xff) == tooBig || (code & 0xff) == mismatch);
}
} // namespace

PayeeImportResult ImportPayeeNames(const QStringList &names, qint32 companyKey, const PayeeImportProgress &progress)
{
    NotePayeesWritten();
    PayeeImportResult result;
    const int total = int(names.size());
    // Asked between rows: a stop rolls the transaction back, so nothing of
    // this import is stored.
    auto stopHere = [&](int done) {
        if (!progress || progress(done, total))
            return false;
        result = PayeeImportResult{};
        result.stopped = true;
        result.error = QStringLiteral("The import was stopped; nothing was stored.");
        return true;
    };
    QSqlDatabase db = MainConnection();
    SqlTransaction tx(db);
    if (!tx.isActive()) {
        result.error = tx.error();
        return result;
    }
    // One statement prepared once: a workbook may hold tens of thousands of names.
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (?, ?, '1')"))) {
        result.error = DescribeDatabaseError(insert.lastError(), db);
        return result;
    }
    if (stopHere(0))
        return result;
    for (int i = 0; i < total; ++i) {
        if (i > 0 && i % PayeeImportProgressStep == 0 && stopHere(i))
            return result;
        const QString &name = names[i];
        if (name.trimmed().isEmpty()) {
            ++result.skippedEmpty;
            continue;
        }
        if (PayeeNameTooLong(name)) {
            result.failed.append({name, QStringLiteral("longer than %1 characters").arg(PayeeNameMaxLength)});
            continue;
        }
        insert.addBindValue(companyKey);
        insert.addBindValue(name);
        if (insert.exec()) {
            ++result.added;
            continue;
        }
        const QString why = DescribeDatabaseError(insert.lastError(), db);
        // A refused row leaves the transaction open; some failures (a full
        // disk, a rollback raised by the database) end it, and with it the
        // rows before. A new transaction starts only when none is open: then
        // nothing is stored, and the import stops there. A fault of the
        // database rather than of the row (read-only, full, in use) would
        // refuse every name alike: the import stops there too.
        if (!refusedRowOnly(insert.lastError()) || db.transaction()) {
            tx.rollback();
            result.error = why;
            result.added = 0;
            return result;
        }
        result.failed.append({name, why});
    }
    insert.finish();
    if (stopHere(total))
        return result;
    if (const Result<void> committed = tx.commit(); !committed.ok()) {
        result.error = committed.error();
        result.added = 0;
    }
    return result;
}

// The queries that run while a cheque is typed, saved and numbered, and at
// start, checked for their plans: each reaches the cheque and payee tables
// through an index (no scan of either, not even of a whole index) and none
// sorts in a temporary tree. The statements are taken from SQLite's own trace
// of the shared connection, so the plans are those of what the program runs.
#include "cheque/chequeentry.h"
#include "cheque/payee.h"
#include "storage/database.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/payees.h"
#include "shell/reminders.h"
#include "teststorage.h"

#include <QSqlDriver>
#include <QtTest>

#include <functional>
#include <sqlite3.h>

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The statements run on the connection while `work` runs.
QStringList statementsOf(sqlite3 *db, const std::function<void()> &work)
{
    QStringList seen;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        },
        &seen);
    work();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return seen;
}

// The plan's lines, as EXPLAIN QUERY PLAN gives them (parameters unbound).
QStringList planOf(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot explain: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    QStringList lines;
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

} // namespace

class tst_QueryPlans : public QObject
{
    Q_OBJECT
private slots:
    void registerAndPayeeQueriesSeekThroughIndexes()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int company = env.addCompany(QStringLiteral("Acme"));
        const int account = InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), company},
                                                                     {QStringLiteral("AccBank"), QStringLiteral("NB-1")},
                                                                     {QStringLiteral("active"), QStringLiteral("1")}})
                                .lastInsertId.toInt();
        const QDate day(2027, 3, 5);
        for (int i = 0; i < 20; ++i)
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"),
                              {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("compAutokey"), company},
                               {QStringLiteral("cdate"), day.addDays(i % 4).toString(Qt::ISODate)},
                               {QStringLiteral("amt"), 10 + i}, {QStringLiteral("amtRec"), i % 5 == 0 ? 50 : 0},
                               {QStringLiteral("cno"), 100 + i}, {QStringLiteral("userAutokey"), 1}})
                        .ok);
        for (const char *name : {"Alpha", "beta", "Gamma"})
            QVERIFY(SavePayee(QString::fromLatin1(name), company).ok());
        QVERIFY(SavePayee(QStringLiteral("Shared"), 0).ok());

        sqlite3 *db = handleOf(MainConnection());
        QVERIFY(db);
        const struct {
            const char *name;
            std::function<void()> run;
        } cases[] = {
            {"day total", [&] { cheque::AmountStatusFigure(false, account, day, QStringLiteral("10"), QString()); }},
            {"running balance", [&] { cheque::AmountStatusFigure(true, account, day, QStringLiteral("10"), QString()); }},
            {"duplicate number", [&] { QVERIFY(ChequeNumberExists(account, 105).ok()); }},
            {"next number", [&] { QVERIFY(LastIssuedChequeNo(account).ok()); }},
            {"reminder count", [&] { CountDueCheques(day, day.addDays(3), company); }},
            {"payee list", [&] { QVERIFY(ActivePayees(company).ok()); }},
            {"payee lookup", [&] { QVERIFY(CompanyHasPayee(QStringLiteral("alpha"), company).ok()); }},
        };
        for (const auto &c : cases) {
            QStringList reads;
            for (const QString &sql : statementsOf(db, c.run))
                if (sql.contains(QLatin1String("tblChequeDet"), Qt::CaseInsensitive)
                    || sql.contains(QLatin1String("tblPartyName"), Qt::CaseInsensitive))
                    reads << sql;
            QVERIFY2(!reads.isEmpty(), c.name);
            for (const QString &sql : std::as_const(reads)) {
                const QStringList plan = planOf(db, sql);
                const QString shown = QLatin1String(c.name) + QStringLiteral(": ") + sql + QStringLiteral("\n  ")
                                      + plan.join(QStringLiteral("\n  "));
                QVERIFY2(!plan.isEmpty(), qPrintable(shown));
                for (const QString &line : plan) {
                    QVERIFY2(!line.startsWith(QLatin1String("SCAN ")), qPrintable(shown));
                    QVERIFY2(!line.contains(QLatin1String("TEMP B-TREE")), qPrintable(shown));
                    QVERIFY2(!line.startsWith(QLatin1String("cannot explain")), qPrintable(shown));
                }
            }
        }
    }
};

QTEST_MAIN(tst_QueryPlans)
#include "tst_queryplans.moc"

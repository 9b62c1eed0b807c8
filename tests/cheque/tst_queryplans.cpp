// The queries that run while a cheque is typed, saved and numbered, before a
// batch starts, and at start, checked for their plans: each reaches the
// cheque and payee tables through an index (no scan of either, not even of a
// whole index) and none sorts in a temporary tree; the checks of one number
// seek on account and number, whatever the file's statistics say. The statements are taken from SQLite's own trace
// of the shared connection, so the plans are those of what the program runs.
#include "cheque/chequeentry.h"
#include "cheque/payee.h"
#include "storage/batches.h"
#include "storage/database.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/payees.h"
#include "shell/reminders.h"
#include "teststorage.h"

#include "sqltrace.h"

#include <QtTest>

#include <functional>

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

        const QSqlDatabase db = MainConnection();
        const QString byNumber = QStringLiteral("idxChequeAccountNumber (AccAutokey=? AND cno=?)");
        const struct {
            const char *name;
            std::function<void()> run;
            QString index; // the index the reads must seek on; empty: any
        } cases[] = {
            {"day total", [&] { cheque::AmountStatusFigure(false, account, day, QStringLiteral("10"), QString()); }},
            {"running balance", [&] { cheque::AmountStatusFigure(true, account, day, QStringLiteral("10"), QString()); }},
            {"number held", [&] { QVERIFY(IssuedChequeHolding(account, 105).ok()); }, byNumber},
            {"batch row added unprinted",
             [&] {
                 QVERIFY(UnprintedBatchRow(account, 105, QStringLiteral("Alpha"), Amount{1500, 2}, day).ok());
             },
             byNumber},
            {"next number", [&] { QVERIFY(NextChequeNumber(account).ok()); }},
            // 101 to 104 are issued, 105 was received: the walk stops there.
            {"next free number past a run", [&] { QCOMPARE(FirstFreeChequeNumber(account, 101).valueOr(0), qint64(105)); },
             byNumber},
            {"reminder count", [&] { CountDueCheques(day, day.addDays(3), company); }},
            {"payee list", [&] { QVERIFY(ActivePayees(company).ok()); }},
            {"payee lookup", [&] { QVERIFY(CompanyHasPayee(QStringLiteral("alpha"), company).ok()); }},
            // Only the numbers written in digits are read, from the index's end.
            {"next receipt number", [&] { QCOMPARE(NextReceiptNumber(company).valueOr(0), qint64(1)); },
             QStringLiteral("idxChequeCompanyReceiptNumber (compAutokey=? AND <expr><?)")},
        };
        for (const auto &c : cases) {
            const ReadPlans traced = PlansOfReads(db, QLatin1String(c.name), c.run, [](const QString &sql) {
                return sql.contains(QLatin1String("tblChequeDet"), Qt::CaseInsensitive)
                       || sql.contains(QLatin1String("tblPartyName"), Qt::CaseInsensitive);
            });
            QVERIFY2(!traced.reads.isEmpty(), c.name);
            const QString &shown = traced.shown;
            for (const ReadPlans::Read &read : traced.reads) {
                QVERIFY2(!read.plan.isEmpty(), qPrintable(shown));
                for (const QString &line : read.plan) {
                    QVERIFY2(!line.startsWith(QLatin1String("SCAN ")), qPrintable(shown));
                    QVERIFY2(!line.contains(QLatin1String("TEMP B-TREE")), qPrintable(shown));
                    QVERIFY2(!line.startsWith(QLatin1String("cannot explain")), qPrintable(shown));
                }
                if (!c.index.isEmpty())
                    QVERIFY2(read.plan.join(QLatin1Char('\n')).contains(QLatin1String("INDEX ") + c.index),
                             qPrintable(shown));
            }
        }
    }
};

QTEST_MAIN(tst_QueryPlans)
#include "tst_queryplans.moc"

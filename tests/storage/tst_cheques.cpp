// The running balance kept between key presses never outlives a change to
// the register, whoever makes it.
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "teststorage.h"

#include <QFile>
#include <QtTest>

namespace {
const QDate Day(2026, 3, 10);

bool addCheque(double paid, double received, const QDate &date, QSqlDatabase db = QSqlDatabase())
{
    return InsertRow(QStringLiteral("tblChequeDet"),
                     {{QStringLiteral("AccAutokey"), 1},
                      {QStringLiteral("cdate"), date.toString(Qt::ISODate)},
                      {QStringLiteral("amt"), paid},
                      {QStringLiteral("amtRec"), received}},
                     db)
        .ok;
}

double paidUpTo(const QDate &day)
{
    const Result<ChequeSums> s = SumChequeAmounts(true, 1, day);
    return s.ok() ? s.value().paid.toDouble() : -1;
}
} // namespace

class tst_Cheques : public QObject
{
    Q_OBJECT
private slots:
    void keptBalanceFollowsEveryChange()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(addCheque(100, 0, Day));
        QVERIFY(addCheque(7, 0, Day.addDays(1)));
        QCOMPARE(paidUpTo(Day), 100.0);
        QCOMPARE(paidUpTo(Day), 100.0);          // kept

        // A change through the shared connection.
        QVERIFY(addCheque(20, 0, Day.addDays(-3)));
        QCOMPARE(paidUpTo(Day), 120.0);
        QCOMPARE(paidUpTo(Day.addDays(1)), 127.0); // another day

        // A change by another connection (another copy of the program).
        {
            OtherConnection other(QStringLiteral("other"));
            QVERIFY(other.isOpen());
            QVERIFY(addCheque(3, 0, Day, other.db()));
        }
        QCOMPARE(paidUpTo(Day), 123.0);

        // The file replaced while the connection was closed (a restore), by
        // a copy taken while closed (open, part of it is in the log beside it).
        const QString path = GetDatabasePath();
        CloseDatabases();
        QVERIFY(QFile::copy(path, env.path(QStringLiteral("copy.mdb"))));
        QVERIFY(OpenMainDatabase().ok());
        QVERIFY(addCheque(1000, 0, Day));
        QCOMPARE(paidUpTo(Day), 1123.0);
        CloseDatabases();
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(env.path(QStringLiteral("copy.mdb")), path));
        QVERIFY(OpenMainDatabase().ok());
        QCOMPARE(paidUpTo(Day), 123.0);
    }

    // A cheque the program stores itself moves the kept balance with it (no
    // new sum of the history); the figure is the one a new sum gives.
    void keptBalanceTakesAStoredCheque()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(addCheque(100, 0, Day));
        QCOMPARE(paidUpTo(Day), 100.0);
        ChequeRecord c;
        c.accountKey = 1;
        c.entered = Day;
        c.amount = Amount{1250, 2};
        for (const QDate &date : {Day.addDays(-1), Day, Day.addDays(1)}) {
            c.chequeDate = date;
            QVERIFY(AppendCheque(c).ok());
        }
        QCOMPARE(paidUpTo(Day), 125.0);
        // Taken again from the table, the sum is the same.
        QVERIFY(addCheque(0, 0, Day.addDays(5)));
        QCOMPARE(paidUpTo(Day), 125.0);
    }
};

QTEST_GUILESS_MAIN(tst_Cheques)
#include "tst_cheques.moc"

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

    // A number is given out once: reserved before paper, held while in
    // doubt, freed only when nothing printed; received cheques never hold one.
    void reservationsOwnTheNumbers()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        auto cheque = [](qint64 number, const QString &party) {
            ChequeRecord c;
            c.accountKey = 1;
            c.companyKey = 1;
            c.party = party;
            c.entered = Day;
            c.chequeDate = Day;
            c.amount = Amount{10000, 2};
            c.chequeNumber = number;
            c.status = QStringLiteral("Printed");
            return c;
        };
        auto statusOf = [](qint64 key) {
            return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString();
        };
        // Another bank's cheque numbered 100, received on this account.
        QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), 1}, {QStringLiteral("cno"), 100},
                                                           {QStringLiteral("amt"), 0}, {QStringLiteral("amtRec"), 500}})
                    .ok);

        const Result<Reservation> first = ReserveChequeNumber(cheque(100, QStringLiteral("Harbour Supplies")));
        QVERIFY2(first.ok() && first.value().reserved, "a received cheque's number does not hold ours");
        const ReservedCheque r = *first.value().reserved;
        QCOMPARE(statusOf(r.key), PrintingStatus());
        QCOMPARE(NextChequeNumber(1).valueOr(0), qint64(101)); // a reserved number is taken

        // While in doubt, nobody else gets it; the holder is named.
        const Result<Reservation> second = ReserveChequeNumber(cheque(100, QStringLiteral("Someone Else")));
        QVERIFY(second.ok() && !second.value().reserved && second.value().heldBy);
        QCOMPARE(second.value().heldBy->party, QStringLiteral("Harbour Supplies"));
        QVERIFY(DescribeHeldNumber(*second.value().heldBy, 100).startsWith(QLatin1String("cheque 000100 to Harbour Supplies, 100.000")));

        // Listed as in doubt.
        Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(1);
        QVERIFY(doubt.ok());
        QCOMPARE(doubt.value().size(), 1);
        QCOMPARE(doubt.value().first().number, qint64(100));
        // Reserved by this program, which prints one cheque at a time: left behind.
        QVERIFY(!doubt.value().first().atWorkHere);
        QCOMPARE(ChequesInDoubt(1, 2).value().size(), 0);

        // Nothing printed: the row goes and the number is free again.
        QVERIFY(ReleaseReservation(r).ok());
        QVERIFY(RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet WHERE CAutokey = ?"), {r.key}).isEmpty());
        QVERIFY2(!MarkReservedPrinted(r).ok(), "a row released meanwhile is not marked printed in silence");
        QVERIFY(ChequesInDoubt(1).value().isEmpty());

        // An existing row (a voucher's cheque) turns to printing and back, or to printed.
        ChequeRecord prepared = cheque(101, QStringLiteral("Voucher Payee"));
        prepared.status = QStringLiteral("Prepared");
        const qint64 voucherRow = AppendCheque(prepared).valueOr(0);
        Result<Reservation> own = ReserveChequeNumber(prepared, voucherRow);
        QVERIFY2(own.ok() && own.value().reserved, "its own row does not hold its number");
        QCOMPARE(statusOf(voucherRow), PrintingStatus());
        QVERIFY(ReleaseReservation(*own.value().reserved).ok());
        QCOMPARE(statusOf(voucherRow), QStringLiteral("Prepared"));
        own = ReserveChequeNumber(prepared, voucherRow);
        QVERIFY(own.ok() && own.value().reserved);
        QVERIFY(MarkReservedPrinted(*own.value().reserved).ok());
        QCOMPARE(statusOf(voucherRow), QStringLiteral("Printed"));

        // A reservation whose program is gone is in doubt until the user settles it.
        const Result<Reservation> crashed = ReserveChequeNumber(cheque(102, QStringLiteral("Crash")));
        QVERIFY(crashed.ok() && crashed.value().reserved);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET pid = 0")).ok);
        doubt = ChequesInDoubt(1, 1);
        QVERIFY(doubt.ok() && doubt.value().size() == 1 && !doubt.value().first().atWorkHere);
        QVERIFY(SettleInDoubt(doubt.value().first(), true).ok());
        QCOMPARE(statusOf(crashed.value().reserved->key), QStringLiteral("Printed"));
        QVERIFY(ChequesInDoubt(1).value().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Cheques)
#include "tst_cheques.moc"

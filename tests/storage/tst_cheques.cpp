// The running balance kept between key presses never outlives a change to
// the register, whoever makes it.
#include "base/valuecodec.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "teststorage.h"
#include "ownerlock.h"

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
        QVERIFY(DescribeHeldNumber(*second.value().heldBy, 100).startsWith(QLatin1String("cheque 000100 to Harbour Supplies, 100.00,")));

        // Listed, but at work here while this program prints it; in doubt once it lets go.
        Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(1);
        QVERIFY(doubt.ok());
        QCOMPARE(doubt.value().size(), 1);
        QCOMPARE(doubt.value().first().number, qint64(100));
        QVERIFY(doubt.value().first().ownerRunning);
        LetGoReservation(r);
        QVERIFY(!ChequesInDoubt(1).value().first().ownerRunning);
        QCOMPARE(ChequesInDoubt(1, 2).value().size(), 0);

        // Nothing printed: the row goes and the number is free again; a second
        // settle of the same hold changes nothing and says so.
        QCOMPARE(ReleaseReservation(r).valueOr(Settled::Elsewhere), Settled::Done);
        QVERIFY(RunSql(QStringLiteral("SELECT 1 FROM tblChequeDet WHERE CAutokey = ?"), {r.key}).isEmpty());
        QCOMPARE(MarkReservedPrinted(r).valueOr(Settled::Done), Settled::Elsewhere);
        QVERIFY(ChequesInDoubt(1).value().isEmpty());

        // An existing row (a voucher's cheque) turns to printing and back, or to printed.
        ChequeRecord prepared = cheque(101, QStringLiteral("Voucher Payee"));
        prepared.status = QStringLiteral("Prepared");
        const qint64 voucherRow = AppendCheque(prepared).valueOr(0);
        Result<RowReservation> own = ReserveRegisterRow(voucherRow, 1, 1);
        QVERIFY2(own.ok() && own.value().reserved, "its own row does not hold its number");
        QCOMPARE(own.value().row->party, QStringLiteral("Voucher Payee"));
        QCOMPARE(statusOf(voucherRow), PrintingStatus());
        // One print at a time per row: at work here, then in doubt once let go.
        QCOMPARE(ReserveRegisterRow(voucherRow, 1, 1).value().refusal, RowRefusal::BeingPrinted);
        LetGoReservation(*own.value().reserved);
        QCOMPARE(ReserveRegisterRow(voucherRow, 1, 1).value().refusal, RowRefusal::InDoubt);
        QCOMPARE(ReleaseReservation(*own.value().reserved).valueOr(Settled::Elsewhere), Settled::Done);
        QCOMPARE(statusOf(voucherRow), QStringLiteral("Prepared"));
        // Another company's row, and a row that went, are refused.
        QCOMPARE(ReserveRegisterRow(voucherRow, 2, 1).value().refusal, RowRefusal::Gone);
        QCOMPARE(ReserveRegisterRow(voucherRow + 1000, 1, 1).value().refusal, RowRefusal::Gone);
        own = ReserveRegisterRow(voucherRow, 1, 1);
        QVERIFY(own.ok() && own.value().reserved);
        QCOMPARE(MarkReservedPrinted(*own.value().reserved).valueOr(Settled::Elsewhere), Settled::Done);
        QCOMPARE(statusOf(voucherRow), QStringLiteral("Printed"));

        // A reservation whose program stopped (its owner's lock is gone) is
        // in doubt until the user settles it; the user's No on another
        // workstation meanwhile makes this program's mark change nothing,
        // and the paper is then recorded again, naming a cheque that took
        // the number meanwhile.
        const Result<Reservation> crashed = ReserveChequeNumber(cheque(102, QStringLiteral("Crash")));
        QVERIFY(crashed.ok() && crashed.value().reserved);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = ?"), {StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath())}).ok);
        doubt = ChequesInDoubt(1, 1);
        QVERIFY(doubt.ok() && doubt.value().size() == 1 && !doubt.value().first().ownerRunning);
        QCOMPARE(SettleInDoubt(doubt.value().first(), false).valueOr(Settled::Elsewhere), Settled::Done);
        QCOMPARE(SettleInDoubt(doubt.value().first(), true).valueOr(Settled::Done), Settled::Elsewhere);
        const qint64 taker = AppendCheque(cheque(102, QStringLiteral("Taker"))).valueOr(0);
        QCOMPARE(MarkReservedPrinted(*crashed.value().reserved).valueOr(Settled::Done), Settled::Elsewhere);
        const Result<PaperRecord> paper = RecordPaperOut(*crashed.value().reserved, cheque(102, QStringLiteral("Crash")));
        QVERIFY(paper.ok() && paper.value().rewritten && paper.value().key > 0);
        QCOMPARE(statusOf(paper.value().key), QStringLiteral("Printed"));
        QVERIFY(paper.value().sameNumber && paper.value().sameNumber->key == taker);
        QVERIFY(ChequesInDoubt(1).value().isEmpty());
    }

    // A row without a status (NULL, left by a status back-fill stopped
    // half-way) is held as one with an empty status: printed it becomes
    // "Printed"; answered "did not print" in doubt it stays in the register,
    // keeping its number, never removed as a row the print added.
    void rowWithoutStatusIsHeld()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        ChequeRecord old;
        old.accountKey = 1;
        old.companyKey = 1;
        old.party = QStringLiteral("Old Row");
        old.entered = Day;
        old.chequeDate = Day;
        old.amount = Amount{10000, 2};
        old.chequeNumber = 120;
        const qint64 key = AppendCheque(old).valueOr(0);
        QVERIFY(key > 0);
        auto statusOf = [](qint64 key) {
            return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toString();
        };
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = NULL WHERE CAutokey = ?"), {key}).ok);
        Result<RowReservation> r = ReserveRegisterRow(key, 1, 1);
        QVERIFY2(r.ok() && r.value().reserved, qPrintable(r.error()));
        QVERIFY(!r.value().reserved->newRow);
        QCOMPARE(statusOf(key), PrintingStatus());
        LetGoReservation(*r.value().reserved);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = ?"),
                       {StoppedOwnerToken(QFileInfo(GetDatabasePath()).absolutePath())})
                    .ok);
        const Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(1, 1);
        QVERIFY(doubt.ok() && doubt.value().size() == 1 && !doubt.value().first().reserved.newRow);
        QCOMPARE(SettleInDoubt(doubt.value().first(), false).valueOr(Settled::Elsewhere), Settled::Done);
        QCOMPARE(statusOf(key), QString());
        QCOMPARE(RunSql(QStringLiteral("SELECT cno FROM tblChequeDet WHERE CAutokey = ?"), {key}).scalar().toInt(), 120);

        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = NULL WHERE CAutokey = ?"), {key}).ok);
        r = ReserveRegisterRow(key, 1, 1);
        QVERIFY(r.ok() && r.value().reserved);
        QCOMPARE(MarkReservedPrinted(*r.value().reserved).valueOr(Settled::Elsewhere), Settled::Done);
        QCOMPARE(statusOf(key), QStringLiteral("Printed"));
    }

    // A hold's printed ending leaves the register agreeing with the paper:
    // the status after paper, the print date of a row added without
    // printing (which then prints no more), and the paper's values over a
    // change made while it was held.
    void printedEndingAgreesWithThePaper()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        auto row = [](qint64 number, const QString &status, bool entered) {
            ChequeRecord c;
            c.accountKey = 1;
            c.companyKey = 1;
            c.party = QStringLiteral("Payee %1").arg(number);
            c.entered = entered ? Day : QDate();
            c.chequeDate = Day;
            c.amount = Amount{77777, 2};
            c.chequeNumber = number;
            c.status = status;
            return AppendCheque(c).valueOr(0);
        };
        auto column = [](qint64 key, const char *name) {
            return RunSql(QStringLiteral("SELECT %1 FROM tblChequeDet WHERE CAutokey = ?").arg(QLatin1String(name)), {key})
                .scalar()
                .toString();
        };
        auto endPrinted = [](qint64 key, AfterPaper after, const std::optional<PaperValues> &paper = std::nullopt) {
            const Result<RowReservation> r = ReserveRegisterRow(key, 1, 1);
            if (!r.ok() || !r.value().reserved)
                return Result<HoldEnded>(Failure{QStringLiteral("not reserved")});
            return EndHoldPrinted(*r.value().reserved, paper, after);
        };

        // Status after paper: "Printed" whatever it was, unless the dialog keeps a status the user gave.
        const struct
        {
            const char *before;
            AfterPaper after;
            const char *expected;
        } statuses[] = {{"Cancelled", AfterPaper::Printed, "Printed"},
                        {"Issued", AfterPaper::Printed, "Printed"},
                        {"Issued", AfterPaper::KeepGivenStatus, "Issued"},
                        {"Prepared", AfterPaper::KeepGivenStatus, "Printed"}};
        qint64 number = 10;
        for (const auto &c : statuses) {
            const qint64 key = row(++number, QString::fromLatin1(c.before), true);
            QVERIFY(endPrinted(key, c.after).ok());
            QCOMPARE(column(key, "status"), QString::fromLatin1(c.expected));
        }

        // Added without printing: printed once, then never again as such.
        const qint64 added = row(40, QStringLiteral("Printed"), false);
        QVERIFY(column(added, "odate").isEmpty());
        const Result<RowReservation> once = ReserveRegisterRow(added, 1, 1, true);
        QVERIFY(once.ok() && once.value().reserved && once.value().reserved->addedUnprinted);
        QCOMPARE(EndHoldPrinted(*once.value().reserved, std::nullopt, AfterPaper::Printed).value().settled, Settled::Done);
        QCOMPARE(column(added, "odate"), codec::StoredDate(QDate::currentDate()));
        QCOMPARE(ReserveRegisterRow(added, 1, 1, true).value().refusal, RowRefusal::PrintedMeanwhile);

        // Changed outside the program while held: the paper's values are recorded, and named.
        const qint64 held = row(50, QStringLiteral("Prepared"), true);
        const Result<RowReservation> r = ReserveRegisterRow(held, 1, 1);
        QVERIFY(r.ok() && r.value().reserved);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = 7.77, party = 'Someone' WHERE CAutokey = ?"), {held}).ok);
        PaperValues paper{1, 50, QStringLiteral("Payee 50"), Amount{77777, 2}};
        const Result<HoldEnded> ended = EndHoldPrinted(*r.value().reserved, paper, AfterPaper::Printed);
        QVERIFY(ended.ok());
        QCOMPARE(ended.value().corrected.size(), 2);
        QVERIFY2(ended.value().corrected.join('|').contains(QStringLiteral("amount 7.77 (the paper: 777.77)")),
                 qPrintable(ended.value().corrected.join('|')));
        QCOMPARE(column(held, "party"), QStringLiteral("Payee 50"));
        QCOMPARE(Amount::fromStored(RunSql(QStringLiteral("SELECT amt FROM tblChequeDet WHERE CAutokey = ?"), {held}).scalar(), 2),
                 (Amount{77777, 2}));
        QCOMPARE(column(held, "status"), QStringLiteral("Printed"));
    }

    // A hold whose row names an account key past what a key holds is named,
    // and the others are still listed to be asked about.
    void unreadableHoldIsNamedNotFatal()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        for (qint64 number : {60, 61}) {
            ChequeRecord c;
            c.accountKey = 1;
            c.companyKey = 1;
            c.party = QStringLiteral("Payee");
            c.chequeDate = Day;
            c.amount = Amount{100, 2};
            c.chequeNumber = number;
            QVERIFY(ReserveChequeNumber(c).ok());
        }
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET AccAutokey = 4294967297 WHERE cno = 60")).ok);
        const Result<QList<InDoubtCheque>> listed = ChequesInDoubt(1);
        QVERIFY2(listed.ok(), qPrintable(listed.error()));
        QCOMPARE(listed.value().size(), 2);
        QVERIFY(!listed.value().at(0).unreadable.isEmpty());
        QVERIFY(listed.value().at(1).unreadable.isEmpty());
        QCOMPARE(listed.value().at(1).number, qint64(61));
        QVERIFY(!SettleInDoubt(listed.value().at(0), false).ok());
    }

    // Held numbers are named at their account's own decimals.
    // A paper noted with a number holds it against a new cheque's and an
    // existing row's reservation and against the Save's write, named with
    // its payee, amount and job; from a file that lacks the paper's details
    // (restored from an earlier version) by its number alone.
    void paperHoldsItsNumber_data()
    {
        QTest::addColumn<bool>("details");
        QTest::newRow("noted with its details") << true;
        QTest::newRow("file without the details") << false;
    }
    void paperHoldsItsNumber()
    {
        QFETCH(bool, details);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        ChequeRecord paper;
        paper.accountKey = 1;
        paper.companyKey = 1;
        paper.party = QStringLiteral("Late Payee");
        paper.entered = paper.chequeDate = Day;
        paper.amount = Amount{7770, 2};
        paper.chequeNumber = 45;
        paper.status = QStringLiteral("Printed");
        if (!details)
            for (const char *column : {"party", "amt", "cdate", "queue", "jobId"})
                QVERIFY(RunSql(QStringLiteral("ALTER TABLE tblPaperNumber DROP COLUMN %1").arg(QLatin1String(column))).ok);
        if (details) {
            QVERIFY(NoteNumberOnPaper(paper, 45, QStringLiteral("vellumo-pdf"), 12).ok());
        } else {
            QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPaperNumber (AccAutokey, cno) VALUES (1, 45)")).ok);
        }
        const QString named = details ? QStringLiteral("cheque 000045 to Late Payee, 77.70, dated 10-03-2026, on paper and "
                                                       "not recorded (printed as job 12 on \"vellumo-pdf\"; that paper "
                                                       "is to be voided)")
                                      : QStringLiteral("a paper of cheque 000045, on paper and not recorded (the user "
                                                       "chose not to record it; that paper is to be voided)");
        ChequeRecord other = paper;
        other.party = QStringLiteral("Someone Else");
        const Result<Reservation> fresh = ReserveChequeNumber(other);
        QVERIFY2(fresh.ok(), qPrintable(fresh.ok() ? QString() : fresh.error()));
        QVERIFY(!fresh.value().reserved && fresh.value().heldBy && fresh.value().heldBy->onPaper);
        QCOMPARE(DescribeHeldNumber(*fresh.value().heldBy, 45), named);
        const Result<SavedUnderNumber> saved = AppendChequeUnderFreeNumber(other);
        QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.error()));
        QVERIFY(saved.value().key == 0 && saved.value().heldBy && saved.value().heldBy->onPaper);
        // A row under the number, written by a road outside the program, never prints.
        other.status = QStringLiteral("Prepared");
        const qint64 row = AppendCheque(other).valueOr(0);
        QVERIFY(row > 0);
        const Result<RowReservation> again = ReserveRegisterRow(row, 1, 1);
        QVERIFY(again.ok() && again.value().refusal == RowRefusal::NumberHeld && again.value().heldBy);
        QCOMPARE(DescribeHeldNumber(*again.value().heldBy, 45), named);
        // Another account's number 45 is free.
        other.accountKey = 2;
        const Result<SavedUnderNumber> elsewhere = AppendChequeUnderFreeNumber(other);
        QVERIFY(elsewhere.ok() && elsewhere.value().key > 0);
    }

    void heldNumbersAtTheAccountsPlaces()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), {{QStringLiteral("AccAutokey"), 1}, {QStringLiteral("ar"), QStringLiteral("100")}}).ok);
        QVERIFY(InsertRow(QStringLiteral("tblBankSettings"), {{QStringLiteral("AccAutokey"), 2}, {QStringLiteral("ar"), QStringLiteral("1000")}}).ok);
        for (qint32 account : {1, 2})
            QVERIFY(InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("cno"), 7},
                                                               {QStringLiteral("amt"), 11.11}, {QStringLiteral("amtRec"), 0},
                                                               {QStringLiteral("party"), QStringLiteral("P")}})
                        .ok);
        QCOMPARE(IssuedChequeHolding(1, 7).value()->amount.text(), QStringLiteral("11.11"));
        QCOMPARE(IssuedChequeHolding(2, 7).value()->amount.text(), QStringLiteral("11.110"));
    }
};

QTEST_GUILESS_MAIN(tst_Cheques)
#include "tst_cheques.moc"

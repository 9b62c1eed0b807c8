// Batch lists and the register rows a batch screen writes: company limits,
// bound names, duplicates, all-or-nothing writes and receipt numbering.
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "teststorage.h"

#include <QtTest>

Q_DECLARE_METATYPE(ReceiptVoucherTarget)

namespace {

BatchRecordHeader header(qint32 company)
{
    BatchRecordHeader h;
    h.companyKey = company;
    h.accountKey = 4;
    h.accountLabel = QStringLiteral("NB-100");
    h.userKey = 2;
    h.contractFrom = QDate(2024, 1, 1);
    h.contractTo = QDate(2024, 12, 31);
    h.building = QStringLiteral("Tower A");
    h.address = QStringLiteral("1 Quay Road");
    return h;
}

BatchChequeRow cheque(const QString &party, qint64 number, double amount)
{
    BatchChequeRow c;
    c.account = QStringLiteral("Payment");
    c.party = party;
    c.chequeDate = QDate(2024, 1, 31);
    c.chequeNumber = number;
    c.reference = QStringLiteral("Owner");
    c.amount = Amount::fromStored(amount, 2);
    c.customer = QStringLiteral("Customer");
    c.customerBank = QStringLiteral("City Bank");
    return c;
}

int count(const QString &where, const QVariantList &params = {})
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE ") + where, params).scalar(0).toInt();
}

// A new voucher under a number the user typed, and the voucher a screen loaded.
ReceiptVoucherTarget newVoucher(qint64 number, VoucherNumbering numbering = VoucherNumbering::Typed)
{
    return {number, numbering, {}};
}

ReceiptVoucherTarget loadedVoucher(qint64 number, qint64 typed = 0)
{
    return {typed ? typed : number, VoucherNumbering::Typed, QString::number(number)};
}

// The target with the voucher's rows as a screen loads them now.
ReceiptVoucherTarget asRead(ReceiptVoucherTarget target)
{
    target.read = ReadReceiptVoucher(1, target.loaded, 2).value();
    return target;
}

// Every column of every register row, in key order: what a refused write must leave.
QList<QVariantList> registerDump()
{
    QList<QVariantList> rows;
    for (const SqlRow &row : RunSql(QStringLiteral("SELECT * FROM tblChequeDet ORDER BY CAutokey")).rows)
        rows << row.values();
    return rows;
}

// The parties of the company's voucher, in key order.
QStringList partiesOf(int company, qint64 voucher)
{
    QStringList parties;
    const Result<QList<ReceiptVoucherRow>> rows = ReadReceiptVoucher(company, QString::number(voucher), 2);
    for (const ReceiptVoucherRow &r : rows.value())
        parties << r.cheque.party;
    return parties;
}

} // namespace

class tst_Batches : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->createDatabases());
    }
    void cleanup() { env.reset(); }

    // Names upper-cased, members in the order added, case-blind lookup,
    // duplicates refused, each company sees only its own.
    void batchLists()
    {
        QCOMPARE(AddBatchMember(1, QStringLiteral("monthly"), QStringLiteral("ACME")).value(), BatchMemberAdded::Added);
        QCOMPARE(AddBatchMember(1, QStringLiteral("Monthly"), QStringLiteral("Zeta")).value(), BatchMemberAdded::Added);
        QCOMPARE(AddBatchMember(1, QStringLiteral("MONTHLY"), QStringLiteral("Beta")).value(), BatchMemberAdded::Added);
        QCOMPARE(AddBatchMember(1, QStringLiteral("monthly"), QStringLiteral("acme")).value(), BatchMemberAdded::AlreadyMember);
        QCOMPARE(AddBatchMember(2, QStringLiteral("other"), QStringLiteral("ACME")).value(), BatchMemberAdded::Added);
        QCOMPARE(BatchNames(1).value(), QStringList{QStringLiteral("MONTHLY")});
        QCOMPARE(BatchMembers(1, QStringLiteral("monthly")).value(),
                 (QStringList{QStringLiteral("ACME"), QStringLiteral("Zeta"), QStringLiteral("Beta")}));
        QVERIFY(BatchMembers(1, QStringLiteral("OTHER")).value().isEmpty());
        QCOMPARE(RemoveBatchMember(2, QStringLiteral("MONTHLY"), QStringLiteral("ACME")).value(), 0);
        QCOMPARE(RemoveBatchMember(1, QStringLiteral("MONTHLY"), QStringLiteral("ACME")).value(), 1);
        QCOMPARE(BatchMembers(1, QStringLiteral("MONTHLY")).value().size(), 2);
    }

    // A quote in a name is a name, never SQL: nothing else is matched or deleted.
    void namesAreBound()
    {
        const QString evil = QStringLiteral("x' or 'a'='a");
        QCOMPARE(AddBatchMember(1, QStringLiteral("B"), QStringLiteral("Kept")).value(), BatchMemberAdded::Added);
        QCOMPARE(AddBatchMember(1, evil, evil).value(), BatchMemberAdded::Added);
        QCOMPARE(BatchMembers(1, evil).value(), QStringList{evil});
        QCOMPARE(RemoveBatchMember(1, evil, evil).value(), 1);
        QCOMPARE(BatchMembers(1, QStringLiteral("B")).value(), QStringList{QStringLiteral("Kept")});
        QVERIFY(SaveReceiptVoucher(header(1), newVoucher(1), false, {cheque(QStringLiteral("P"), 1, 5)}).ok());
        QCOMPARE(DeleteReceiptVoucher(1, evil).value(), 0);
        QCOMPARE(count(QStringLiteral("1=1")), 1);
    }

    // Add to PDC: issued rows with status Printed and an empty receipt number,
    // in grid order; a failing row writes none of them.
    void addToRegister()
    {
        QVERIFY(AddBatchToRegister(header(1), {cheque(QStringLiteral("A"), 7, 333.33), cheque(QStringLiteral("B"), 8, 1)}).ok());
        const SqlResult r = RunSql(QStringLiteral("SELECT party, cno, amt, amtRec, status, rvno, cdate, fromDate, toDate, "
                                                  "bldg, address, odate, sec, isSubmitted, account, AccAutokey, bank, "
                                                  "userAutokey, ref2, bankname FROM tblChequeDet ORDER BY CAutokey"));
        QCOMPARE(r.count(), 2);
        const SqlRow &a = r.first();
        QCOMPARE(a.text(0), QStringLiteral("A"));
        QCOMPARE(a.at(1).toInt(), 7);
        QCOMPARE(a.at(2).toDouble(), 333.33);
        QCOMPARE(a.at(3).toDouble(), 0.0);
        QCOMPARE(a.text(4), QStringLiteral("Printed"));
        QVERIFY(!a.at(5).isNull());
        QCOMPARE(a.text(5), QString());
        QCOMPARE(a.text(6), QStringLiteral("2024-01-31"));
        QCOMPARE(a.text(7), QStringLiteral("2024-01-01"));
        QCOMPARE(a.text(8), QStringLiteral("2024-12-31"));
        QCOMPARE(a.text(9), QStringLiteral("Tower A"));
        QCOMPARE(a.text(10), QStringLiteral("1 Quay Road"));
        QVERIFY(a.at(11).isNull() && a.at(12).isNull() && a.at(13).isNull());
        QCOMPARE(a.text(14), QStringLiteral("Payment"));
        QCOMPARE(a.at(15).toInt(), 4);
        QCOMPARE(a.text(16), QStringLiteral("NB-100"));
        QCOMPARE(a.at(17).toInt(), 2);
        QCOMPARE(a.text(18), QStringLiteral("Customer"));
        QCOMPARE(a.text(19), QStringLiteral("City Bank"));
        QCOMPARE(r.rows[1].text(0), QStringLiteral("B"));

        // A row the database refuses: the whole write goes.
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER refuseC BEFORE INSERT ON tblChequeDet WHEN NEW.party = 'C' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok);
        const Result<void> added =
            AddBatchToRegister(header(1), {cheque(QStringLiteral("D"), 9, 1), cheque(QStringLiteral("C"), 10, 1)});
        QVERIFY(!added.ok());
        QVERIFY(added.error().contains(QStringLiteral("refused")));
        QCOMPARE(count(QStringLiteral("1=1")), 2);
    }

    // Numbering per company over numeric numbers only; save, replace, read, delete.
    void receiptVouchers()
    {
        QCOMPARE(NextReceiptNumber(1).value(), qint64(1));
        QVERIFY(AddBatchToRegister(header(1), {cheque(QStringLiteral("PDC"), 1, 1)}).ok()); // empty rvno
        for (int v = 1; v <= 7; ++v)
            QVERIFY(SaveReceiptVoucher(header(1), newVoucher(v), false, {cheque(QStringLiteral("P"), v, v)}).ok());
        QVERIFY(SaveReceiptVoucher(header(2), newVoucher(40), false, {cheque(QStringLiteral("Q"), 1, 1)}).ok());
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblChequeDet (compAutokey, rvno) VALUES (1, 'A12'), (1, '99999999999999999999'), (1, '12abc'), (1, '2147483647'), "
                               "(1, ''), (1, '900 '), (1, '+950'), (1, '1e9'), (1, '0000000000000000000960')")).ok);
        QCOMPARE(NextReceiptNumber(1).value(), qint64(8));
        QCOMPARE(NextReceiptNumber(2).value(), qint64(41));

        // Saved under 5 with two rows, the header repeated in each.
        QVERIFY(SaveReceiptVoucher(header(1), asRead(loadedVoucher(5)), true,
                                   {cheque(QStringLiteral("R1"), 11, 10.5), cheque(QStringLiteral("R2"), 12, 20)}).ok());
        const QList<ReceiptVoucherRow> rows = ReadReceiptVoucher(1, QStringLiteral("5"), 2).value();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].cheque.party, QStringLiteral("R1"));
        QCOMPARE(rows[0].cheque.amount.text(), QStringLiteral("10.50"));
        QCOMPARE(rows[0].cheque.chequeDate, QDate(2024, 1, 31));
        QCOMPARE(rows[1].cheque.chequeNumber, qint64(12));
        QVERIFY(rows[1].submitted);
        QCOMPARE(rows[1].contractTo, std::optional<QDate>(QDate(2024, 12, 31)));
        QCOMPARE(rows[1].building, QStringLiteral("Tower A"));
        QCOMPARE(count(QStringLiteral("rvno = '5' AND amt = 0 AND amtRec > 0 AND status = 'Printed'")), 2);

        QVERIFY(ReceiptVoucherExists(1, QStringLiteral("7")).value());
        QVERIFY(!ReceiptVoucherExists(2, QStringLiteral("7")).value());
        QCOMPARE(DeleteReceiptVoucher(2, QStringLiteral("5")).value(), 0);
        QCOMPARE(DeleteReceiptVoucher(1, QStringLiteral("5")).value(), 2);
        QVERIFY(ReadReceiptVoucher(1, QStringLiteral("5"), 2).value().isEmpty());

        // A replacing save that fails keeps the voucher it would replace.
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER refuseX BEFORE INSERT ON tblChequeDet WHEN NEW.party = 'X' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok);
        // (Its row written over first, then the refused row added.)
        QVERIFY(!SaveReceiptVoucher(header(1), asRead(loadedVoucher(3)), false,
                                    {cheque(QStringLiteral("Y"), 1, 1), cheque(QStringLiteral("X"), 1, 1)})
                     .ok());
        QCOMPARE(partiesOf(1, 3), QStringList{QStringLiteral("P")});
    }

    // A save replaces only the voucher that was loaded: a number in the box
    // that another voucher has is refused (no cheque of that voucher is
    // deleted, none is added to it), a proposal taken meanwhile becomes the
    // next free number, and a free number renames the loaded voucher.
    void receiptVoucherOwnership_data()
    {
        QTest::addColumn<ReceiptVoucherTarget>("target");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<qint64>("storedAs");
        QTest::addColumn<QStringList>("five");  // voucher 5 afterwards
        QTest::addColumn<QStringList>("six");   // voucher 6 afterwards
        const QStringList five{QStringLiteral("F1"), QStringLiteral("F2")};
        const QStringList six{QStringLiteral("S1")};
        const QStringList grid{QStringLiteral("G")};
        QTest::newRow("loaded 5 saved as 5") << loadedVoucher(5) << true << qint64(5) << grid << six;
        QTest::newRow("loaded 5 typed 6 (taken)") << loadedVoucher(5, 6) << false << qint64(6) << five << six;
        QTest::newRow("loaded 5 typed 9 (free)") << loadedVoucher(5, 9) << true << qint64(9) << QStringList{} << six;
        QTest::newRow("new typed 6 (taken)") << newVoucher(6) << false << qint64(6) << five << six;
        QTest::newRow("new proposed 6 (taken)") << newVoucher(6, VoucherNumbering::Proposed) << true << qint64(7)
                                                << five << six;
        QTest::newRow("new typed 8 (free)") << newVoucher(8) << true << qint64(8) << five << six;
    }
    void receiptVoucherOwnership()
    {
        QFETCH(ReceiptVoucherTarget, target);
        QFETCH(bool, saved);
        QFETCH(qint64, storedAs);
        QFETCH(QStringList, five);
        QFETCH(QStringList, six);
        QVERIFY(SaveReceiptVoucher(header(1), newVoucher(5), false,
                                   {cheque(QStringLiteral("F1"), 1, 1), cheque(QStringLiteral("F2"), 2, 2)})
                    .ok());
        QVERIFY(SaveReceiptVoucher(header(1), newVoucher(6), false, {cheque(QStringLiteral("S1"), 3, 3)}).ok());
        // Another company's voucher 6 is no obstacle and never touched.
        QVERIFY(SaveReceiptVoucher(header(2), newVoucher(6), false, {cheque(QStringLiteral("O"), 4, 4)}).ok());

        if (!target.loaded.isEmpty())
            target = asRead(target);
        const Result<SavedReceiptVoucher> r = SaveReceiptVoucher(header(1), target, false, {cheque(QStringLiteral("G"), 9, 9)});
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.value().saved, saved);
        QCOMPARE(r.value().number, storedAs);
        if (saved && storedAs != 5 && storedAs != 6)
            QCOMPARE(partiesOf(1, storedAs), QStringList{QStringLiteral("G")});
        QCOMPARE(partiesOf(1, 5), five);
        QCOMPARE(partiesOf(1, 6), six);
        QCOMPARE(partiesOf(2, 6), QStringList{QStringLiteral("O")});
    }

    // A save over a loaded voucher keeps each grid row on the key it was
    // loaded with: a row deleted in the grid deletes its own key, a new row
    // gets a new key, no key comes to hold another cheque, and each row
    // stands as a new one would (what the grid does not carry emptied). A
    // received-cheque dialog that read a row before is told it changed. A
    // grid row naming a key the voucher did not hold writes nothing.
    void receiptVoucherKeepsItsRows()
    {
        QVERIFY(SaveReceiptVoucher(header(1), newVoucher(5), false,
                                   {cheque(QStringLiteral("A"), 1, 1), cheque(QStringLiteral("B"), 2, 2),
                                    cheque(QStringLiteral("C"), 3, 3)})
                    .ok());
        const QList<ReceiptVoucherRow> first = ReadReceiptVoucher(1, QStringLiteral("5"), 2).value();
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET sec = '1', odate = '2024-02-02', status = 'Cleared' "
                                      "WHERE CAutokey = ?"),
                       {first[1].key})
                    .ok);
        const std::optional<StoredEntry> dialogRead = ReadRegisterEntry(first[2].key).value();
        QVERIFY(dialogRead);
        auto loadedRow = [](BatchChequeRow row, qint64 key) {
            row.loadedKey = key;
            return row;
        };

        // Row A deleted in the grid, B and C changed, a new row D added.
        const ReceiptVoucherTarget loaded = asRead(loadedVoucher(5));
        const Result<SavedReceiptVoucher> two =
            SaveReceiptVoucher(header(1), loaded, false,
                               {loadedRow(cheque(QStringLiteral("B2"), 2, 2), first[1].key),
                                loadedRow(cheque(QStringLiteral("C2"), 3, 30), first[2].key),
                                cheque(QStringLiteral("D"), 4, 4)});
        QVERIFY2(two.ok(), qPrintable(two.error()));
        QList<ReceiptVoucherRow> now = ReadReceiptVoucher(1, QStringLiteral("5"), 2).value();
        QCOMPARE(partiesOf(1, 5), (QStringList{QStringLiteral("B2"), QStringLiteral("C2"), QStringLiteral("D")}));
        QCOMPARE(now[0].key, first[1].key);
        QCOMPARE(now[1].key, first[2].key);
        QVERIFY(now[2].key > first[2].key);
        QCOMPARE(two.value().gridKeys, (QList<qint64>{first[1].key, first[2].key, now[2].key}));
        QCOMPARE(count(QStringLiteral("CAutokey = ?"), {first[0].key}), 0);
        QCOMPARE(count(QStringLiteral("CAutokey = ? AND sec IS NULL AND odate IS NULL AND status = 'Printed'"),
                       {first[1].key}),
                 1);
        // What the save returns is the voucher as stored: the next save starts from it.
        QCOMPARE(two.value().rows.size(), 3);
        QCOMPARE(two.value().rows[1].columns, now[1].columns);

        RegisterEntry edit;
        edit.accountKey = dialogRead->accountKey;
        edit.party = dialogRead->party;
        edit.chequeDate = dialogRead->chequeDate;
        edit.received = dialogRead->received;
        edit.accountLabel = dialogRead->accountLabel;
        edit.reference = dialogRead->reference;
        edit.chequeNumber = dialogRead->chequeNumber.toLongLong();
        edit.status = dialogRead->status;
        edit.reference2 = QStringLiteral("Ref2 from the dialog");
        edit.entered = QDate(2024, 3, 3);
        const Result<EntryUpdate> dialog = UpdateReceivedEntry(first[2].key, *dialogRead, edit);
        QVERIFY(dialog.ok());
        QCOMPARE(dialog.value().outcome, EntryWrite::ChangedMeanwhile);
        QVERIFY2(EntryUpdateMessage(dialog.value(), *dialogRead).contains(QStringLiteral("C2")),
                 qPrintable(EntryUpdateMessage(dialog.value(), *dialogRead)));

        // A key that is not the loaded voucher's own row (A's, gone; another
        // voucher's; one named twice): refused, nothing written.
        QVERIFY(SaveReceiptVoucher(header(1), newVoucher(6), false, {cheque(QStringLiteral("S"), 9, 9)}).ok());
        const qint64 sixKey = ReadReceiptVoucher(1, QStringLiteral("6"), 2).value().first().key;
        ReceiptVoucherTarget again = loadedVoucher(5);
        again.read = two.value().rows;
        for (const QList<qint64> &keys : {QList<qint64>{first[0].key}, QList<qint64>{sixKey},
                                          QList<qint64>{first[1].key, first[1].key}}) {
            QList<BatchChequeRow> grid;
            for (const qint64 key : keys)
                grid << loadedRow(cheque(QStringLiteral("X"), 7, 7), key);
            const QList<QVariantList> before = registerDump();
            const Result<SavedReceiptVoucher> refused = SaveReceiptVoucher(header(1), again, false, grid);
            QVERIFY(!refused.ok());
            QVERIFY2(refused.error().contains(QStringLiteral("nothing was saved")), qPrintable(refused.error()));
            QCOMPARE(registerDump(), before);
        }
    }

    // A voucher changed, added to or shortened by another desk since it was
    // loaded: Save and Delete both refuse, naming the row and what it holds
    // now, and write nothing. Rows of other vouchers and companies are no change.
    void receiptVoucherChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<QString>("named"); // empty: no change to this voucher, the write goes ahead
        QTest::newRow("amount and status") << QStringLiteral("UPDATE tblChequeDet SET amtRec = 725, status = 'Cleared' "
                                                             "WHERE cno = 12")
                                           << QStringLiteral("Row 2, cheque 000012, was changed (amount, status): it "
                                                             "now holds \"Cleared\", 725.00 to R2 (loaded as "
                                                             "\"Printed\", 20.00 to R2).");
        QTest::newRow("customer") << QStringLiteral("UPDATE tblChequeDet SET ref2 = 'Other' WHERE cno = 13")
                                  << QStringLiteral("Row 3, cheque 000013, was changed (customer)");
        QTest::newRow("added") << QStringLiteral("INSERT INTO tblChequeDet (compAutokey, rvno, party, cno, amt, amtRec, "
                                                 "status) VALUES (1, '5', 'Late', 99, 0, 300, 'Printed')")
                               << QStringLiteral("Row 4, cheque 000099, was added: \"Printed\", 300.00 to Late.");
        QTest::newRow("removed") << QStringLiteral("DELETE FROM tblChequeDet WHERE cno = 11")
                                 << QStringLiteral("Row 1, cheque 000011, is no longer in it (it held \"Printed\", "
                                                   "10.00 to R1).");
        QTest::newRow("moved to voucher 6") << QStringLiteral("UPDATE tblChequeDet SET rvno = '6' WHERE cno = 11")
                                            << QStringLiteral("Row 1, cheque 000011, is no longer in it");
        QTest::newRow("another company's voucher 5")
            << QStringLiteral("INSERT INTO tblChequeDet (compAutokey, rvno, party) VALUES (2, '5', 'Theirs')") << QString();
        QTest::newRow("voucher 6 changed") << QStringLiteral("UPDATE tblChequeDet SET amtRec = 1 WHERE rvno = '6'")
                                           << QString();
    }
    void receiptVoucherChangedMeanwhile()
    {
        QFETCH(QString, otherDesk);
        QFETCH(QString, named);
        for (const bool deleting : {false, true}) {
            QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet")).ok);
            QVERIFY(SaveReceiptVoucher(header(1), newVoucher(5), false,
                                       {cheque(QStringLiteral("R1"), 11, 10), cheque(QStringLiteral("R2"), 12, 20),
                                        cheque(QStringLiteral("R3"), 13, 30)})
                        .ok());
            QVERIFY(SaveReceiptVoucher(header(1), newVoucher(6), false, {cheque(QStringLiteral("S"), 14, 40)}).ok());
            const ReceiptVoucherTarget loaded = asRead(loadedVoucher(5));
            QVERIFY(RunSql(otherDesk).ok);
            const QList<QVariantList> before = registerDump();

            const Result<int> deleted =
                deleting ? DeleteReceiptVoucher(1, QStringLiteral("5"), loaded.read) : Result<int>(0);
            const Result<SavedReceiptVoucher> saved =
                deleting ? Result<SavedReceiptVoucher>(SavedReceiptVoucher{})
                         : SaveReceiptVoucher(header(1), loaded, false, {cheque(QStringLiteral("G"), 1, 1)});
            const QString error = deleting ? deleted.error() : saved.error();
            if (named.isEmpty()) {
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QCOMPARE(partiesOf(1, 5), deleting ? QStringList{} : QStringList{QStringLiteral("G")});
                continue;
            }
            QVERIFY2(error.contains(QStringLiteral("The receipt voucher 5 was changed")) && error.contains(named)
                         && error.contains(deleting ? QStringLiteral("Nothing was deleted") : QStringLiteral("Nothing was saved")),
                     qPrintable(error));
            QCOMPARE(registerDump(), before);
        }
    }

    // The lists the screens offer, each company's own.
    void offeredTexts()
    {
        BatchRecordHeader other = header(2);
        other.building = QStringLiteral("Other Tower");
        QVERIFY(AddBatchToRegister(header(1), {cheque(QStringLiteral("A"), 1, 1)}).ok());
        QVERIFY(AddBatchToRegister(other, {cheque(QStringLiteral("A"), 1, 1)}).ok());
        QCOMPARE(RecordedBuildings(1).value(), QStringList{QStringLiteral("Tower A")});
        QCOMPARE(RecordedAccountTexts(1).value(), QStringList{QStringLiteral("Payment")});
        QVERIFY(RunSql(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES "
                                      "(1, 'Zed', '1'), (1, 'Idle', '0'), (0, 'Shared', '1'), (2, 'Theirs', '1')"))
                    .ok);
        QCOMPARE(CompanyPayeeNames(1, true).value(), QStringList{QStringLiteral("Zed")});
        QCOMPARE(CompanyPayeeNames(1, false).value(), (QStringList{QStringLiteral("Idle"), QStringLiteral("Zed")}));
    }
};

QTEST_GUILESS_MAIN(tst_Batches)
#include "tst_batches.moc"

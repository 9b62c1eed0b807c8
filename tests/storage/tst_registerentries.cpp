// The typed calls behind the issued and received dialogs and the contract
// list: accounts resolved within the company, writes that leave the columns
// they do not own, the duplicate-number lookup, and the list's filters with
// every value bound.
#include "storage/batches.h"
#include "storage/cheques.h"
#include "storage/contracts.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/registerquery.h"
#include "storage/vouchers.h"
#include "otherprocess.h"
#include "teststorage.h"

#include <QSysInfo>
#include <QtTest>

namespace {
// Inserts a tblAccount row for the given company with the label and an active flag stored as "1"
// or "0", and returns the new row's key read from lastInsertId.
int addAccount(int company, const QString &label, bool active = true)
{
    return InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), company},
                                                   {QStringLiteral("AccBank"), label},
                                                   {QStringLiteral("active"), active ? "1" : "0"}})
        .lastInsertId.toInt();
}

// Builds an issued entry for company 1 and user 1, entered 2026-01-05, paid 12.50 (1250 at two
// places), label "A-1", status "Issued". Callers set only the account, the party, the cheque date
// and the number, then override fields as a case needs.
RegisterEntry entry(int account, const QString &party, const QDate &date, qint64 cno)
{
    RegisterEntry e;
    e.accountKey = account;
    e.companyKey = 1;
    e.party = party;
    // Fixed so that an edit test can check that this entry date survives an issued edit.
    e.entered = QDate(2026, 1, 5);
    e.chequeDate = date;
    e.paid = Amount{1250, 2};
    e.accountLabel = QStringLiteral("A-1");
    e.chequeNumber = cno;
    e.userKey = 1;
    e.status = QStringLiteral("Issued");
    return e;
}
// Cheque 001001 to "Stored", 1,000.00, "Prepared": the row another
// workstation prints while this one has it open.
qint64 addPrepared(int account, qint64 cno = 1001)
{
    RegisterEntry e = entry(account, QStringLiteral("Stored"), QDate(2026, 2, 1), cno);
    // 100000 at two places is 1,000.00, the amount the refusal and change messages quote.
    e.paid = Amount{100000, 2};
    e.status = QStringLiteral("Prepared");
    return InsertIssuedEntry(e).value();
}

// Copies a stored row into the voucher screen's cheque form for company 1 and user 1. The amount
// is rebuilt from its stored value at two places, and the cheque number is converted from its
// stored text to a number.
VoucherChequeEntry voucherCheque(const StoredEntry &row)
{
    VoucherChequeEntry c;
    c.accountKey = row.accountKey;
    c.companyKey = 1;
    c.party = row.party;
    c.chequeDate = row.chequeDate;
    c.amount = Amount::fromStored(row.paid.stored(), 2);
    c.accountLabel = row.accountLabel;
    c.reference = row.reference;
    c.chequeNumber = row.chequeNumber.toLongLong();
    c.userKey = 1;
    return c;
}

// Reads the whole stored row by key. Tests compare its values() before and after a refused call to
// prove that nothing in the row changed.
SqlRow stored(qint64 key)
{
    return RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {key}).first();
}
} // namespace

class tst_RegisterEntries : public QObject
{
    Q_OBJECT
private slots:
    void accountsWithinTheCompany()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Both companies have an account labelled "A-1". Company 1's is inserted later, so it has
        // the larger key, and the lookup must still choose by company.
        const int theirs = addAccount(2, QStringLiteral("A-1"));
        const int ours = addAccount(1, QStringLiteral("A-1"));
        addAccount(1, QStringLiteral("Old-1"), false);
        QVERIFY(ours > theirs);
        QCOMPARE(CompanyAccountKey(QStringLiteral("A-1"), 1).value(), ours);
        // Company 3 has no such account, so the lookup yields 0 rather than an error.
        QCOMPARE(CompanyAccountKey(QStringLiteral("A-1"), 3).value(), 0);
        // The quotes are bound as part of the label, so the text matches no account and the result
        // is 0.
        QCOMPARE(CompanyAccountKey(QStringLiteral("x' OR '1'='1"), 1).value(), 0);
        // The inactive "Old-1" account is left out of the labels.
        QCOMPARE(CompanyAccountLabels(1).value(), QStringList{QStringLiteral("A-1")});
        // Key order, labels beyond ASCII as stored, none for an account without one.
        addAccount(1, QString());
        // A label with Arabic letters, an Arabic digit and an accented letter must come back
        // exactly as it was stored.
        addAccount(1, QStringLiteral("\u0628\u0646\u0643-\u0662 \u00e9"));
        QCOMPARE(CompanyAccountLabels(1).value(),
                 (QStringList{QStringLiteral("A-1"), QStringLiteral("\u0628\u0646\u0643-\u0662 \u00e9")}));
        // With the databases closed, the label list reports a failure instead of an empty list.
        CloseDatabases();
        QVERIFY(!CompanyAccountLabels(1).ok());
    }

    // An issued edit leaves the entry date, company, user and received
    // amount; a received edit renews the entry date and leaves sec.
    void editsKeepWhatTheyDoNotOwn()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Entry date 2026-01-05, company 1, user 1; the later checks show that these survive the
        // edit.
        const Result<qint64> inserted = InsertIssuedEntry(entry(4, QStringLiteral("P"), QDate(2026, 2, 1), 7));
        QVERIFY2(inserted.ok(), qPrintable(inserted.error()));
        const qint64 issued = inserted.value();
        // The edit differs in every field, including company, user and entry date, which an issued
        // edit must not take.
        RegisterEntry changed = entry(5, QStringLiteral("Q"), QDate(2026, 3, 1), 8);
        changed.companyKey = 9;
        changed.userKey = 9;
        changed.entered = QDate(2030, 1, 1);
        changed.security = true;
        const std::optional<StoredEntry> issuedRead = ReadRegisterEntry(issued).value();
        QVERIFY(issuedRead);
        const Result<EntryUpdate> written = UpdateIssuedEntry(issued, *issuedRead, changed);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(written.value().outcome, EntryWrite::Written);
        SqlRow row = RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {issued}).first();
        // Entry date, company and user are unchanged. The account, the cheque date and the
        // security flag come from the edit.
        QCOMPARE(row.text("odate"), QStringLiteral("2026-01-05"));
        QCOMPARE(row.value("compAutokey").toInt(), 1);
        QCOMPARE(row.value("userAutokey").toInt(), 1);
        QCOMPARE(row.value("AccAutokey").toInt(), 5);
        QCOMPARE(row.text("cdate"), QStringLiteral("2026-03-01"));
        QCOMPARE(row.text("sec"), QStringLiteral("1"));

        // A received entry of 40.00. Its edit below moves the entry date and raises the amount to
        // 41.00.
        RegisterEntry rec = entry(4, QStringLiteral("R"), QDate(2026, 2, 1), 7);
        rec.received = Amount{4000, 2};
        const qint64 received = InsertReceivedEntry(rec).value();
        rec.entered = QDate(2026, 4, 4);
        rec.received = Amount{4100, 2};
        QCOMPARE(UpdateReceivedEntry(received, *ReadRegisterEntry(received).value(), rec).value().outcome,
                 EntryWrite::Written);
        row = RunSql(QStringLiteral("SELECT * FROM tblChequeDet WHERE CAutokey = ?"), {received}).first();
        // The received edit does take the new entry date and the received amount, leaves amt at 0
        // and leaves sec null.
        QCOMPARE(row.text("odate"), QStringLiteral("2026-04-04"));
        QCOMPARE(row.value("amt").toDouble(), 0.0);
        QCOMPARE(row.value("amtRec").toDouble(), 41.0);
        QVERIFY(row.value("sec").isNull());

        // A row that is gone is reported, never taken for done.
        QCOMPARE(UpdateIssuedEntry(received + 100, *issuedRead, changed).value().outcome, EntryWrite::Gone);
        QVERIFY(!ReadRegisterEntry(received + 100).value());
        // The issued edit above is still in place.
        QCOMPARE(ReadRegisterEntry(issued).value()->party, QStringLiteral("Q"));
        // An account key that is no number is an error, never account 0.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET AccAutokey = 'x5' WHERE CAutokey = ?"), {issued}).ok);
        QVERIFY(!ReadRegisterEntry(issued).ok());
    }

    // A row another program holds for a print, at work or left in doubt by
    // a program that stopped, is changed by no write by hand: the edit, the
    // delete, the voucher's Save and the receipt voucher's rewrite refuse it
    // before writing and name the computer printing it.
    void handWritesRefuseAHeldRow()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // A "Prepared" cheque 1001 for 1,000.00, and a "Printed" received cheque tied to receipt
        // voucher 7 through rvno.
        const qint64 key = addPrepared(4);
        RegisterEntry rec = entry(4, QStringLiteral("Tenant"), QDate(2026, 2, 1), 55);
        rec.received = Amount{5000, 2};
        rec.status = QStringLiteral("Printed");
        const qint64 receivedKey = InsertReceivedEntry(rec).value();
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET rvno = '7' WHERE CAutokey = ?"), {receivedKey}).ok);
        const std::optional<StoredEntry> read = ReadRegisterEntry(key).value();
        QVERIFY(read);

        // A second process opens the same database folder and holds both rows for printing.
        // Because it runs on this machine, the computer the messages must name is this host.
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.holdRow(key, 1), qPrintable(other.error()));
        QVERIFY2(other.holdRow(receivedKey, 1), qPrintable(other.error()));
        // Snapshot of the held row, which now shows the printing status, for the unchanged-row
        // checks at the end of each pass.
        const SqlRow heldRow = stored(key);
        QCOMPARE(heldRow.text("status"), PrintingStatus());
        const QString host = QSysInfo::machineHostName();
        RegisterEntry typed = entry(4, QStringLiteral("Stored"), QDate(2026, 2, 1), 1001);
        // The typed edit changes the amount to 7.77, so a write that went through would show in
        // the row.
        typed.paid = Amount{777, 2};
        typed.status = QStringLiteral("Prepared");

        // The first pass runs while the other process holds the rows. The second runs after that
        // process crashes, leaving the rows in doubt. Each pass expects the matching refusal and
        // the host name.
        for (const RowRefusal state : {RowRefusal::BeingPrinted, RowRefusal::InDoubt}) {
            if (state == RowRefusal::InDoubt)
                other.crash();
            const Result<EntryUpdate> edit = UpdateIssuedEntry(key, *read, typed);
            QVERIFY2(edit.ok(), qPrintable(edit.error()));
            QCOMPARE(edit.value().outcome, EntryWrite::Held);
            QCOMPARE(edit.value().hold.refusal, state);
            QCOMPARE(edit.value().hold.printingOn, host);
            // Cheque number 1001 appears zero-padded to six digits as "001001" in the message.
            const QString said = EntryUpdateMessage(edit.value(), *read);
            QVERIFY2(said.contains(QStringLiteral("Cheque 001001")) && said.contains(host), qPrintable(said));

            // The delete succeeds as a call but reports deleted false together with the refusal.
            const Result<RegisterDeletion> deleted =
                DeleteRegisterCheque(key, 1, ListedAsRead(key, *ReadRegisterEntry(key).value(), 2));
            QVERIFY(deleted.ok());
            QVERIFY(!deleted.value().deleted);
            QCOMPARE(deleted.value().hold.refusal, state);
            QVERIFY(RegisterDeletionMessage(deleted.value()).contains(host));

            VoucherHeader header;
            header.number = QStringLiteral("00001");
            VoucherChequeEntry voucher = voucherCheque(*read);
            // The same entry is passed as both the screen values and the values as read. The
            // refusal comes back as an error naming the host.
            const Result<VoucherSaveResult> voucherSaved = SaveChequeWithVoucher(qint32(key), voucher, header, {}, voucher);
            QVERIFY(!voucherSaved.ok());
            QVERIFY2(voucherSaved.error().contains(host), qPrintable(voucherSaved.error()));

            // Deleting receipt voucher 7 touches the held received row through its rvno, so it is
            // refused too.
            const Result<int> receiptDeleted = DeleteReceiptVoucher(1, QStringLiteral("7"));
            QVERIFY(!receiptDeleted.ok());
            QVERIFY2(receiptDeleted.error().contains(host), qPrintable(receiptDeleted.error()));
            BatchRecordHeader batch;
            batch.companyKey = 1;
            QVERIFY(!SaveReceiptVoucher(batch, {7, VoucherNumbering::Typed, QStringLiteral("7")}, false, {}).ok());

            // None of the refused calls wrote anything. The held row is identical, the rvno '7'
            // row still exists, and no tblPV row was created.
            QCOMPARE(stored(key).values(), heldRow.values());
            QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE rvno = '7'")).scalar().toInt(), 1);
            QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblPV")).scalar().toInt(), 0);
        }
    }

    // A window that read the row before another program printed it, or
    // before another window changed it, writes nothing back and is told what
    // the row is now; nor is a row deleted once it is no longer as listed.
    void noWriteBackOfARowChangedMeanwhile()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const qint64 key = addPrepared(4);
        const std::optional<StoredEntry> read = ReadRegisterEntry(key).value();
        QVERIFY(read);
        OtherProcess other(env.folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        // The other process completes a print, so the stored status becomes "Printed" after this
        // window's read.
        QVERIFY2(other.printRow(key, 1), qPrintable(other.error()));
        const SqlRow printed = stored(key);
        QCOMPARE(printed.text("status"), QStringLiteral("Printed"));

        RegisterEntry typed = entry(4, QStringLiteral("Stored"), QDate(2026, 2, 1), 1001);
        // The typed amount is 9,000.00. The message must instead quote the stored 1,000.00.
        typed.paid = Amount{900000, 2};
        typed.status = QStringLiteral("Prepared");
        const Result<EntryUpdate> edit = UpdateIssuedEntry(key, *read, typed);
        QVERIFY2(edit.ok(), qPrintable(edit.error()));
        QCOMPARE(edit.value().outcome, EntryWrite::ChangedMeanwhile);
        const QString said = EntryUpdateMessage(edit.value(), *read);
        QVERIFY2(said.startsWith(QStringLiteral("Cheque 001001 was printed meanwhile: it is now \"Printed\", 1,000.00")),
                 qPrintable(said));
        // A listing taken from the stale read does not match the row. The single difference is
        // reported in the form: status "Printed" (listed "Prepared").
        const Result<RegisterDeletion> deleted = DeleteRegisterCheque(key, 1, ListedAsRead(key, *read, 2));
        QVERIFY(!deleted.value().deleted);
        QCOMPARE(deleted.value().changes, QStringList{QStringLiteral("status \"Printed\" (listed \"Prepared\")")});
        QVERIFY2(RegisterDeletionMessage(deleted.value())
                     .startsWith(QStringLiteral("Cheque 001001 is no longer as the list showed it: status \"Printed\" "
                                                "(listed \"Prepared\"). It was not deleted")),
                 qPrintable(RegisterDeletionMessage(deleted.value())));
        QCOMPARE(stored(key).values(), printed.values());

        // Another desk moves only the cheque's date: the date goes on the
        // paper, so the row is no longer the one listed.
        const qint64 dated = addPrepared(4, 1003);
        const std::optional<StoredEntry> datedRead = ReadRegisterEntry(dated).value();
        QVERIFY(datedRead);
        // The other process updates the row directly, and exactly one row must be affected.
        QCOMPARE(other.runSql(QStringLiteral("UPDATE tblChequeDet SET cdate = '2026-03-09' WHERE CAutokey = %1")
                                  .arg(dated)),
                 std::optional<int>(1));
        const SqlRow redated = stored(dated);
        const Result<RegisterDeletion> notDeleted = DeleteRegisterCheque(dated, 1, ListedAsRead(dated, *datedRead, 2));
        QVERIFY2(notDeleted.ok(), qPrintable(notDeleted.error()));
        QVERIFY(!notDeleted.value().deleted);
        QCOMPARE(notDeleted.value().changes.size(), 1);
        QVERIFY2(notDeleted.value().changes.first().startsWith(QStringLiteral("cheque date \"")),
                 qPrintable(notDeleted.value().changes.first()));
        QCOMPARE(stored(dated).values(), redated.values());

        // Changed by another window, still "Prepared": the voucher's Save
        // does not put its own amount back over it.
        const qint64 second = addPrepared(4, 1002);
        const std::optional<StoredEntry> before = ReadRegisterEntry(second).value();
        const VoucherChequeEntry written = voucherCheque(*before);
        RegisterEntry elsewhere = entry(4, QStringLiteral("Stored"), QDate(2026, 2, 1), 1002);
        elsewhere.paid = Amount{500, 2};
        elsewhere.status = QStringLiteral("Prepared");
        QCOMPARE(UpdateIssuedEntry(second, *before, elsewhere).value().outcome, EntryWrite::Written);
        // The screen differs from the values as read only in the reference. The save compares the
        // values as read with the register, finds the amount changed, and refuses.
        VoucherChequeEntry screen = written;
        screen.reference = QStringLiteral("typed on the voucher screen");
        VoucherHeader header;
        header.number = QStringLiteral("00001");
        const Result<VoucherSaveResult> voucherSaved = SaveChequeWithVoucher(qint32(second), screen, header, {}, written);
        QVERIFY(!voucherSaved.ok());
        QVERIFY2(voucherSaved.error().contains(QStringLiteral("changed in the register meanwhile")),
                 qPrintable(voucherSaved.error()));
        // The other window's 5.00 stays in place.
        QCOMPARE(stored(second).value("amt").toDouble(), 5.0);
        // The second of two stale edits finds the first one's change.
        QCOMPARE(UpdateIssuedEntry(second, *before, typed).value().outcome, EntryWrite::ChangedMeanwhile);
    }

    // An edit stores only what the user changed: a value read back the same
    // (an amount at three places on a two-place account, a date) is not
    // written again, and the status "Printing" cannot be given by hand.
    void editWritesOnlyWhatChanged()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const qint64 key = addPrepared(4);
        // Stores an amount at three places and a date with a time, both finer than what an entry
        // carries.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET amt = 12.345, cdate = '2026-02-01 10:30:00' "
                                      "WHERE CAutokey = ?"),
                       {key})
                    .ok);
        const SqlRow before = stored(key);
        const std::optional<StoredEntry> read = ReadRegisterEntry(key).value();
        RegisterEntry same = entry(4, QStringLiteral("Stored"), QDate(2026, 2, 1), 1001);
        // Every field is set to what was read back, so the edit changes nothing the user sees.
        same.paid = read->paid;
        same.status = QStringLiteral("Prepared");
        same.reference = read->reference;
        same.reference2 = read->reference2;
        same.accountLabel = read->accountLabel;
        // The edit reports Written, yet the row is identical: 12.345 and the time of day are kept,
        // not written again.
        QCOMPARE(UpdateIssuedEntry(key, *read, same).value().outcome, EntryWrite::Written);
        QCOMPARE(stored(key).values(), before.values());

        // Lowercase "printing" is refused as well, and the error quotes the proper spelling
        // "Printing".
        same.status = QStringLiteral("printing");
        const Result<EntryUpdate> printing = UpdateIssuedEntry(key, *read, same);
        QVERIFY(!printing.ok());
        QVERIFY(printing.error().contains(QStringLiteral("\"Printing\"")));
        QCOMPARE(stored(key).values(), before.values());
        RegisterEntry fresh = entry(4, QStringLiteral("New"), QDate(2026, 2, 1), 9);
        fresh.status = PrintingStatus();
        // A new entry cannot be inserted with the printing status either.
        QVERIFY(!InsertIssuedEntry(fresh).ok());
    }

    void issuedNumberLookup()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Cheque 7 is issued and cheque 8 is received, both on account 4 in company 1.
        QVERIFY(InsertIssuedEntry(entry(4, QStringLiteral("P"), QDate(2026, 2, 1), 7)).ok());
        RegisterEntry rec = entry(4, QStringLiteral("R"), QDate(2026, 2, 1), 8);
        rec.received = Amount{1000, 2};
        QVERIFY(InsertReceivedEntry(rec).ok());
        // Only the issued cheque is found. The received number, another account and another
        // company each yield nothing.
        QCOMPARE(FindIssuedChequeNumber(1, 4, 7).value(), std::optional<qint32>(4));
        QCOMPARE(FindIssuedChequeNumber(1, 4, 8).value(), std::nullopt); // received
        QCOMPARE(FindIssuedChequeNumber(1, 5, 7).value(), std::nullopt); // another account
        QCOMPARE(FindIssuedChequeNumber(2, 4, 7).value(), std::nullopt); // another company
    }

    // Texts with quotes and wildcards are values, not SQL.
    void contractFilters()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Adds a company, then fetches the login user that belongs to it.
        const int user = env.addCompany(QStringLiteral("Acme"));
        const int userKey = RunSql(QStringLiteral("SELECT UserAutokey FROM tblLogin WHERE compautokey = ?"), {user}).scalar().toInt();
        // Inserts an issued entry for the new company on account 1 with the given party, reference
        // and cheque date.
        auto add = [&](const QString &party, const QString &ref, const QString &date) {
            RegisterEntry e = entry(1, party, QDate::fromString(date, Qt::ISODate), 1);
            e.companyKey = user;
            e.userKey = userKey;
            e.reference = ref;
            QVERIFY(InsertIssuedEntry(e).ok());
        };
        // One row falls on each end of the March range, and each holds a quote or a percent sign.
        add(QStringLiteral("O'Neil"), QStringLiteral("50% share"), QStringLiteral("2026-03-01"));
        add(QStringLiteral("Plain"), QStringLiteral("500 share"), QStringLiteral("2026-03-31"));
        ContractFilter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        f.companyKey = user;
        // Both ends of the range are inclusive, so both rows are listed.
        QCOMPARE(ListContracts(f).value().size(), 2);
        // The lowercase payee with a quote still matches O'Neil, so the comparison ignores case
        // and the quote is bound as a value.
        f.payee = QStringLiteral("o'neil");
        QCOMPARE(ListContracts(f).value().size(), 1);
        f.payee.reset();
        // "0%" keeps both rows, with the % acting as a wildcard rather than being escaped.
        f.owner = QStringLiteral("0%");
        QCOMPARE(ListContracts(f).value().size(), 2); // a typed % keeps its meaning
        // Injection text is bound as a value and matches nothing.
        f.owner = QStringLiteral("' OR 1=1 --");
        QCOMPARE(ListContracts(f).value().size(), 0);
        f.owner.clear();
        // Ending the range on the 30th drops the row dated the 31st.
        f.to = QDate(2026, 3, 30);
        QCOMPARE(ListContracts(f).value().size(), 1);
        // A start after the end lists nothing.
        f.from = QDate(2026, 4, 1);
        QCOMPARE(ListContracts(f).value().size(), 0);
    }
};

// Generates main, which runs each private slot in turn. Each slot builds its own TestEnvironment.
QTEST_MAIN(tst_RegisterEntries)
#include "tst_registerentries.moc"

// Voucher records: numbering per company and kind by the number's value,
// the cheque a voucher is prefilled from (its own account's fraction), the
// payment and receipt rules for lines, one transaction per save, and the
// company fence around every read and write.
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/vouchers.h"
#include "teststorage.h"

#include <QSqlDatabase>
#include <QtTest>

#include <functional>

// Registering the enum as a Qt metatype lets numberSettledAtSave_data declare a VoucherNumbering
// column and lets QFETCH read it back out of the QVariant that each data row stores.
Q_DECLARE_METATYPE(VoucherNumbering)

namespace {

// Inserts one register row for the company with a fixed party, cheque date, cheque number 42 and
// reference, and returns the new key from lastInsertId. Account 0 and 150.25 paid are the
// defaults. If the insert fails, the invalid id converts to 0 through toInt.
int addCheque(int company, int account = 0, double paid = 150.25, double received = 0)
{
    // Only paid or received is meant to be non-zero. freeChequeNumber treats a row with amtRec
    // above 0 as a received cheque.
    return InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), account},
                                                      {QStringLiteral("compAutokey"), company},
                                                      {QStringLiteral("party"), QStringLiteral("Acme")},
                                                      {QStringLiteral("cdate"), QStringLiteral("2026-03-04")},
                                                      {QStringLiteral("amt"), paid},
                                                      {QStringLiteral("amtRec"), received},
                                                      {QStringLiteral("cno"), 42},
                                                      {QStringLiteral("ref"), QStringLiteral("Rent")}})
        .lastInsertId.toInt();
}

// Writes a bare voucher header that carries only a number and a company, and no cheque. The
// numbering tests use it to fill a company's number space.
void addVoucherNumber(VoucherKind kind, int company, const QString &number)
{
    // Payments go to tblPV.pvno and receipts to tblRV.rvno, so one helper serves both kinds.
    const QString table = kind == VoucherKind::Payment ? QStringLiteral("tblPV") : QStringLiteral("tblRV");
    const QString column = kind == VoucherKind::Payment ? QStringLiteral("pvno") : QStringLiteral("rvno");
    // QVERIFY inside a void helper returns only from the helper on failure. The failure is still
    // recorded, but the calling test keeps running.
    QVERIFY(InsertRow(table, {{column, number}, {QStringLiteral("compautokey"), company}}).ok);
}

// A bill line as the screens hand it over: the cell read at `places`.
VoucherLine line(const QString &bill, const QString &date, const QString &description, const QString &cell,
                 int places = 2)
{
    // The line starts with no amount and no "not a number" flag. A blank cell therefore stays
    // amount-less rather than being flagged as text.
    VoucherLine l{bill, date, description, std::nullopt, false};
    // A cell of spaces counts as blank, so "  " leaves the line without an amount, just like "".
    if (!cell.trimmed().isEmpty()) {
        // The text is parsed at the given decimal places. For example, "1.2345" at 3 places is
        // expected back as 1.235.
        l.amount = Amount::fromText(cell, places);
        // The flag is set only when non-blank text failed to parse. For example, "abc" gives no
        // amount and amountNotNumber true, which the save then handles by voucher kind.
        l.amountNotNumber = !l.amount;
    }
    return l;
}

// Builds a header with a fixed bank, cheque number text, party, reference and dates. Only the
// number and the amount text vary between callers.
VoucherHeader header(const QString &number, const QString &amount = QStringLiteral("150.25"))
{
    VoucherHeader h;
    h.number = number;
    h.bank = QStringLiteral("First Bank");
    h.chequeNumber = QStringLiteral("000042");
    // value() is taken unchecked, so callers pass only parseable amounts such as "150.25", "9.50",
    // "99.50" and "1.00".
    h.amount = Amount::fromText(amount, 2).value();
    h.party = QStringLiteral("Acme");
    h.reference = QStringLiteral("Rent");
    h.chequeDate = QDate(2026, 3, 4);
    h.voucherDate = QDate(2026, 3, 5);
    return h;
}

// There are three grid rows: a full one, a wholly blank one, and one without a date. A payment
// keeps all three, and a receipt keeps only the two with amounts.
const QList<VoucherLine> kThreeRows{line(QStringLiteral("B1"), QStringLiteral("01-03-2026"), QStringLiteral("Rent"),
                                          QStringLiteral("100.25")),
                                     line(QString(), QString(), QString(), QString()),
                                     line(QStringLiteral("B3"), QString(), QStringLiteral("Water"), QStringLiteral("50"))};

// The register row of a cheque written with its voucher.
VoucherChequeEntry chequeEntry()
{
    // These are the fields of a cheque written together with its voucher. The amount {15025, 2} is
    // 150.25, which comes back as amt. The entered date comes back as odate, and cheque number 12
    // appears as 000012 in the on-paper message.
    VoucherChequeEntry c;
    c.accountKey = 3;
    c.companyKey = 1;
    c.party = QStringLiteral("Acme");
    c.entered = QDate(2026, 3, 1);
    c.chequeDate = QDate(2026, 3, 9);
    c.amount = Amount{15025, 2};
    c.accountLabel = QStringLiteral("GB-1");
    c.chequeNumber = 12;
    return c;
}

// Returns the first column of the first row as an int. Every caller passes a COUNT(*) query,
// optionally with bound parameters.
int count(const QString &sql, const QVariantList &params = {})
{
    return RunSql(sql, params).scalar().toInt();
}

} // namespace

class tst_Vouchers : public QObject
{
    Q_OBJECT
private slots:
    // Each row seeds company 1's payment numbers, plus "others" that are stored both as company 1
    // receipts and as company 2 payments. The row then expects the next company 1 payment number.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("payments");   // stored in company 1
        QTest::addColumn<QStringList>("others");     // receipts of company 1, payments of company 2
        QTest::addColumn<QString>("next");
        // The only stored numbers belong to another kind or another company, so company 1's
        // payments start at 00001.
        QTest::newRow("none") << QStringList{} << QStringList{QStringLiteral("00500")} << QStringLiteral("00001");
        // The highest value is 9, so the next is 10, padded to five digits as 00010. The insertion
        // order does not matter.
        QTest::newRow("after 9") << QStringList{QStringLiteral("00009"), QStringLiteral("00003")} << QStringList{}
                                 << QStringLiteral("00010");
        // Compared as text, "12" sorts after "00099". Compared by value, 99 is the maximum, so the
        // next number is 100, shown as 00100.
        QTest::newRow("by value, not text") << QStringList{QStringLiteral("12"), QStringLiteral("00099")}
                                            << QStringList{} << QStringLiteral("00100");
        // Going past 99999 gives the six-digit 100000. The number is neither clamped nor wrapped
        // to five digits.
        QTest::newRow("past 99999") << QStringList{QStringLiteral("99999")} << QStringList{} << QStringLiteral("100000");
        // 100000 beats 99999 by value even though it sorts first as text, so the next number is
        // 100001.
        QTest::newRow("past 100000") << QStringList{QStringLiteral("100000"), QStringLiteral("99999")}
                                     << QStringList{} << QStringLiteral("100001");
        // "17/A" counts by its leading digits as 17, and "X9" does not lift the maximum above it,
        // so the next number is 18, shown as 00018.
        QTest::newRow("leading digits") << QStringList{QStringLiteral("17/A"), QStringLiteral("X9")} << QStringList{}
                                        << QStringLiteral("00018");
        // Typed before Save refused such numbers: passed over, never proposed past.
        QTest::newRow("19 digits passed over") << QStringList{QStringLiteral("9999999999999999999"), QStringLiteral("00004")}
                                               << QStringList{} << QStringLiteral("00005");
        // Company 1's receipts and company 2's payments both hold 00500, yet company 1's next
        // payment follows its own 00002 and is 00003.
        QTest::newRow("counted apart") << QStringList{QStringLiteral("00002")}
                                       << QStringList{QStringLiteral("00500")} << QStringLiteral("00003");
    }
    // The test asks for company 1's next payment number and then its next receipt number, against
    // one fresh database per data row.
    void numbering()
    {
        QFETCH(QStringList, payments);
        QFETCH(QStringList, others);
        QFETCH(QString, next);
        TestEnvironment env;
        // Each data row gets new databases, so numbers stored by one row never reach the next.
        QVERIFY(env.createDatabases());
        for (const QString &n : payments)
            addVoucherNumber(VoucherKind::Payment, 1, n);
        // Each "other" number is written twice, as a company 1 receipt and as a company 2 payment.
        // The payment query for company 1 must ignore both copies.
        for (const QString &n : others) {
            addVoucherNumber(VoucherKind::Receipt, 1, n);
            addVoucherNumber(VoucherKind::Payment, 2, n);
        }
        // The result is checked ok before value() is read, so an SQL failure shows as a failed
        // check rather than an empty string.
        const Result<QString> number = NextVoucherNumber(VoucherKind::Payment, 1);
        QVERIFY(number.ok());
        QCOMPARE(number.value(), next);
        // Receipts count their own numbers.
        const QString receiptNext = others.isEmpty() ? QStringLiteral("00001") : QStringLiteral("00501");
        // Company 1's receipts hold exactly the "others", so the next receipt number is 00001 when
        // there are none and 00501 after 00500.
        QCOMPARE(NextVoucherNumber(VoucherKind::Receipt, 1).value(), receiptNext);
    }

    // The cheque a new voucher starts from: its own account's fraction by
    // key, the bank name (or the key), and nothing for another company.
    void chequeForAVoucher()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Creates an account in company 1 with a bank name and the label GB-1. Its key is what the
        // cheque below is tied to.
        const int account = InsertRow(QStringLiteral("tblAccount"), {{QStringLiteral("compAutokey"), 1},
                                                                     {QStringLiteral("Bank"), QStringLiteral("Gulf Bank")},
                                                                     {QStringLiteral("AccBank"), QStringLiteral("GB-1")}})
                                .lastInsertId.toInt();
        // The account's setting "1000" is what the test expects to turn into three decimals for
        // the paid amount, 250.050.
        QVERIFY(InsertRow(QStringLiteral("tblBankSettings"),
                          {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("ar"), QStringLiteral("1000")}})
                    .ok);
        const int cheque = addCheque(1, account, 250.05);
        // Result, then optional: value() unwraps the read, and the optional is empty when no
        // cheque is found for that company.
        const std::optional<VoucherCheque> c = ReadVoucherCheque(cheque, 1).value();
        QVERIFY(c);
        QCOMPARE(c->fraction, QStringLiteral("1000"));
        QCOMPARE(c->bankName, QStringLiteral("Gulf Bank"));
        QCOMPARE(c->paid.text(), QStringLiteral("250.050")); // in the account's three decimals
        QCOMPARE(c->chequeNumber, 42);
        QCOMPARE(c->chequeDate, QDate(2026, 3, 4));

        // Account 777 has no account row and no settings. The read falls back to fraction "100"
        // and uses the key text "777" as the bank name.
        const int bare = addCheque(1, 777);
        QCOMPARE(ReadVoucherCheque(bare, 1).value()->fraction, QStringLiteral("100"));
        QCOMPARE(ReadVoucherCheque(bare, 1).value()->bankName, QStringLiteral("777"));
        // The same cheque asked for under company 2 reads as ok but with no cheque, rather than as
        // an error.
        QVERIFY(!ReadVoucherCheque(cheque, 2).value());
        // An account key that is no number is an error, never account 0.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET AccAutokey = 'x5' WHERE CAutokey = ?"), {bare}).ok);
        // With AccAutokey set to 'x5', the read itself reports failure instead of treating the key
        // as 0.
        QVERIFY(!ReadVoucherCheque(bare, 1).ok());
    }

    // A payment keeps every grid row (empty amount as 0); a receipt drops the
    // rows without an amount; a later save rewrites header and lines in place.
    void linesByKind()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int cheque = addCheque(1);
        // This first save writes a payment header and all three grid rows, including the blank
        // one.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("00001")), kThreeRows, false).value(),
                 VoucherSaveResult::Saved);
        // The last argument is the number of decimal places the line amounts are read at. At 2,
        // the blank row reads back as "0.00". textAmounts uses 3 to read 1.235.
        const Result<StoredVoucher> read = LoadVoucher(VoucherKind::Payment, cheque, 1, 2);
        QVERIFY(read.ok() && read.value().exists);
        const StoredVoucher *pv = &read.value();
        QCOMPARE(pv->lines.size(), 3);
        QCOMPARE(pv->lines[0].amount->text(), QStringLiteral("100.25"));
        QCOMPARE(pv->lines[1].billNumber, QString());
        // The blank grid row was stored with an amount of 0, not left without one.
        QCOMPARE(pv->lines[1].amount->text(), QStringLiteral("0.00"));
        QCOMPARE(pv->lines[2].description, QStringLiteral("Water"));
        QCOMPARE(pv->header.chequeDate, QDate(2026, 3, 4));
        // The cheque date is stored as ISO text, so a plain query sees 2026-03-04.
        QCOMPARE(RunSql(QStringLiteral("SELECT cdate, vdate FROM tblPV")).first().text(0), QStringLiteral("2026-03-04"));

        // A receipt for the same cheque may reuse 00001, because receipts are numbered apart from
        // payments. Its load shows the blank row dropped, leaving 2 lines.
        QCOMPARE(SaveVoucher(VoucherKind::Receipt, cheque, 1, header(QStringLiteral("00001")), kThreeRows, false).value(),
                 VoucherSaveResult::Saved);
        QCOMPARE(LoadVoucher(VoucherKind::Receipt, cheque, 1, 2).value().lines.size(), 2);

        // Second save: one header still, lines replaced.
        VoucherHeader changed = header(QStringLiteral("00007"), QStringLiteral("9.50"));
        // Saving again with number 00007, amount 9.50 and only the first line still leaves exactly
        // one tblPV row. The header is updated and the old three lines give way to one.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, changed, kThreeRows.mid(0, 1), false).value(),
                 VoucherSaveResult::Saved);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 1);
        const Result<StoredVoucher> reread = LoadVoucher(VoucherKind::Payment, cheque, 1, 2);
        QVERIFY(reread.ok());
        const StoredVoucher *again = &reread.value();
        QCOMPARE(again->header.number, QStringLiteral("00007"));
        QCOMPARE(again->header.amount.text(), QStringLiteral("9.50"));
        QCOMPARE(again->lines.size(), 1);
    }

    // A line amount that is no number: a payment stores 0; a receipt (and a
    // payment asked to refuse) writes nothing at all.
    void textAmounts()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int cheque = addCheque(1);
        // "abc" parses to nothing, so this single line carries amountNotNumber.
        const QList<VoucherLine> lines{line(QStringLiteral("B1"), QString(), QString(), QStringLiteral("abc"))};
        // A payment accepts the text amount and stores it as zero, as the "0.00" read back below
        // shows.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), lines, false).value(),
                 VoucherSaveResult::Saved);
        QCOMPARE(LoadVoucher(VoucherKind::Payment, cheque, 1, 2).value().lines.value(0).amount->text(), QStringLiteral("0.00"));
        // A receipt refuses the same line, and tblRV stays empty, so not even the header was
        // written.
        QCOMPARE(SaveVoucher(VoucherKind::Receipt, cheque, 1, header(QStringLiteral("1")), lines, false).value(),
                 VoucherSaveResult::LineAmountNotNumber);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblRV")), 0);
        // Three decimals for a thousandths account, rounded half away from zero.
        const QList<VoucherLine> fils{line(QString(), QString(), QString(), QStringLiteral("1.2345"), 3)};
        // Parsed at 3 places, 1.2345 becomes 1.235: the dropped digit is 5, so it rounds away from
        // zero.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), fils, false).value(),
                 VoucherSaveResult::Saved);
        QCOMPARE(LoadVoucher(VoucherKind::Payment, cheque, 1, 3).value().lines.value(0).amount->text(), QStringLiteral("1.235"));
    }

    // Another company's cheque is neither read, nor saved, nor deleted.
    void companyFence()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int cheque = addCheque(1);
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), kThreeRows, false).value(),
                 VoucherSaveResult::Saved);
        // Company 2 saving company 1's cheque gets NoSuchCheque as an outcome rather than as an
        // error.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 2, header(QStringLiteral("2")), {}, false).value(),
                 VoucherSaveResult::NoSuchCheque);
        // The other company's load is ok but reports no voucher and no lines.
        const Result<StoredVoucher> theirs = LoadVoucher(VoucherKind::Payment, cheque, 2, 2);
        QVERIFY(theirs.ok() && !theirs.value().exists && theirs.value().lines.isEmpty());
        // The delete succeeds as a call but returns false, because no header matched the cheque
        // under company 2.
        const Result<bool> deleted = DeleteVoucherHeader(VoucherKind::Payment, cheque, 2);
        QVERIFY(deleted.ok());
        QVERIFY(!deleted.value());
        // All three lines of company 1's voucher are still there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 3);
    }

    // Deleting the header leaves the lines; the next save replaces them.
    void deleteKeepsLinesUntilTheNextSave()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int cheque = addCheque(1);
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), kThreeRows, false).value(),
                 VoucherSaveResult::Saved);
        // true means a header was found and removed.
        const Result<bool> deleted = DeleteVoucherHeader(VoucherKind::Payment, cheque, 1);
        QVERIFY(deleted.ok());
        QVERIFY(deleted.value());
        QVERIFY(!LoadVoucher(VoucherKind::Payment, cheque, 1, 2).value().exists);
        // The header is gone, but its three lines remain in tblPVDet.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 3);
        // mid(2) is only the B3 row. Saving it replaces the three leftover lines, so one remains.
        QCOMPARE(SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("2")), kThreeRows.mid(2), false).value(),
                 VoucherSaveResult::Saved);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 1);
    }

    // The cheque with its voucher: one register row, one header pointing at
    // it, its lines; a failure anywhere leaves none of them.
    void chequeWithVoucherAllOrNothing()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        VoucherChequeEntry c = chequeEntry();
        // The register row is written in the name of user 1.
        c.userKey = 1;
        const Result<RecordedVoucherCheque> recorded =
            RecordChequeWithVoucher(c, header(QStringLiteral("00001")), kThreeRows);
        QVERIFY2(recorded.ok(), qPrintable(recorded.error()));
        QCOMPARE(recorded.value().outcome, VoucherSaveResult::Saved);
        const qint32 key = recorded.value().key;
        QVERIFY(key > 0);
        // There is one register row. It is checked for status "Prepared", sec "0", nothing
        // received, 150.25 paid from {15025, 2}, cheque number 12, and odate taken from the
        // entered date 2026-03-01.
        const SqlRow row = RunSql(QStringLiteral("SELECT status, sec, amtRec, amt, cno, odate FROM tblChequeDet")).first();
        QCOMPARE(row.text(0), QStringLiteral("Prepared"));
        QCOMPARE(row.text(1), QStringLiteral("0"));
        QCOMPARE(row.at(2).toDouble(), 0.0);
        QCOMPARE(row.at(3).toDouble(), 150.25);
        QCOMPARE(row.at(4).toInt(), 12);
        QCOMPARE(row.text(5), QStringLiteral("2026-03-01"));
        // The header points at the new register key through chkAutokey, and the lines point at it
        // through pvauto.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV WHERE chkAutokey = ?"), {key}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet WHERE pvauto = ?"), {key}), 3);

        // The first save settles the number too: taken when typed, the next when proposed.
        const Result<RecordedVoucherCheque> taken = RecordChequeWithVoucher(c, header(QStringLiteral("1")), {});
        // "1" equals the stored 00001 by value, so the typed number is taken. The register row
        // count staying at 1 shows that the cheque was not written either.
        QCOMPARE(taken.value().outcome, VoucherSaveResult::NumberTaken);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        // The same number marked Proposed is moved to the next free one, 00002, and saved.
        const Result<RecordedVoucherCheque> next =
            RecordChequeWithVoucher(c, header(QStringLiteral("00001")), {}, VoucherNumbering::Proposed);
        QCOMPARE(next.value().voucherNumber, QStringLiteral("00002"));
        // Removing the second cheque and its header leaves the first cheque as the only row for
        // the counts that follow. It had no lines to remove.
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblChequeDet WHERE CAutokey = ?"), {next.value().key}).ok);
        QVERIFY(RunSql(QStringLiteral("DELETE FROM tblPV WHERE chkAutokey = ?"), {next.value().key}).ok);

        // A bill amount that is no number refuses the first save outright.
        const QList<VoucherLine> bad{line(QString(), QString(), QString(), QStringLiteral("ten"))};
        // The text amount "ten" refuses the save as an outcome: the result is ok, key 0, and no
        // row is written.
        const Result<RecordedVoucherCheque> refused = RecordChequeWithVoucher(c, header(QStringLiteral("00002")), bad);
        QVERIFY(refused.ok());
        QCOMPARE(refused.value().outcome, VoucherSaveResult::LineAmountNotNumber);
        QCOMPARE(refused.value().key, 0);

        // A line write that fails takes the register row and header with it.
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER failLines BEFORE INSERT ON tblPVDet "
                                      "BEGIN SELECT RAISE(ABORT, 'forced'); END"))
                    .ok);
        // The trigger aborts every line insert, so the whole record fails with "forced" in its
        // message. The register row and header counts stay at the first cheque's 1 each.
        const Result<RecordedVoucherCheque> failed = RecordChequeWithVoucher(c, header(QStringLiteral("00002")), kThreeRows);
        QVERIFY(!failed.ok());
        QVERIFY(failed.error().contains(QStringLiteral("forced")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 1);
        // A later save that fails keeps the voucher as it was.
        QVERIFY(!SaveVoucher(VoucherKind::Payment, key, 1, header(QStringLiteral("00009")), kThreeRows, false).ok());
        // The trigger is still in place, so the later SaveVoucher fails, and the voucher keeps its
        // number 00001 and its three lines.
        QCOMPARE(LoadVoucher(VoucherKind::Payment, key, 1, 2).value().header.number, QStringLiteral("00001"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 3);
    }

    // The number is settled inside the save's write transaction: a number
    // another cheque's voucher has is refused when typed and becomes the next
    // free one when it was the proposal; a voucher keeps its own number (an
    // older file may hold it twice); a number past the stored range is refused.
    void numberSettledAtSave_data()
    {
        // Each row gives the number and how it was chosen. It also gives the expected outcome as
        // an int and the number expected to be stored, which is empty when the save is refused.
        QTest::addColumn<QString>("number");
        QTest::addColumn<VoucherNumbering>("numbering");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("stored");
        const auto typed = VoucherNumbering::Typed;
        const auto proposed = VoucherNumbering::Proposed;
        // 00005 belongs to another cheque's voucher in company 1.
        QTest::newRow("typed, taken") << QStringLiteral("00005") << typed << int(VoucherSaveResult::NumberTaken) << QString();
        // "5" matches 00005 by value.
        QTest::newRow("typed, taken by value") << QStringLiteral("5") << typed << int(VoucherSaveResult::NumberTaken)
                                               << QString();
        // "17/A" is matched as the same text.
        QTest::newRow("typed, taken as text") << QStringLiteral("17/A") << typed << int(VoucherSaveResult::NumberTaken)
                                              << QString();
        // 00006 is held only by company 2, so it is free for company 1.
        QTest::newRow("typed, free") << QStringLiteral("00006") << typed << int(VoucherSaveResult::Saved)
                                     << QStringLiteral("00006");
        // The proposal 00005 is taken, so the next free number after company 1's maximum is used.
        // That maximum is 17, from both 17/A and 00017, so the number stored is 00018.
        QTest::newRow("proposed, taken meanwhile") << QStringLiteral("00005") << proposed << int(VoucherSaveResult::Saved)
                                                   << QStringLiteral("00018");
        // 00002 is held by the cheque being saved and also by another cheque. Keeping its own
        // number is accepted.
        QTest::newRow("own stored number, held twice") << QStringLiteral("00002") << typed
                                                       << int(VoucherSaveResult::Saved) << QStringLiteral("00002");
        // The value 9999999999999999999 exceeds 9223372036854775807, the largest qint64, and is
        // refused.
        QTest::newRow("19 digits") << QStringLiteral("9999999999999999999") << typed
                                   << int(VoucherSaveResult::NumberOutOfRange) << QString();
        // The 18-digit value 999999999999999999 is below that limit, and the text with its leading
        // zeros is stored as typed.
        QTest::newRow("18 digits") << QStringLiteral("000999999999999999999") << typed << int(VoucherSaveResult::Saved)
                                   << QStringLiteral("000999999999999999999");
    }
    void numberSettledAtSave()
    {
        QFETCH(QString, number);
        QFETCH(VoucherNumbering, numbering);
        QFETCH(int, outcome);
        QFETCH(QString, stored);
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // This is the cheque under test. The rows below give it and three other cheques a voucher
        // number each.
        const int saving = addCheque(1);
        // Other cheques' vouchers; the cheque being saved holds 00002 as one of them does too.
        const QList<std::pair<QString, int>> existing{{QStringLiteral("00005"), addCheque(1)},
                                                    {QStringLiteral("17/A"), addCheque(1)},
                                                    {QStringLiteral("00002"), addCheque(1)},
                                                    {QStringLiteral("00002"), saving}};
        // The headers are inserted directly with cheque keys and no lines, so the refused cases
        // can check that no lines appear.
        for (const auto &[n, cheque] : existing)
            QVERIFY(InsertRow(QStringLiteral("tblPV"), {{QStringLiteral("pvno"), n},
                                                        {QStringLiteral("chkAutokey"), cheque},
                                                        {QStringLiteral("compautokey"), 1}})
                        .ok);
        // The other company's numbers are its own.
        addVoucherNumber(VoucherKind::Payment, 2, QStringLiteral("00006"));
        // A company 1 number with no cheque still raises the maximum to 17, which makes the
        // proposal in the "taken meanwhile" row land on 00018.
        addVoucherNumber(VoucherKind::Payment, 1, QStringLiteral("00017"));

        // The numbering argument decides whether a taken number is refused (Typed) or replaced by
        // the next free one (Proposed).
        const Result<VoucherSaveResult> r =
            SaveVoucher(VoucherKind::Payment, saving, 1, header(number), kThreeRows, false, numbering);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(int(r.value()), outcome);
        const StoredVoucher v = LoadVoucher(VoucherKind::Payment, saving, 1, 2).value();
        // An empty stored value means the row expects a refusal.
        if (stored.isEmpty()) {
            // Refused: the cheque's voucher is as it was.
            QCOMPARE(v.header.number, QStringLiteral("00002"));
            // A refusal wrote nothing, so the cheque still has only its line-less pre-inserted
            // header.
            QVERIFY(v.lines.isEmpty());
            // Every refusal outcome in the data has a non-empty message for the typed number.
            QVERIFY(!VoucherNumberMessage(r.value(), number).isEmpty());
        } else {
            // On success the header carries the stored number and all three grid rows.
            QCOMPARE(v.header.number, stored);
            QCOMPARE(v.lines.size(), 3);
        }
    }

    // A later Save of the cheque-with-voucher screen writes the voucher and
    // the register row together; when the row cannot be written, neither is.
    // Once the cheque is on paper its row stays as printed: a change of a
    // field the paper carries is refused whole, any other change saves the
    // voucher alone.
    void chequeWithVoucherLaterSave()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        VoucherChequeEntry c = chequeEntry();
        // Recorded while status is Prepared. The key is both the register row and the voucher's
        // cheque.
        const qint32 key = RecordChequeWithVoucher(c, header(QStringLiteral("00001")), kThreeRows).value().key;
        // sec and ref2 are set outside the save. The check below shows that a later save leaves
        // them untouched.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET sec = '1', ref2 = 'R2'")).ok);

        c.party = QStringLiteral("Acme Two");
        c.amount = Amount{9950, 2};
        // With status still Prepared, the new party and amount 99.50 reach both the register row
        // and the header. The empty line list replaces the three lines.
        QCOMPARE(SaveChequeWithVoucher(key, c, header(QStringLiteral("00001"), QStringLiteral("99.50")), {}).value(),
                 VoucherSaveResult::Saved);
        SqlRow row = RunSql(QStringLiteral("SELECT party, amt, status, sec, ref2 FROM tblChequeDet")).first();
        QCOMPARE(row.text(0), QStringLiteral("Acme Two"));
        QCOMPARE(row.at(1).toDouble(), 99.5);
        // Status, sec and ref2 concatenate to "Prepared1R2", so only the entry's own fields were
        // rewritten.
        QCOMPARE(row.text(2) + row.text(3) + row.text(4), QStringLiteral("Prepared1R2"));
        QCOMPARE(LoadVoucher(VoucherKind::Payment, key, 1, 2).value().header.amount.text(), QStringLiteral("99.50"));

        // From here every update of tblChequeDet aborts, so a save that must rewrite the row
        // fails.
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER failRow BEFORE UPDATE ON tblChequeDet "
                                      "BEGIN SELECT RAISE(ABORT, 'forced'); END"))
                    .ok);
        c.party = QStringLiteral("Acme Three");
        // With the row update aborted, the header keeps 99.50 and tblPVDet keeps the 0 lines left
        // by the previous save.
        QVERIFY(!SaveChequeWithVoucher(key, c, header(QStringLiteral("00001"), QStringLiteral("1.00")), kThreeRows).ok());
        QCOMPARE(LoadVoucher(VoucherKind::Payment, key, 1, 2).value().header.amount.text(), QStringLiteral("99.50"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 0);
        // The trigger is dropped so the company and paper checks below can write again.
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER failRow")).ok);
        // Another company's cheque is refused, nothing written.
        c.companyKey = 2;
        // The key belongs to company 1, so an entry for company 2 is refused with NoSuchCheque.
        QCOMPARE(SaveChequeWithVoucher(key, c, header(QStringLiteral("00001")), {}).value(),
                 VoucherSaveResult::NoSuchCheque);
        // Company and party are put back to the stored row's values, so each change below differs
        // in one field only.
        c.companyKey = 1;
        c.party = QStringLiteral("Acme Two");

        // On paper: each field the paper carries is refused, nothing written.
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET status = 'Printed'")).ok);
        // There are five changes, each to a field printed on the cheque: party, amount, cheque
        // date, cheque number and account.
        const QList<std::function<void(VoucherChequeEntry &)>> paperChanges{
            [](VoucherChequeEntry &e) { e.party = QStringLiteral("Someone Else"); },
            [](VoucherChequeEntry &e) { e.amount = Amount{100000, 2}; },
            [](VoucherChequeEntry &e) { e.chequeDate = e.chequeDate.addDays(1); },
            [](VoucherChequeEntry &e) { e.chequeNumber = 13; },
            [](VoucherChequeEntry &e) { e.accountKey = 4; }};
        for (const auto &change : paperChanges) {
            // Each change starts from a fresh copy of c, so the changes never accumulate.
            VoucherChequeEntry changed = c;
            change(changed);
            QCOMPARE(SaveChequeWithVoucher(key, changed, header(QStringLiteral("00001"), QStringLiteral("1.00")),
                                           kThreeRows)
                         .value(),
                     VoucherSaveResult::ChequeOnPaper);
        }
        // Every refused change wrote nothing: the header is still 99.50 and there are still no
        // lines.
        QCOMPARE(LoadVoucher(VoucherKind::Payment, key, 1, 2).value().header.amount.text(), QStringLiteral("99.50"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 0);
        // The voucher's own entries still save; the row keeps what was printed.
        VoucherChequeEntry sameCheque = c;
        // The reference and the label's letter case are not among the five paper fields, so this
        // save goes through.
        sameCheque.reference = QStringLiteral("Another purpose");
        sameCheque.accountLabel = QStringLiteral("gb-1");
        QCOMPARE(SaveChequeWithVoucher(key, sameCheque, header(QStringLiteral("00001"), QStringLiteral("1.00")),
                                       kThreeRows)
                     .value(),
                 VoucherSaveResult::Saved);
        // The voucher's three lines were written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPVDet")), 3);
        row = RunSql(QStringLiteral("SELECT party, amt, status, ref, bank FROM tblChequeDet")).first();
        // The row keeps party Acme Two and status Printed, its empty ref and the label GB-1. The
        // new reference and the lowercase label were not written to it.
        QCOMPARE(row.text(0) + u'|' + row.text(2) + u'|' + row.text(3) + u'|' + row.text(4),
                 QStringLiteral("Acme Two|Printed||GB-1"));
        QCOMPARE(row.at(1).toDouble(), 99.5);
        // Result, then optional, both unwrapped unchecked. The last argument matches the 2 decimal
        // places used by LoadVoucher.
        const VoucherChequeRow stored = ReadVoucherChequeRow(key, 1, 2).value().value();
        // The message pads the cheque number 12 to 000012 and quotes the stored status.
        QVERIFY(ChequeOnPaperMessage(stored).contains(QStringLiteral("Cheque 000012 of this voucher is \"Printed\"")));
    }

    // Only a "Prepared" row (or one without status) is known never printed.
    void chequeOnPaper_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("onPaper");
        QTest::newRow("prepared") << "Prepared" << false;
        // Lowercase with a trailing space still counts as Prepared, so the check ignores case and
        // surrounding spaces.
        QTest::newRow("prepared, other case") << "prepared " << false;
        // An empty status is treated as never printed.
        QTest::newRow("none") << "" << false;
        QTest::newRow("printed") << "Printed" << true;
        QTest::newRow("printing") << "Printing" << true;
        // Any other status, even one later than printing, counts as on paper.
        QTest::newRow("cleared later") << "Cleared" << true;
    }
    void chequeOnPaper()
    {
        QFETCH(QString, status);
        QFETCH(bool, onPaper);
        QCOMPARE(ChequeIsOnPaper(status), onPaper);
    }

    // The number proposed when the voucher's is held: the first free one
    // from the account's next, the voucher's own row and received cheques
    // passed over.
    void freeChequeNumber()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        // Each row is for account 3 of company 1. A received row gets amt 0 and the given amtRec;
        // otherwise amt is 10. The lambda returns the row's key.
        auto add = [](qint64 cno, double received = 0) {
            return InsertRow(QStringLiteral("tblChequeDet"), {{QStringLiteral("AccAutokey"), 3},
                                                              {QStringLiteral("compAutokey"), 1},
                                                              {QStringLiteral("amt"), received > 0 ? 0.0 : 10.0},
                                                              {QStringLiteral("amtRec"), received},
                                                              {QStringLiteral("cno"), cno}})
                .lastInsertId.toLongLong();
        };
        add(40);
        const qint64 own = add(44);
        // In the order of the calls, this row is followed only by 42 and the received 43.
        add(41); // the newest: the account's next is 42
        add(42);
        add(43, 5.0); // received: another bank's number
        // Starting from 42: 42 is held by a paid cheque, and 43 only by a received one, which is
        // passed over, so the answer is 43.
        QCOMPARE(FreeVoucherChequeNumber(3, own).value(), qint64(43));
        // Now 43 is held by a paid cheque. 44 is the voucher's own row, which is passed over, so
        // 44 is free.
        add(43);
        QCOMPARE(FreeVoucherChequeNumber(3, own).value(), qint64(44));
        // With own key 0 no row is excluded, so 44 counts as taken and the answer is 45.
        QCOMPARE(FreeVoucherChequeNumber(3, 0).value(), qint64(45));
    }

    // A busy database names the writer; a full one names the disk. Both leave
    // the voucher as it was.
    void busyAndFullDatabase()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int cheque = addCheque(1);
        // A 50 ms busy timeout makes the blocked save give up quickly instead of waiting.
        QVERIFY(RunSql(QStringLiteral("PRAGMA busy_timeout = 50")).ok);
        {
            OtherConnection other(QStringLiteral("otherStation"));
            QVERIFY(other.isOpen());
            // BEGIN IMMEDIATE on a second connection takes the write lock, so the save cannot
            // begin its own write transaction.
            QVERIFY(RunSql(QStringLiteral("BEGIN IMMEDIATE"), {}, other.db()).ok);
            const Result<VoucherSaveResult> busy =
                SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), kThreeRows, false);
            QVERIFY(!busy.ok());
            QVERIFY2(busy.error().contains(QStringLiteral("could not begin the change"))
                         && busy.error().contains(QStringLiteral("Another workstation"))
                         && busy.error().contains(QStringLiteral("try again")),
                     qPrintable(busy.error()));
            // The rollback releases the lock before the disk-full part starts.
            QVERIFY(RunSql(QStringLiteral("ROLLBACK"), {}, other.db()).ok);
        }

        const int pages = RunSql(QStringLiteral("PRAGMA page_count")).scalar().toInt();
        // Capping max_page_count at the current page count stops the file from growing.
        QVERIFY(RunSql(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)).ok);
        // 400 lines, each with a 200-character description, are meant to need pages beyond the
        // cap.
        const QList<VoucherLine> many(400, line(QStringLiteral("B"), QString(), QString(200, QLatin1Char('x')),
                                                  QStringLiteral("1")));
        const Result<VoucherSaveResult> full =
            SaveVoucher(VoucherKind::Payment, cheque, 1, header(QStringLiteral("1")), many, false);
        QVERIFY(!full.ok());
        QVERIFY2(full.error().contains(QStringLiteral("is full")), qPrintable(full.error()));
        // The failed save left no header behind.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPV")), 0);
    }

    // The next number reads one index entry, the header one row by the cheque key.
    void statementsUseTheIndexes()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        for (VoucherKind kind : {VoucherKind::Payment, VoucherKind::Receipt}) {
            QString plan;
            // The plan's detail column is joined into one text per statement so it can be
            // searched.
            for (const SqlRow &r : RunSql(QStringLiteral("EXPLAIN QUERY PLAN ") + NextVoucherNumberSql(kind), {1}).rows)
                plan += r.text(QStringLiteral("detail")) + QLatin1Char('\n');
            // The plan must name the CompanyNumber index and must not build a TEMP B-TREE, which
            // SQLite uses for a sort it cannot get from an index.
            QVERIFY2(plan.contains(QStringLiteral("CompanyNumber")) && !plan.contains(QStringLiteral("TEMP B-TREE")),
                     qPrintable(plan));
            plan.clear();
            // The header query binds two parameters, both given as 1.
            for (const SqlRow &r : RunSql(QStringLiteral("EXPLAIN QUERY PLAN ") + VoucherHeaderSql(kind), {1, 1}).rows)
                plan += r.text(QStringLiteral("detail")) + QLatin1Char('\n');
            // The plan must mention an index whose name contains "Cheque".
            QVERIFY2(plan.contains(QStringLiteral("Cheque")), qPrintable(plan));
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which is enough for storage code
// without widgets.
QTEST_GUILESS_MAIN(tst_Vouchers)
#include "tst_vouchers.moc"

// The voucher's amount in words and figures by language and fraction, the
// cheque-with-voucher words, the bill-line total and pasted bill lines.
#include "vouchers/voucherformat.h"

#include <QtTest>

using namespace vouchers;

// Data-driven checks of the voucher formatting functions: each `_data` slot adds one row per case,
// and its partner slot fetches that row's columns by name.
class tst_VoucherFormat : public QObject
{
    Q_OBJECT
private slots:
    // A bill amount the grid reads and totals is the amount the store is
    // given: "1,500" was totalled as 1500.00 and stored as 0.00.
    void linesToStore_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored"); // empty: no amount
        QTest::addColumn<bool>("notNumber");
        // The thousands separator must be dropped before the value is read, so "1,500" is stored
        // as 1500.00 and not as 0.00.
        QTest::newRow("thousands") << "1,500" << "1500.00" << false;
        QTest::newRow("thousands and cents") << "1,000.50" << "1000.50" << false;
        QTest::newRow("plain") << "12.5" << "12.50" << false;
        // At two places 0.005 must come out as 0.01, so halves round up here rather than down.
        QTest::newRow("rounded half away from zero") << "0.005" << "0.01" << false;
        // Text that holds no number gets no stored amount and sets the mark; an empty cell gets
        // neither.
        QTest::newRow("no number is marked") << "abc" << "" << true;
        QTest::newRow("empty") << "" << "" << false;
    }
    void linesToStore()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        QFETCH(bool, notNumber);
        const QList<VoucherLine> lines =
            LinesToStore({{QStringLiteral("B1"), QStringLiteral("01-02-2026"), QStringLiteral("Rent"), cell}}, 2);
        QCOMPARE(lines.size(), 1);
        // A line with no amount compares as the empty string, which is what the "abc" and empty
        // rows expect.
        QCOMPARE(lines[0].amount ? lines[0].amount->text() : QString(), stored);
        // The mark is what tells "abc" apart from an empty cell, since both store no amount.
        QCOMPARE(lines[0].amountNotNumber, notNumber);
        QCOMPARE(lines[0].billNumber, QStringLiteral("B1"));
        // The total shown and the amount stored agree.
        if (!stored.isEmpty())
            QCOMPARE(LinesTotal({cell}, 2), stored);
    }

    void wordsLine_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("cents") << "150.25" << "100" << "English" << " One Hundred Fifty - 25/100 ***";
        QTest::newRow("no cents") << "150.00" << "100" << "English" << " One Hundred Fifty ***";
        // The fraction keeps its leading zero: 5 cents prints as 05/100, not 5/100.
        QTest::newRow("leading zero cent") << "150.05" << "100" << "English" << " One Hundred Fifty - 05/100 ***";
        // With a fraction of 1000, the part after the point is shown with three digits, as in
        // 050/1000.
        QTest::newRow("fils") << "250.050" << "1000" << "English" << " Two Hundred Fifty - 050/1000 ***";
        QTest::newRow("no fils") << "250.000" << "1000" << "English" << " Two Hundred Fifty ***";
        // A thousandths amount held with two decimals is split at its point, not by length.
        QTest::newRow("split at the point") << "12.45" << "1000" << "English" << " Twelve - 450/1000 ***";
        QTest::newRow("thousands") << "1,500" << "100" << "English" << " One Thousand Five Hundred ***";
        // With no language the words are empty, but the fraction and stars still follow.
        QTest::newRow("no language") << "150.25" << "100" << "" << "- 25/100 ***";
        // An unknown language gives neither words nor a fraction part: only the stars remain.
        QTest::newRow("unknown language") << "150.00" << "100" << "Klingon" << "***";
        // An amount that is no number gives an empty line, with no stars.
        QTest::newRow("no number") << "abc" << "100" << "English" << "";
    }
    void wordsLine()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fraction);
        QFETCH(QString, language);
        QFETCH(QString, line);
        QCOMPARE(VoucherWordsLine(amount, fraction, language), line);
    }

    // Arabic: the converter's line alone, nothing added.
    void arabicIsTheConvertersLine()
    {
        const QString line = VoucherWordsLine(QStringLiteral("150.25"), QStringLiteral("100"), QStringLiteral("Arabic"));
        // For Arabic the line must equal the converter's own output exactly, so nothing may be
        // added around it.
        QCOMPARE(line, AmountInWordsArabic(QStringLiteral("150.25"), QStringLiteral("100"), {}));
        QVERIFY(!line.contains(QStringLiteral("***")));
    }

    void figures_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("figures");
        QTest::newRow("999.99") << "999.99" << 2 << "999.99";
        QTest::newRow("1000") << "1000" << 2 << "1,000.00";
        // Rounding 999.995 carries into the thousands, so the separator appears as well.
        QTest::newRow("rounds up past") << "999.995" << 2 << "1,000.00";
        QTest::newRow("millions") << "1234567.5" << 2 << "1,234,567.50";
        QTest::newRow("fils") << "234.567" << 3 << "234.567";
        QTest::newRow("fils above") << "1500" << 3 << "1,500.000";
        QTest::newRow("no number") << "x" << 2 << "";
    }
    void figures()
    {
        QFETCH(QString, amount);
        QFETCH(int, places);
        QFETCH(QString, figures);
        QCOMPARE(VoucherFigures(amount, places), figures);
    }

    void chequeVoucherWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("words");
        // Even a whole amount carries "00/100 Only", after two spaces.
        QTest::newRow("1500") << "1500" << "100" << "E" << " One Thousand Five Hundred  00/100 Only";
        QTest::newRow("12.5") << "12.5" << "100" << "E" << " Twelve  50/100 Only";
        QTest::newRow("fils") << "12.5" << "1000" << "E" << " Twelve  500/1000 Only";
        // Mode "A" hands over to the Indian words of the amount at two decimals, so that row
        // compares against that converter's result.
        QTest::newRow("indian") << "150000" << "100" << "A" << AmountInWordsIndian(QStringLiteral("150000.00")).value();
    }
    void chequeVoucherWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fraction);
        QFETCH(QString, mode);
        QFETCH(QString, words);
        QCOMPARE(ChequeVoucherWords(amount, fraction, mode), words);
    }

    void total()
    {
        // The empty cell and "abc" add nothing: 150.00 + 12.50 gives 162.50.
        QCOMPARE(LinesTotal({QStringLiteral("150.00"), QStringLiteral("12.50"), QString(), QStringLiteral("abc")}, 2),
                 QStringLiteral("162.50"));
        // 0.1 + 0.2 at three places must print as exactly 0.300.
        QCOMPARE(LinesTotal({QStringLiteral("0.1"), QStringLiteral("0.2")}, 3), QStringLiteral("0.300"));
        // An empty list still gives zero, written with the places.
        QCOMPARE(LinesTotal({}, 2), QStringLiteral("0.00"));
    }

    // CR LF and LF give the same rows; text after the last break is dropped.
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("rows");
        const QString crlf = QStringLiteral("1\t2024-02-01\tRent\t150\r\n2\tx\tWater\t12.5\r\n");
        QTest::newRow("CR LF") << crlf << 2;
        QTest::newRow("LF") << QString(crlf).remove(u'\r') << 2;
        // "3\t\tGas\t1" has no line break after it, so it is not read and the count stays 2.
        QTest::newRow("unterminated last line") << crlf + QStringLiteral("3\t\tGas\t1") << 2;
        // Without any line break there are zero rows, but the result itself is still present.
        QTest::newRow("no line break") << QStringLiteral("1\t2024-02-01") << 0;
    }
    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, rows);
        // The fixed day is used for a date cell that cannot be read: "x" in the second row becomes
        // 14-12-2026.
        const QDate today(2026, 12, 14);
        const auto got = PastedBillRows(clipboard, today, 2);
        QVERIFY(got);
        QCOMPARE(got->size(), rows);
        if (rows == 2) {
            // Each row is serial, bill number, date as dd-MM-yyyy, description and amount;
            // 2024-02-01 becomes 01-02-2024.
            QCOMPARE(got->at(0), (QStringList{"1", "1", "01-02-2024", "Rent", "150.00"}));
            QCOMPARE(got->at(1), (QStringList{"2", "2", "14-12-2026", "Water", "12.50"}));
        }
    }

    void pasteEdges()
    {
        const QDate today(2026, 12, 14);
        // An empty clipboard gives no result at all, unlike text with no line break, which gives
        // an empty list.
        QVERIFY(!PastedBillRows(QString(), today, 2));
        // Only a bill number: the date stays empty.
        QCOMPARE(PastedBillRows(QStringLiteral("B7\n"), today, 2)->value(0), (QStringList{"1", "B7", "", "", ""}));
        // A text amount stays as it is; three decimals for a thousandths account.
        QCOMPARE(PastedBillRows(QStringLiteral("1\t\tx\tten\n2\t\ty\t1.5\n"), today, 3)->value(1).value(4),
                 QStringLiteral("1.500"));
        // With no number to format, the amount text "ten" is kept as typed.
        QCOMPARE(PastedBillRows(QStringLiteral("1\t\tx\tten\n"), today, 2)->value(0).value(4), QStringLiteral("ten"));
        QCOMPARE(ReadBillDate(QStringLiteral("31/01/2026")), QDate(2026, 1, 31));
        // Month 13 does not make a date, so the result is empty.
        QVERIFY(!ReadBillDate(QStringLiteral("31/13/2026")));
    }
};

// Nothing here opens a window, so the test runs without a GUI.
QTEST_GUILESS_MAIN(tst_VoucherFormat)
#include "tst_voucherformat.moc"

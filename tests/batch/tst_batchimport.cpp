// Worksheet and clipboard rows for the two batch grids, without the windows:
// the column maps, the used range taken from its first cell, dates and
// amounts rewritten, line ends, and the cells that are reported.
#include "batch/batchimport.h"

#include <QtTest>

using namespace batch;
using masters::SheetCells;

namespace {
// A fixed today keeps the expected entered-date and filled-in-date texts ("14-03-2025") stable.
const QDate Today(2025, 3, 14);

// bankLabel replaces the sheet's own bank text in every row: "Sheet Bank" becomes NBD-1001 in the
// expected rows. places is the account's decimal places, two unless given.
ImportSetup setup(ImportTarget target, int places = 2)
{
    ImportSetup s;
    s.target = target;
    s.today = Today;
    s.bankLabel = QStringLiteral("NBD-1001");
    s.places = places;
    return s;
}

// A sheet whose used range starts at B2: a title row, then two cheques.
SheetCells sampleSheet()
{
    SheetCells cells;
    // Titles sit in row 2 from column B, so the used range begins at B2 and the cheques follow in
    // rows 3 and 4.
    const QStringList titles{"Party Name", "Chque Date", "Bank Name", "Cheque Number", "Ref", "Amount", "Cust Name", "Bank"};
    for (int c = 0; c < titles.size(); ++c)
        cells.setText(2, 2 + c, titles[c]);
    // The first row's ISO date and bare amount "5" must be rewritten into the grid's date form and
    // decimal places. The second row's date is already in grid form.
    const QStringList first{"Acme Trading", "2025-04-30", "Sheet Bank", "123", "R-1", "5", "Omar", "ADCB"};
    const QStringList second{"Blue Sky", "31-05-2025", "Sheet Bank", "124", "R-2", "12.5", "Lina", "FAB"};
    for (int c = 0; c < first.size(); ++c) {
        cells.setText(3, 2 + c, first[c]);
        cells.setText(4, 2 + c, second[c]);
    }
    // Column K lies past the eight mapped columns. The test expects it to be dropped without a
    // problem being reported.
    cells.setText(4, 11, QStringLiteral("beyond the map"));
    return cells;
}
} // namespace

class tst_BatchImport : public QObject
{
    Q_OBJECT
private slots:
    void worksheetByColumnMap_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("places");
        QTest::addColumn<QStringList>("row1");
        // S N, Account/Entered Date, payee, date, bank, cheque#, ref, amount, [customer, bank, -]
        QTest::newRow("batch screen, thousandths")
            << int(ImportTarget::BatchScreen) << 3
            << QStringList{"1", "14-03-2025", "Acme Trading", "30-04-2025", "NBD-1001", "123", "R-1", "5.000", "Omar", "ADCB", ""};
        QTest::newRow("batch screen, hundredths")
            << int(ImportTarget::BatchScreen) << 2
            << QStringList{"1", "14-03-2025", "Acme Trading", "30-04-2025", "NBD-1001", "123", "R-1", "5.00", "Omar", "ADCB", ""};
        // With three places the manual screen still gets "5.00": only the batch screen takes the
        // third decimal, as the check on the second row's amount also shows.
        QTest::newRow("manual screen, thousandths")
            << int(ImportTarget::ManualScreen) << 3
            << QStringList{"1", "14-03-2025", "Acme Trading", "30-04-2025", "NBD-1001", "123", "R-1", "5.00", ""};
    }
    void worksheetByColumnMap()
    {
        QFETCH(int, target);
        QFETCH(int, places);
        QFETCH(QStringList, row1);
        // The target comes from the table as an int and is cast back to ImportTarget.
        const ImportedRows got = RowsFromWorksheet(sampleSheet(), setup(ImportTarget(target), places));
        // The title row names the columns: passed over, said, not a cheque.
        QCOMPARE(got.titlePlace, QStringLiteral("Row 2"));
        QCOMPARE(got.titles.first(), QStringLiteral("Party Name"));
        QVERIFY2(TitleRowText(got).startsWith(QStringLiteral("Row 2 names the columns (Party Name, Chque Date")),
                 qPrintable(TitleRowText(got)));
        QCOMPARE(got.rows.size(), 2);
        QCOMPARE(got.rows[0], row1);
        QCOMPARE(got.rows[1][ColSerial], QStringLiteral("2"));
        QCOMPARE(got.rows[1][ColDate], QStringLiteral("31-05-2025"));
        QCOMPARE(got.rows[1][ColAmount], places == 3 && target == int(ImportTarget::BatchScreen) ? "12.500" : "12.50");
        QVERIFY(got.problems.isEmpty()); // the titles are not named as a bad date and amount
    }

    // Which first rows name the columns (sheet layout: party, date, bank,
    // number, ref, amount, customer, customer's bank).
    void titleRows_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("titles");
        QTest::newRow("the note's titles") << QStringList{"Party Name", "Chque Date", "Bank Name", "Cheque Number", "Ref", "Amount", "Cust Name", "Bank Name"} << true;
        QTest::newRow("other words, upper case") << QStringList{"PAYEE", "DATE", "BANK", "CHQ NO", "REFERENCE", "AMT"} << true;
        // Date and amount titles alone, with every other cell blank, are enough to mark a row as
        // titles.
        QTest::newRow("date and amount titles only") << QStringList{"", "Cheque Date", "", "", "", "Amount"} << true;
        QTest::newRow("a cheque") << QStringList{"Party Name LLC", "30-04-2025", "Bank", "12", "Ref", "5"} << false;
        // "Amount" in a party name does not make a title row when the row reads as a cheque.
        QTest::newRow("a cheque with an amount in words") << QStringList{"Amount Traders", "30-04-2025", "Bank", "12", "Ref", "five"} << false;
        QTest::newRow("a cheque with neither read") << QStringList{"Acme", "soon", "", "12", "", "five"} << false;
        // A single title-like word is not enough.
        QTest::newRow("one title word") << QStringList{"Name", "x", "", "", "", ""} << false;
        QTest::newRow("blank") << QStringList{"", "", "", "", "", ""} << false;
    }
    void titleRows()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, titles);
        // -1 marks the sheet's bank column, which has no grid column because the bank comes from
        // the label.
        const QList<int> sheetLayout{ColPayee, ColDate, -1, ColNumber, ColReference, ColAmount, ColCustomer, ColCustomerBank};
        QCOMPARE(RowNamesColumns(cells, sheetLayout), titles);
        // Through the whole read too: a first row of titles is passed over, else it is row 1.
        SheetCells sheet;
        // The candidate row goes in row 1 from column A. Row 2 holds a cheque with its payee in
        // column 1 and amount in column 6, matching the layout above.
        for (int c = 0; c < cells.size(); ++c)
            sheet.setText(1, 1 + c, cells[c]);
        sheet.setText(2, 1, QStringLiteral("Acme"));
        sheet.setText(2, 6, QStringLiteral("7"));
        const ImportedRows got = RowsFromWorksheet(sheet, setup(ImportTarget::BatchScreen));
        // A title row is dropped from the count. Otherwise every sheet row, the candidate
        // included, comes back as a grid row, and Acme is always last.
        QCOMPARE(got.rows.size(), sheet.rowCount() - (titles ? 1 : 0));
        QCOMPARE(got.rows.last()[ColPayee], QStringLiteral("Acme"));
    }

    // The row and the cell a batch screen names when it refuses the grid.
    void unreadableRows_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("why"); // empty: the row reads
        QTest::newRow("reads") << "5.00" << "30-04-2025" << "Acme" << "";
        QTest::newRow("amount a word") << "12a" << "30-04-2025" << "Acme" << "the amount \"12a\" is not a number.";
        QTest::newRow("amount empty") << "" << "30-04-2025" << "Acme" << "the amount is empty.";
        // Grid rows must already be in dd-mm-yyyy. Unlike an import, the check does not rewrite an
        // ISO date.
        QTest::newRow("date not in the grid's form") << "5" << "2025-04-30" << "Acme" << "the cheque date \"2025-04-30\" is not a date (dd-mm-yyyy).";
        QTest::newRow("date empty") << "5" << "" << "Acme" << "the cheque date is empty.";
        // A payee of blanks only counts as empty.
        QTest::newRow("no payee, where needed") << "5" << "30-04-2025" << " " << "the payee is empty.";
    }
    void unreadableRows()
    {
        QFETCH(QString, amount);
        QFETCH(QString, date);
        QFETCH(QString, payee);
        QFETCH(QString, why);
        GridRow good = EmptyRow();
        good[ColSerial] = QStringLiteral("1");
        good[ColAmount] = QStringLiteral("1.00");
        good[ColDate] = QStringLiteral("01-04-2025");
        good[ColPayee] = QStringLiteral("Blue");
        GridRow row = good;
        row[ColSerial] = QStringLiteral("7");
        row[ColAmount] = amount;
        row[ColDate] = date;
        row[ColPayee] = payee;
        // The bad row appears twice after a good one. The true argument makes the payee required,
        // and the report must name the first bad row.
        const auto bad = FirstUnreadableRow({good, row, row}, true);
        QCOMPARE(bad ? bad->why : QString(), why);
        if (bad)
            QCOMPARE(bad->name, QStringLiteral("7")); // the first of them, by its S N
        // Without a serial number the row is named by its place.
        row[ColSerial].clear();
        // With its serial cleared, the row is named by its 1-based place in the list, here 2.
        if (bad)
            QCOMPARE(FirstUnreadableRow({good, row}, true)->name, QStringLiteral("2"));
        // The batch screen asks for no payee.
        QCOMPARE(bool(FirstUnreadableRow({row}, false)), !why.isEmpty() && !why.contains(QStringLiteral("payee")));
    }

    void narrowAndBlankRows()
    {
        SheetCells cells;
        cells.setText(1, 1, QStringLiteral("Acme"));
        cells.setText(1, 4, QStringLiteral("77"));
        cells.setText(3, 1, QStringLiteral("Blue"));
        // Cells sit at A1, D1 and A3. The empty row 2 still becomes a grid row, with serial 2,
        // today's date and the bank label.
        const ImportedRows got = RowsFromWorksheet(cells, setup(ImportTarget::ManualScreen));
        QCOMPARE(got.rows.size(), 3);
        QCOMPARE(got.rows[1], (QStringList{"2", "14-03-2025", "", "", "NBD-1001", "", "", "", ""}));
        QCOMPARE(got.rows[0][ColNumber], QStringLiteral("77"));
        QCOMPARE(got.problems.size(), 1);
        QCOMPARE(got.problems[0].kind, ImportProblem::MissingColumns);
        // The used range ends at column D, so the reference and amount columns E to F are reported
        // missing as a single problem.
        QCOMPARE(got.problems[0].place, QStringLiteral("E-F"));
        // An empty sheet gives no rows at all.
        QVERIFY(RowsFromWorksheet(SheetCells(), setup(ImportTarget::BatchScreen)).rows.isEmpty());
    }

    void clipboardLineEnds()
    {
        // Clipboard cells come in the order payee, date, number, reference, amount, customer,
        // customer's bank, and each line ends with CRLF.
        const QString crlf = QStringLiteral("Acme\t01/02/2025\t55\tR1\t7\tOmar\tADCB\r\nBlue\tnext week\t56\tR2\tx\r\nSolo\r\n");
        QString lf = crlf;
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const ImportedRows a = RowsFromClipboardText(crlf, setup(ImportTarget::BatchScreen, 3));
        const ImportedRows b = RowsFromClipboardText(lf, setup(ImportTarget::BatchScreen, 3));
        // CRLF and LF line ends must give identical rows.
        QCOMPARE(a.rows, b.rows);
        QCOMPARE(a.rows.size(), 3);
        QCOMPARE(a.rows[0], (QStringList{"1", "14-03-2025", "Acme", "01-02-2025", "NBD-1001", "55", "R1", "7.00", "Omar", "ADCB", ""}));
        QCOMPARE(a.rows[1][ColDate], QStringLiteral("14-03-2025")); // no date: today
        QCOMPARE(a.rows[1][ColAmount], QStringLiteral("x"));
        // A one-cell line is still a row. Its other columns are blank, apart from the serial,
        // today's date and the bank label.
        QCOMPARE(a.rows[2], (QStringList{"3", "14-03-2025", "Solo", "", "NBD-1001", "", "", "", "", "", ""}));
        QCOMPARE(a.problems.size(), 2);
        QCOMPARE(a.problems[0].kind, ImportProblem::DateMadeToday);
        QCOMPARE(a.problems[0].place, QStringLiteral("line 2, cell 2"));
        QVERIFY(a.unfinishedLine.isEmpty());

        // Text after the last line end is no line; the screen says it was left out.
        const ImportedRows c = RowsFromClipboardText(QStringLiteral("Acme\t01/02/2025\r\nBlue\t02/02/2025"),
                                                     setup(ImportTarget::BatchScreen));
        QCOMPARE(c.rows.size(), 1);
        QCOMPARE(c.unfinishedLine, QStringLiteral("Blue\t02/02/2025"));
        // A lone "Acme" has no line end, so it is unfinished text and yields no row.
        QVERIFY(RowsFromClipboardText(QStringLiteral("Acme"), setup(ImportTarget::BatchScreen)).rows.isEmpty());

        // Cells copied with their title row: the first line is passed over, the rows numbered from 1.
        const ImportedRows d = RowsFromClipboardText(QStringLiteral("Party\tCheque Date\tCheque No\tRef\tAmount\r\n") + crlf,
                                                     setup(ImportTarget::BatchScreen, 3));
        QCOMPARE(d.titlePlace, QStringLiteral("Line 1"));
        QCOMPARE(d.rows, a.rows);
        QCOMPARE(d.problems[0].place, QStringLiteral("line 3, cell 2")); // places stay those of the text
        QVERIFY(RowsFromClipboardText(QString(), setup(ImportTarget::BatchScreen)).rows.isEmpty());
    }

    void datesAndAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("grid form") << "07-03-2025" << "07-03-2025";
        QTest::newRow("short day-first") << "7/3/2025" << "07-03-2025";
        QTest::newRow("dots") << "7.3.2025" << "07-03-2025";
        // An ISO date with a midnight time is read as just the date.
        QTest::newRow("ISO with time") << "2025-03-07 00:00:00" << "07-03-2025";
        QTest::newRow("month name") << "7-Mar-2025" << "07-03-2025";
        QTest::newRow("no day 31 in April") << "31-04-2025" << "";
        // A spreadsheet day serial number is not taken as a date.
        QTest::newRow("serial number") << "45723" << "";
        QTest::newRow("words") << "next week" << "";
    }
    void datesAndAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const auto d = RecognisedDate(text);
        // RecognisedDate gives an optional, and the table's empty text stands for a refusal.
        QCOMPARE(d ? GridDateText(*d) : QString(), date);
    }

    void amountTexts()
    {
        // Traced cases: ("5",3,3) pads to 5.000 and ("5",3,2) to 5.00; ("5.125",3,2) keeps all
        // three decimals, while ("5.125",2,2) rounds to 5.13. Grouping commas are dropped, and
        // text that is no number, or empty text, comes back unchanged.
        QCOMPARE(ImportedAmountText(QStringLiteral("5"), 3, 3), QStringLiteral("5.000"));
        QCOMPARE(ImportedAmountText(QStringLiteral("5"), 3, 2), QStringLiteral("5.00"));
        QCOMPARE(ImportedAmountText(QStringLiteral("5.125"), 3, 2), QStringLiteral("5.125")); // nothing rounded away
        QCOMPARE(ImportedAmountText(QStringLiteral("5.125"), 2, 2), QStringLiteral("5.13"));
        QCOMPARE(ImportedAmountText(QStringLiteral("1,250.5"), 2, 2), QStringLiteral("1250.50"));
        QCOMPARE(ImportedAmountText(QStringLiteral("abc"), 2, 2), QStringLiteral("abc"));
        QCOMPARE(ImportedAmountText(QString(), 2, 2), QString());
    }

    void problemsInOneMessage()
    {
        QList<ImportProblem> many;
        for (int i = 0; i < 15; ++i)
            many << ImportProblem{ImportProblem::NotANumber, QStringLiteral("G%1").arg(i + 1), QStringLiteral("x")};
        // Fifteen problems with a limit of 12 list G1 to G12, then "... and 3 more." for the
        // remaining 15 - 12.
        const QString text = ImportProblemsText(many, QStringLiteral("Some cells:"), 12);
        QVERIFY(text.startsWith(QStringLiteral("Some cells:\nG1: \"x\" is no amount.")));
        QVERIFY(text.contains(QStringLiteral("G12:")));
        QVERIFY(!text.contains(QStringLiteral("G13:")));
        QVERIFY(text.endsWith(QStringLiteral("... and 3 more.")));
        // With no problems the text is empty, heading included.
        QVERIFY(ImportProblemsText({}, QStringLiteral("x")).isEmpty());
        // Columns run A to Z for 1 to 26, so 27 is AA and 28 is AB.
        QCOMPARE(SheetColumnName(28), QStringLiteral("AB"));
    }
};

QTEST_GUILESS_MAIN(tst_BatchImport)
#include "tst_batchimport.moc"

// The batch grid's rules and the timed run, without the window: series
// dates and amounts, the row check, renumbering, a run that never prints
// a row twice, and what the end of a run makes of each row.
#include "batch/batchgrid.h"
#include "batch/batchrun.h"
#include "batch/gridprintrun.h"
#include "widgets/flexgrid.h"
#include "widgets/messages.h"

#include <QSignalSpy>
#include <QtTest>

using namespace batch;

class tst_BatchLogic : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetTimerInterval(ProgramTimer::BatchPrint, -1); }

    void seriesDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("months");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("month ends clamp, counted from the start")
            << QDate(2024, 1, 31) << 1 << true << QStringList{"31-01-2024", "29-02-2024", "31-03-2024", "30-04-2024"};
        QTest::newRow("quarterly") << QDate(2023, 11, 30) << 3 << true
                                   << QStringList{"30-11-2023", "29-02-2024", "30-05-2024", "30-08-2024"};
        QTest::newRow("days") << QDate(2024, 2, 27) << 2 << false
                              << QStringList{"27-02-2024", "29-02-2024", "02-03-2024", "04-03-2024"};
    }
    void seriesDates()
    {
        QFETCH(QDate, start);
        QFETCH(int, interval);
        QFETCH(bool, months);
        QFETCH(QStringList, dates);
        for (int i = 0; i < dates.size(); ++i)
            QCOMPARE(GridDateText(SeriesDate(start, i, interval, months)), dates[i]);
    }

    void dividedAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected"); // "-" = none
        QTest::newRow("thirds do not add up") << "1000" << "3" << 2 << "333.33";
        QTest::newRow("half away from zero") << "0.05" << "2" << 2 << "0.03";
        QTest::newRow("three decimals") << "1000" << "3" << 3 << "333.333";
        QTest::newRow("fractional count") << "100" << "2.5" << 2 << "40.00";
        QTest::newRow("separators") << "1,200.50" << "4" << 2 << "300.13";
        QTest::newRow("count zero") << "100" << "0" << 2 << "-";
        QTest::newRow("no number") << "abc" << "3" << 2 << "-";
        QTest::newRow("large exact") << "70368744177664.00" << "1" << 2 << "70368744177664.00";
    }
    void dividedAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, count);
        QFETCH(int, places);
        QFETCH(QString, expected);
        QCOMPARE(DividedAmount(amount, count, places).value_or(QStringLiteral("-")), expected);
    }

    // Company mode: 1000 over three monthly cheques from 31-01-2024.
    void companySeries()
    {
        SeriesSetup s;
        s.unit = QStringLiteral("Flat 12");
        s.count = *SeriesCount(QStringLiteral("3"));
        s.amountText = QStringLiteral("1000");
        s.divisorText = QStringLiteral("3");
        s.start = QDate(2024, 1, 31);
        s.interval = 1;
        s.months = true;
        s.firstNumber = 41;
        s.bankLabel = QStringLiteral("NB-1");
        s.reference = QStringLiteral("Owner");
        const QList<GridRow> rows = BuildSeriesRows(s);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QStringList{"1", "Payment", "Flat 12", "31-01-2024", "NB-1", "000041", "Owner", "333.33", "", "", ""}));
        QCOMPARE(rows[1][ColDate], QStringLiteral("29-02-2024"));
        QCOMPARE(rows[2][ColDate], QStringLiteral("31-03-2024"));
        QCOMPARE(rows[2][ColNumber], QStringLiteral("000043"));
        // The instalments add up to the amount: the last takes the remainder.
        QCOMPARE(rows[2][ColAmount], QStringLiteral("333.34"));
        s.count = 12;
        s.divisorText = QStringLiteral("12");
        QList<GridRow> twelve = BuildSeriesRows(s);
        QCOMPARE(twelve[0][ColAmount], QStringLiteral("83.33"));
        QCOMPARE(twelve[11][ColAmount], QStringLiteral("83.37"));
        s.places = 3;
        s.amountText = QStringLiteral("100");
        s.count = 3;
        s.divisorText = QStringLiteral("3.000");
        twelve = BuildSeriesRows(s);
        QCOMPARE(twelve[2][ColAmount], QStringLiteral("33.334"));
        // A count is whole or refused, never rounded.
        QCOMPARE(WholeCount(QStringLiteral("12")), std::optional<qint64>(12));
        QCOMPARE(WholeCount(QStringLiteral("12.0")), std::optional<qint64>(12));
        QVERIFY(!WholeCount(QStringLiteral("1.5")));
        QVERIFY(!WholeCount(QStringLiteral("twelve")));
        QCOMPARE(SeriesCount(QStringLiteral("2.5")), std::optional<qint64>(2)); // half to even
        QCOMPARE(SeriesCount(QStringLiteral("3.5")), std::optional<qint64>(4));
        QVERIFY(!SeriesCount(QStringLiteral("x")));
    }

    // Batch mode: one row per member, today's date as the account text, the
    // hidden count still dividing.
    void batchSeries()
    {
        SeriesSetup s;
        s.batchMode = true;
        s.members = QStringList{"A", "B", "C", "D", "E"};
        s.amountText = QStringLiteral("100");
        s.divisorText = QStringLiteral("4");
        s.start = QDate(2024, 5, 1);
        s.interval = 1;
        s.today = QDate(2024, 4, 20);
        const QList<GridRow> rows = BuildSeriesRows(s);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[4][ColPayee], QStringLiteral("E"));
        QCOMPARE(rows[4][ColAccount], QStringLiteral("20-04-2024"));
        QCOMPARE(rows[4][ColAmount], QStringLiteral("25.00"));
        QCOMPARE(rows[4][ColDate], QStringLiteral("01-09-2024"));
        s.divisorText = QStringLiteral("0");
        QCOMPARE(BuildSeriesRows(s)[0][ColAmount], QString());
    }

    void rowCheckAndRenumbering()
    {
        QList<GridRow> rows{EmptyRow(), EmptyRow(), EmptyRow()};
        QVERIFY(!FirstInvalidRow({}));
        for (GridRow &r : rows) {
            r[ColAmount] = QStringLiteral("10.00");
            r[ColDate] = QStringLiteral("01-02-2024");
        }
        QVERIFY(!FirstInvalidRow(rows));
        rows[1][ColDate] = QStringLiteral("2/1/24"); // not the grid's form
        QCOMPARE(FirstInvalidRow(rows)->row, 2);
        QCOMPARE(FirstInvalidRow(rows)->problem, RowProblem::Date);
        rows[0][ColAmount].clear();
        QCOMPARE(FirstInvalidRow(rows)->problem, RowProblem::Amount);
        Renumber(rows, 998);
        QCOMPARE(rows[2][ColSerial], QStringLiteral("3"));
        QCOMPARE(rows[2][ColNumber], QStringLiteral("001000"));
        QCOMPARE(NormalizedAmountText(QStringLiteral("12.5"), 3), QStringLiteral("12.500"));
        QCOMPARE(NormalizedAmountText(QStringLiteral("twelve"), 3), QStringLiteral("0.00"));
    }

    // Rows in order, one each; a failed row is reported and the run goes on;
    // start during a run is ignored.
    void runPrintsEachRowOnce()
    {
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        BatchRun run(ProgramTimer::BatchPrint);
        QList<int> printed;
        run.setNextRow([&] { return printed.size() < 3 ? int(printed.size()) + 1 : 0; });
        run.setRowsLeft([&] { return 3 - int(printed.size()); });
        bool restarted = true;
        run.setPrintRow([&](int row) {
            printed << row;
            if (row == 1)
                restarted = run.start(); // ignored: the run goes on from row 2
            return row != 2 ? BatchRun::RowResult::Printed : BatchRun::RowResult::Failed;
        });
        QSignalSpy finished(&run, &BatchRun::finished);
        QSignalSpy progress(&run, &BatchRun::progress);
        QVERIFY(run.start());
        QVERIFY(finished.wait(2000));
        QCOMPARE(printed, (QList<int>{1, 2, 3}));
        QVERIFY(!restarted);
        QCOMPARE(run.failedRows(), QList<int>{2});
        QCOMPARE(run.printedCount(), 2);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(progress.last(), (QList<QVariant>{2, 0}));
    }

    // A tick whose work runs an event loop (a message box) lets no second
    // tick in; stop() inside a row prints nothing more.
    void noTickInsideATick()
    {
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        BatchRun run(ProgramTimer::BatchPrint);
        QList<int> printed;
        run.setNextRow([&] { return printed.size() < 4 ? int(printed.size()) + 1 : 0; });
        run.setPrintRow([&](int row) {
            printed << row;
            if (row == 1) {
                QEventLoop loop; // as a modal message box would
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
            }
            if (row == 2)
                run.stop();
            return BatchRun::RowResult::Printed;
        });
        QSignalSpy finished(&run, &BatchRun::finished);
        QVERIFY(run.start());
        QVERIFY(finished.wait(2000));
        QTest::qWait(30);
        QCOMPARE(printed, (QList<int>{1, 2}));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!run.isRunning());
    }

    // The end of a run, from the rows the grid holds and what became of each.
    void endOfRun_data()
    {
        using States = QHash<quint64, RowState>;
        using Ids = QList<quint64>;
        QTest::addColumn<Ids>("rowsNow");
        QTest::addColumn<States>("states");
        QTest::addColumn<Ids>("remove");
        QTest::addColumn<Ids>("untried");
        QTest::addColumn<Ids>("notPrinted");
        QTest::addColumn<Ids>("alreadyRecorded");
        QTest::addColumn<Ids>("printedNotRecorded");
        const RowState P = RowState::Printed, N = RowState::NotPrinted, A = RowState::AlreadyRecorded,
                       U = RowState::PrintedNotRecorded;
        QTest::newRow("every row printed") << Ids{1, 2, 3} << States{{1, P}, {2, P}, {3, P}} << Ids{1, 2, 3} << Ids{} << Ids{}
                                           << Ids{} << Ids{};
        QTest::newRow("stopped: rows left") << Ids{1, 2, 3} << States{{1, P}} << Ids{1} << Ids{2, 3} << Ids{} << Ids{} << Ids{};
        // The row at work when Stop came finished: its own outcome counts.
        QTest::newRow("stopped in a row") << Ids{1, 2, 3} << States{{1, P}, {2, P}} << Ids{1, 2} << Ids{3} << Ids{} << Ids{}
                                          << Ids{};
        QTest::newRow("rows moved and added") << Ids{3, 9, 1, 2} << States{{1, P}, {2, N}, {3, A}} << Ids{1} << Ids{9}
                                              << Ids{2} << Ids{3} << Ids{};
        QTest::newRow("printed, not recorded") << Ids{1, 2} << States{{1, U}, {2, P}} << Ids{2} << Ids{} << Ids{} << Ids{}
                                               << Ids{1};
        // Its row went from the grid meanwhile: the cheque exists all the same.
        QTest::newRow("unrecorded row deleted") << Ids{2} << States{{1, U}, {2, N}, {5, P}} << Ids{} << Ids{} << Ids{2}
                                                << Ids{} << Ids{1};
    }

    void endOfRun()
    {
        using States = QHash<quint64, RowState>;
        using Ids = QList<quint64>;
        QFETCH(Ids, rowsNow);
        QFETCH(States, states);
        const RunEnd end = EndOfRun(rowsNow, states);
        QTEST(end.remove, "remove");
        QTEST(end.untried, "untried");
        QTEST(end.notPrinted, "notPrinted");
        QTEST(end.alreadyRecorded, "alreadyRecorded");
        QTEST(end.printedNotRecorded, "printedNotRecorded");
    }

    // A grid run: rows known by id wherever they move, a row edited during
    // another's print prints as it then stands, a printed cheque that is not
    // recorded stays marked and is skipped by the next run, Stop inside a
    // row lets that row finish, and no tick prints while another print is at work.
    void gridRun()
    {
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        FlexGrid grid;
        grid.setCols(ColumnCount);
        grid.setRows(5);
        for (int r = 1; r <= 4; ++r) {
            grid.setTextMatrix(r, ColSerial, QString::number(r));
            grid.setTextMatrix(r, ColPayee, QStringLiteral("Payee %1").arg(r));
            grid.setTextMatrix(r, ColNumber, QStringLiteral("00000%1").arg(r));
        }
        GridPrintRun run(ProgramTimer::BatchPrint);
        run.setGrid(&grid);
        QStringList printed;
        bool otherPrint = false;
        int busyTicks = 0;
        run.setPrintRow([&](const RunRow &row, const RunPin &pin) {
            RowPrint result;
            if (otherPrint && busyTicks++ < 2) {
                result.busy = true; // another print holds the slot: nothing happens
                return result;
            }
            printed << row.cells.value(ColPayee) + QLatin1Char('@') + QString::number(pin.accountKey);
            result.state = RowState::Printed;
            if (row.cells.value(ColNumber) == QLatin1String("000001")) {
                grid.setTextMatrix(3, ColPayee, QStringLiteral("Edited")); // the user edits a later row
                grid.insertRow(0);                                          // and a row goes in above
                grid.setTextMatrix(1, ColSerial, QStringLiteral("0"));
                grid.setTextMatrix(1, ColNumber, QStringLiteral("000009"));
            }
            if (row.cells.value(ColNumber) == QLatin1String("000002")) {
                result.state = RowState::PrintedNotRecorded;
                result.job = PrintJob();
                result.job->cheque.chequeNumber = QStringLiteral("000002");
            }
            if (row.cells.value(ColNumber) == QLatin1String("000003")) {
                otherPrint = true;
                run.stop(); // Stop pressed while this row prints
            }
            return result;
        });
        QSignalSpy finished(&run, &GridPrintRun::finished);
        RunPin pin;
        pin.accountKey = 7;
        QVERIFY(run.start(pin));
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.first().first().toBool(), true);
        // The row put in above is printed too, on the run's account.
        QCOMPARE(printed, (QStringList{QStringLiteral("Payee 1@7"), QStringLiteral("@7"), QStringLiteral("Payee 2@7"),
                                       QStringLiteral("Edited@7")}));
        // Left: the unrecorded row (marked) and the row Stop kept from printing.
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.textMatrix(1, ColNumber), QStringLiteral("000002"));
        QCOMPARE(grid.textMatrix(2, ColNumber), QStringLiteral("000004"));
        QVERIFY(grid.cellBackColor(1, ColNumber).isValid());
        QCOMPARE(run.lastEnd().printedNotRecorded, QStringList{QStringLiteral("2 (000002)")});
        QCOMPARE(run.unrecordedCount(), 1);

        // The next run skips the printed cheque and waits out the busy ticks.
        printed.clear();
        finished.clear();
        QVERIFY(run.start(pin));
        QVERIFY(finished.wait(2000));
        QCOMPARE(busyTicks, 3);
        QCOMPARE(printed, QStringList{QStringLiteral("Payee 4@7")});
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.textMatrix(1, ColNumber), QStringLiteral("000002"));
    }

    // A row handed to a spooler that fell silent is in doubt, never "not
    // printed": the run stops, names it as such, and no later run prints it
    // again from the grid.
    void sentRowIsNamedNeverReprinted()
    {
        SetTimerInterval(ProgramTimer::BatchPrint, 0);
        FlexGrid grid;
        grid.setCols(ColumnCount);
        grid.setRows(4);
        for (int r = 1; r <= 3; ++r) {
            grid.setTextMatrix(r, ColSerial, QString::number(r));
            grid.setTextMatrix(r, ColNumber, QStringLiteral("00030%1").arg(r));
        }
        GridPrintRun run(ProgramTimer::BatchPrint);
        run.setGrid(&grid);
        QStringList printed;
        run.setPrintRow([&](const RunRow &row, const RunPin &) {
            RowPrint result;
            printed << row.cells.value(ColNumber);
            result.state = RowState::Printed;
            if (row.cells.value(ColNumber) == QLatin1String("000302")) {
                result.state = RowState::InDoubt;
                result.stopRun = true;
            }
            return result;
        });
        QStringList said;
        SetMessageAnswerer([&](const MessageRequest &m) {
            said << m.text;
            return MessageAnswer{QMessageBox::Ok, QString(), true};
        });
        QSignalSpy finished(&run, &GridPrintRun::finished);
        QVERIFY(run.start(RunPin()));
        QVERIFY(finished.wait(2000));
        QCOMPARE(run.lastEnd().inDoubt, QStringList{QStringLiteral("2 (000302)")});
        QVERIFY(run.lastEnd().notPrinted.isEmpty());
        run.reportEnd(nullptr, true, QStringLiteral("These cheques did not print"), QStringLiteral("Stopped."));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("whether they printed is not known yet"))
                     && said.first().contains(QStringLiteral("000302")) && !said.first().contains(QStringLiteral("did not print")),
                 qPrintable(said.first()));

        printed.clear();
        finished.clear();
        QVERIFY(run.start(RunPin()));
        QVERIFY(finished.wait(2000));
        QCOMPARE(printed, QStringList{QStringLiteral("000303")});
        QCOMPARE(grid.rows(), 2); // the sent row stays, marked
        QCOMPARE(grid.textMatrix(1, ColNumber), QStringLiteral("000302"));
        SetMessageAnswerer({});
    }
};

QTEST_MAIN(tst_BatchLogic)
#include "tst_batchlogic.moc"

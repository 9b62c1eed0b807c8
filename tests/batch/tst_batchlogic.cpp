// The batch grid's rules and the timed run, without the window: series
// dates and amounts, the row check, renumbering, and a run that never prints
// a row twice.
#include "batch/batchgrid.h"
#include "batch/batchrun.h"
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
};

QTEST_MAIN(tst_BatchLogic)
#include "tst_batchlogic.moc"

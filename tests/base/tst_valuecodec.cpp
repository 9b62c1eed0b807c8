// The codec at the program's edges: stored and shown dates, the forms each
// kind of typed date is read in, and an account's decimal places.
#include "base/valuecodec.h"

#include <QtTest>

class tst_ValueCodec : public QObject
{
    Q_OBJECT
private slots:
    void storedDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("date");
        // Stored dates are ISO year-month-day, optionally followed by a time after a blank or a T.
        // A QDate value passes straight through.
        QTest::newRow("ISO") << QVariant(QStringLiteral("2024-02-29")) << QDate(2024, 2, 29);
        QTest::newRow("with a time") << QVariant(QStringLiteral("2024-02-29 13:05:00")) << QDate(2024, 2, 29);
        QTest::newRow("ISO date-time") << QVariant(QStringLiteral("2024-02-29T13:05:00")) << QDate(2024, 2, 29);
        QTest::newRow("a date value") << QVariant(QDate(2026, 12, 14)) << QDate(2026, 12, 14);
        // The shown form dd-mm-yyyy is refused here, since only the stored form is read.
        QTest::newRow("shown form is not stored form") << QVariant(QStringLiteral("29-02-2024")) << QDate();
        QTest::newRow("trailing text") << QVariant(QStringLiteral("2024-02-29junk")) << QDate();
        // Text after the blank must be a time: "13:05" (row below) is accepted, "junk" is not.
        QTest::newRow("text after a blank") << QVariant(QStringLiteral("2024-02-29 junk")) << QDate();
        QTest::newRow("no time after the T") << QVariant(QStringLiteral("2024-02-29T")) << QDate();
        QTest::newRow("hours and minutes") << QVariant(QStringLiteral("2024-02-29 13:05")) << QDate(2024, 2, 29);
        QTest::newRow("milliseconds") << QVariant(QStringLiteral("2024-02-29T13:05:00.250")) << QDate(2024, 2, 29);
        // 2023 is not a leap year, so 29 February does not exist and the text is refused, not
        // moved to 1 March.
        QTest::newRow("no such day") << QVariant(QStringLiteral("2023-02-29")) << QDate();
        QTest::newRow("no such month") << QVariant(QStringLiteral("2023-13-01")) << QDate();
        QTest::newRow("empty") << QVariant(QString()) << QDate();
    }
    void storedDates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, date);
        QCOMPARE(codec::FromStoredDate(stored), date);
        // Valid dates must also survive a round trip through StoredDate. Invalid ones are skipped,
        // since the test sets no stored form for them.
        if (date.isValid())
            QCOMPARE(codec::FromStoredDate(codec::StoredDate(date)), date);
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("accept");
        QTest::addColumn<QDate>("date");
        using A = codec::DateAccept;
        // Each DateAccept value names its own set of accepted forms, and every row checks one form
        // against one set.
        const QDate day(2025, 5, 31);
        QTest::newRow("shown") << "31-05-2025" << int(A::Shown) << day;
        QTest::newRow("shown refuses ISO") << "2025-05-31" << int(A::Shown) << QDate();
        QTest::newRow("shown or stored takes ISO") << "2025-05-31" << int(A::ShownOrStored) << day;
        QTest::newRow("list sort, compact") << "20250531" << int(A::ListSort) << day;
        QTest::newRow("bill cell, slashes") << "31/05/2025" << int(A::BillCell) << day;
        QTest::newRow("bill cell, month name") << "31 May 2025" << int(A::BillCell) << day;
        // BillCell takes day-first slashes and month names but not year-first with a one-digit
        // month, which Worksheet does take in the next row.
        QTest::newRow("bill cell keeps its narrower set") << "2025/5/31" << int(A::BillCell) << QDate();
        QTest::newRow("worksheet, one digit") << "2025/5/31" << int(A::Worksheet) << day;
        QTest::newRow("worksheet, full month") << "31-May-2025" << int(A::Worksheet) << day;
        QTest::newRow("worksheet, dots") << "31.05.2025" << int(A::Worksheet) << day;
        // Dots are accepted day-first (row above) but not year-first.
        QTest::newRow("worksheet, year first takes no dots") << "2025.5.31" << int(A::Worksheet) << QDate();
        QTest::newRow("worksheet, mixed separators") << "31-05/2025" << int(A::Worksheet) << QDate();
        QTest::newRow("worksheet, no such day") << "31-04-2025" << int(A::Worksheet) << QDate();
        // Parameter trims surrounding blanks before reading ISO.
        QTest::newRow("parameter") << " 2025-05-31 " << int(A::Parameter) << day;
        // Read month-first, this text would give 31 May. Every set here reads it day-first, where
        // there is no month 31, so it is refused.
        QTest::newRow("never the locale's") << "5/31/2025" << int(A::Worksheet) << QDate();
        QTest::newRow("blank") << "  " << int(A::BillCell) << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, text);
        QFETCH(int, accept);
        QFETCH(QDate, date);
        // ReadTypedDate returns an optional. value_or turns a refusal into an invalid QDate, which
        // matches the table's empty expectation.
        QCOMPARE(codec::ReadTypedDate(text, codec::DateAccept(accept)).value_or(QDate()), date);
    }

    void shownAndPlaces()
    {
        // The shown form pads day and month to two digits. An invalid date gives empty text.
        QCOMPARE(codec::ShownDate(QDate(2024, 1, 5)), QStringLiteral("05-01-2024"));
        QVERIFY(codec::ShownDate(QDate()).isEmpty());
        // "1000" gives three places and "100" gives two, blanks around the text are ignored, and
        // empty text falls back to two.
        QCOMPARE(codec::FractionPlaces(QStringLiteral("1000")), 3);
        QCOMPARE(codec::FractionPlaces(QStringLiteral(" 1000 ")), 3);
        QCOMPARE(codec::FractionPlaces(QStringLiteral("100")), 2);
        QCOMPARE(codec::FractionPlaces(QString()), 2);
        // Written without a zone by an older program: its local time.
        QCOMPARE(codec::ReadStoredDateTime(QStringLiteral("2024-02-29 13:05")),
                 QDateTime(QDate(2024, 2, 29), QTime(13, 5), Qt::LocalTime));
        // A UTC moment with seconds must come back equal, zone included, after StoredDateTime and
        // ReadStoredDateTime.
        const QDateTime moment(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC);
        QCOMPARE(codec::ReadStoredDateTime(codec::StoredDateTime(moment)), moment);
    }
};

QTEST_MAIN(tst_ValueCodec)
#include "tst_valuecodec.moc"

// The account's options row and layout flags as the settings dialog reads
// and writes them: by key, the first row only, never creating a row.
#include "storage/accounts.h"
#include "storage/layouts.h"
#include "storage/dataaccess.h"
#include "storage/database.h"
#include "teststorage.h"

#include <QtTest>

namespace {
int addOptions(int account, const QString &font)
{
    return InsertRow(QStringLiteral("tblBankSettings"),
                     {{QStringLiteral("AccAutokey"), account}, {QStringLiteral("fontName"), font},
                      {QStringLiteral("arr"), QStringLiteral("x")}, {QStringLiteral("Ar2"), QStringLiteral("fils")}})
        .lastInsertId.toInt();
}
QString column(const char *table, const char *column, const char *key, int value)
{
    return RunSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                  {value})
        .scalar(QStringLiteral("<no row>"))
        .toString();
}
} // namespace

class tst_OptionsRow : public QObject
{
    Q_OBJECT
private slots:
    void readAndWriteByKey()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const int first = addOptions(5, QStringLiteral("Arial"));
        const int second = addOptions(5, QStringLiteral("Second"));

        std::optional<AccountOptionsRow> row = ReadAccountOptionsRow(5).value();
        QVERIFY(row);
        QCOMPARE(*row->fontName, QStringLiteral("Arial"));
        QCOMPARE(*row->arr, QStringLiteral("x"));
        QCOMPARE(*row->ar2, QStringLiteral("fils"));
        QVERIFY(!row->symbol); // no value: nothing to fill a control with
        QVERIFY(!ReadAccountOptionsRow(6).value());

        AccountOptionsRow change;
        change.fontName = QStringLiteral("Tahoma");
        change.block = QStringLiteral("1");
        change.ar2 = QString();
        Result<bool> found = WriteAccountOptionsRow(5, change);
        QVERIFY(found.ok());
        QVERIFY(found.value());
        QCOMPARE(column("tblBankSettings", "fontName", "BSAutokey", first), QStringLiteral("Tahoma"));
        QCOMPARE(column("tblBankSettings", "block", "BSAutokey", first), QStringLiteral("1"));
        QCOMPARE(column("tblBankSettings", "Ar2", "BSAutokey", first), QString());
        QCOMPARE(column("tblBankSettings", "arr", "BSAutokey", first), QStringLiteral("x")); // not given: kept
        QCOMPARE(column("tblBankSettings", "fontName", "BSAutokey", second), QStringLiteral("Second"));
        // The template row (key 1, account 0) is another account's business.
        QCOMPARE(column("tblBankSettings", "fontName", "BSAutokey", 1), QStringLiteral("Arial"));

        // No row: none is made.
        found = WriteAccountOptionsRow(6, change);
        QVERIFY(found.ok());
        QVERIFY(!found.value());
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = 6")).scalar().toInt(), 0);

        CloseDatabases();
        found = WriteAccountOptionsRow(5, change);
        QVERIFY(!found.ok());
        QVERIFY(!found.error().isEmpty());
        const Result<std::optional<AccountOptionsRow>> unread = ReadAccountOptionsRow(5);
        QVERIFY(!unread.ok());
        QVERIFY(!unread.error().isEmpty());
    }

    void layoutFlags()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QVERIFY(InsertRow(QStringLiteral("tblBankDetails"), {{QStringLiteral("AccAutokey"), 5},
                                                             {QStringLiteral("picture"), QStringLiteral("C:\\old\\cheque.jpg")}})
                    .ok);
        QCOMPARE(*ReadLayoutFlag(5, LayoutFlag::Picture), QStringLiteral("C:\\old\\cheque.jpg"));
        QVERIFY(!ReadLayoutFlag(5, LayoutFlag::Logo)); // no value
        QVERIFY(!ReadLayoutFlag(6, LayoutFlag::Picture)); // no layout

        QVERIFY(StoreLayoutFlag(5, LayoutFlag::Picture, QStringLiteral("No")).ok());
        QVERIFY(StoreLayoutFlag(5, LayoutFlag::Logo, QStringLiteral("Yes")).ok());
        QCOMPARE(*ReadLayoutFlag(5, LayoutFlag::Picture), QStringLiteral("No"));
        QCOMPARE(*ReadLayoutFlag(5, LayoutFlag::Logo), QStringLiteral("Yes"));
        QVERIFY(StoreLayoutFlag(6, LayoutFlag::Logo, QStringLiteral("Yes")).ok()); // no layout: nothing to do
        QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblBankDetails")).scalar().toInt(), 1);
    }
};

QTEST_MAIN(tst_OptionsRow)
#include "tst_optionsrow.moc"

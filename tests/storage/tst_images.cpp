#include "storage/dataaccess.h"
#include "storage/database.h"
#include "storage/images.h"
#include "teststorage.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

class tst_Images : public QObject
{
    Q_OBJECT
private slots:
    void chequeImageRoundTrip()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        QByteArray every;
        for (int i = 0; i < 256; ++i)
            every.append(char(i));
        every += every; // nulls and high bytes in the middle too
        QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), 5}, {QStringLiteral("imageData"), every}},
                          ImageConnection())
                    .ok);

        const QString path = ExtractBankChequeImage(5);
        QVERIFY(path.endsWith(QStringLiteral("/Temp.jpg")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), every);
        f.close();
        // The folder is the process's own, not a shared fixed place.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QVERIFY(folder.absoluteFilePath() != QStringLiteral("/tmp"));
        QCOMPARE(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        QByteArray bytes;
        bool found = false;
        QVERIFY(ReadBankChequeImage(5, &bytes, &found));
        QVERIFY(found);
        QCOMPARE(bytes, every);

        // An account without an image writes nothing and leaves the earlier file.
        QCOMPARE(ExtractBankChequeImage(6), QString());
        QVERIFY(QFile::exists(path));
        QVERIFY(ReadBankChequeImage(6, &bytes, &found));
        QVERIFY(!found);
        QVERIFY(bytes.isEmpty());

        CloseDatabases();
        QVERIFY(!ReadBankChequeImage(5, &bytes, &found));
        QCOMPARE(ExtractBankChequeImage(5), QString());
    }

    // The settings dialog's import: one row per account, the bytes exactly
    // as given; Del removes every row of the account and no other.
    void storeAndDeleteChequeImage()
    {
        TestEnvironment env;
        QVERIFY(env.createDatabases());
        const QSqlDatabase db = ImageConnection();
        auto rowsOf = [&](int key) {
            return RunSql(QStringLiteral("SELECT imageData FROM tblimg WHERE bankautokey = ? ORDER BY imgAutokey"), {key}, db);
        };
        QByteArray first("\x89PNG\0first", 10);
        QByteArray second(300000, '\xff');
        second[7] = '\0';
        QVERIFY(StoreBankChequeImage(5, first).ok());
        QVERIFY(StoreBankChequeImage(5, second).ok());
        QCOMPARE(rowsOf(5).count(), 1);
        QCOMPARE(rowsOf(5).first().at(0).toByteArray(), second);

        // An older file may hold two rows for one account: the first is overwritten.
        QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), 6}, {QStringLiteral("imageData"), first}}, db).ok);
        QVERIFY(InsertRow(QStringLiteral("tblimg"), {{QStringLiteral("bankautokey"), 6}, {QStringLiteral("imageData"), first}}, db).ok);
        QVERIFY(StoreBankChequeImage(6, second).ok());
        QCOMPARE(rowsOf(6).count(), 2);
        QCOMPARE(rowsOf(6).first().at(0).toByteArray(), second);
        QCOMPARE(rowsOf(6).rows.at(1).at(0).toByteArray(), first);

        QVERIFY(DeleteBankChequeImage(6).ok());
        QCOMPARE(rowsOf(6).count(), 0);
        QCOMPARE(rowsOf(5).count(), 1);
        QVERIFY(DeleteBankChequeImage(7).ok()); // nothing to remove is no failure

        CloseDatabases();
        const Result<void> stored = StoreBankChequeImage(5, first);
        QVERIFY(!stored.ok());
        QVERIFY(!stored.error().isEmpty());
        const Result<void> deleted = DeleteBankChequeImage(5);
        QVERIFY(!deleted.ok());
        QVERIFY(!deleted.error().isEmpty());
    }
};

QTEST_MAIN(tst_Images)
#include "tst_images.moc"

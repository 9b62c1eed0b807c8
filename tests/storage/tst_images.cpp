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
};

QTEST_MAIN(tst_Images)
#include "tst_images.moc"

// The account's picture files without windows: only existing regular files
// that hold a picture are read or copied, targets are named by the key, the
// target's folder is made, and no path is made without a data folder.
#include "designer/chequeimage.h"
#include "../cheque/chequefixture.h"

#include "base/state.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray png(const QColor &c)
{
    return fixture::pngOf(c, QSize(8, 4));
}
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return f.fileName();
}
} // namespace

class tst_ChequeImage : public QObject
{
    Q_OBJECT
private slots:
    void readsOnlyPictures_data()
    {
        QTest::addColumn<QString>("name"); // made in the folder; "" = the folder itself
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("picture") << "a.png" << png(Qt::red) << true;
        QTest::newRow("picture named .jpg") << "b.jpg" << png(Qt::red) << true;
        QTest::newRow("text named .jpg") << "c.jpg" << QByteArray("hello") << false;
        QTest::newRow("empty file") << "d.jpg" << QByteArray() << false;
        QTest::newRow("folder") << "" << QByteArray() << false;
        QTest::newRow("missing") << "missing.jpg" << QByteArray() << false;
    }
    void readsOnlyPictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QString path = dir.path();
        if (!name.isEmpty())
            path = name == QLatin1String("missing.jpg") ? dir.filePath(name) : write(dir, name, bytes);
        QByteArray got("left over");
        QString error;
        QCOMPARE(ReadPictureFile(path, &got, &error), read);
        QCOMPARE(got, read ? bytes : QByteArray());
        QCOMPARE(error.isEmpty(), read);
    }

    void copiesUnderTheKey()
    {
        TestFolders folders;
        QTemporaryDir dir;
        const QString first = write(dir, QStringLiteral("first.png"), png(Qt::red));
        const QString second = write(dir, QStringLiteral("second.png"), png(Qt::blue));
        QCOMPARE(LogoFilePath(5), QString()); // no data folder yet
        QVERIFY(!CopyPictureFile(first, LogoFilePath(5)));

        DataFolder = folders.folder();
        QCOMPARE(LogoFilePath(5), folders.folder() + QStringLiteral("/Files/Logo/5.jpg"));
        QCOMPARE(ChequePictureCopyPath(5), folders.folder() + QStringLiteral("/Files/Cheque/5.jpg"));
        DataFolderFromFile = dir.path();
        QCOMPARE(ChequePictureCopyPath(5), dir.path() + QStringLiteral("/Files/Cheque/5.jpg"));

        QVERIFY(CopyPictureFile(first, LogoFilePath(5))); // the folder is made
        QCOMPARE(FileContents(LogoFilePath(5)), png(Qt::red));
        QVERIFY(CopyPictureFile(second, LogoFilePath(5))); // replaced
        QCOMPARE(FileContents(LogoFilePath(5)), png(Qt::blue));
        QCOMPARE(FilesIn(folders.folder() + QStringLiteral("/Files/Logo")), QStringList{QStringLiteral("5.jpg")});
        QVERIFY(CopyPictureFile(LogoFilePath(5), LogoFilePath(5))); // onto itself: left as it is
        QCOMPARE(FileContents(LogoFilePath(5)), png(Qt::blue));

        // A file that is no picture is not copied over a good one.
        QString error;
        QVERIFY(!CopyPictureFile(write(dir, QStringLiteral("x.jpg"), "text"), LogoFilePath(5), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(FileContents(LogoFilePath(5)), png(Qt::blue));
    }
};

QTEST_MAIN(tst_ChequeImage)
#include "tst_chequeimage.moc"

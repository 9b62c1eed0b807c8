// The account's picture files without windows: only existing regular files
// that hold a picture are read or copied, targets are named by the key, the
// target's folder is made, and no path is made without a data folder.
#include "designer/chequeimage.h"
#include "officewindows.h"

#include "base/state.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {
QByteArray png(const QColor &c)
{
    return fixture::pngOf(c, QSize(8, 4));
}
QImage noise(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, seed >> 8);
        }
    return img;
}
QImage mono(const QSize &size)
{
    QImage img(size, QImage::Format_Mono);
    img.fill(0);
    return img;
}
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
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
    // Only the picture itself is kept: what follows its end in the file is
    // dropped, a format without a findable end is saved anew as PNG. Files
    // too large for a picture are refused before they are read, pictures
    // too large to show once their size is known.
    void readsOnlyPictures_data()
    {
        QTest::addColumn<QString>("name"); // made in the folder; "" = the folder itself
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // the file grown to this size, unwritten (0: as written)
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("refusal"); // part of the message; empty when read
        const QByteArray red = png(Qt::red);
        const QByteArray jpeg = encoded(noise(QSize(40, 30)), "JPEG");
        const QByteArray padding(300000, '\0');
        QTest::newRow("picture") << "a.png" << red << qint64(0) << red << QString();
        QTest::newRow("picture named .jpg") << "b.jpg" << red << qint64(0) << red << QString();
        QTest::newRow("PNG followed by padding") << "p.png" << red + padding << qint64(0) << red << QString();
        QTest::newRow("JPEG followed by padding") << "p.jpg" << jpeg + "\xFF\xD9" + padding << qint64(0) << jpeg << QString();
        QTest::newRow("PNG grown sparse to 30 MB") << "s.png" << red << (qint64(30) << 20) << QByteArray() << "larger than 20 MB";
        QTest::newRow("1 GB of nothing") << "g.jpg" << QByteArray() << (qint64(1) << 30) << QByteArray() << "larger than 20 MB";
        QTest::newRow("too wide to show") << "w.png" << encoded(mono(QSize(13000, 1)), "PNG") << qint64(0) << QByteArray()
                                          << "too large to show (13000 x 1 pixels";
        QTest::newRow("too many pixels") << "m.png" << encoded(mono(QSize(7000, 7000)), "PNG") << qint64(0)
                                         << QByteArray() << "too large to show (7000 x 7000 pixels";
        QTest::newRow("cut short") << "c.png" << encoded(noise(QSize(64, 64)), "PNG").left(300) << qint64(0)
                                   << QByteArray() << "damaged or incomplete";
        QTest::newRow("text named .jpg") << "c.jpg" << QByteArray("hello") << qint64(0) << QByteArray() << "holds no picture";
        QTest::newRow("empty file") << "d.jpg" << QByteArray() << qint64(0) << QByteArray() << "holds no picture";
        QTest::newRow("folder") << "" << QByteArray() << qint64(0) << QByteArray() << "is not a file";
        QTest::newRow("missing") << "missing.jpg" << QByteArray() << qint64(0) << QByteArray() << "does not exist";
    }
    void readsOnlyPictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QByteArray, kept);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QString path = dir.path();
        if (!name.isEmpty())
            path = name == QLatin1String("missing.jpg") ? dir.filePath(name) : write(dir, name, bytes);
        if (sparseSize > 0)
            QVERIFY(QFile::resize(path, sparseSize));
        QByteArray got("left over");
        QString error;
        QCOMPARE(ReadPictureFile(path, &got, &error), refusal.isEmpty());
        QCOMPARE(got, kept);
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    // A bitmap is kept up to the size its header gives; a picture whose end
    // cannot be found (here a PPM) is kept as a PNG of the same picture, the
    // file's trailing bytes left out.
    void otherFormatsKeptAsPng()
    {
        QTemporaryDir dir;
        const QImage picture = noise(QSize(20, 10));
        const QByteArray bmp = encoded(picture, "BMP");
        QByteArray kept;
        QVERIFY(ReadPictureFile(write(dir, QStringLiteral("scan.bmp"), bmp + QByteArray(100000, 'x')), &kept));
        QCOMPARE(kept, bmp);
        const QString path = write(dir, QStringLiteral("scan.ppm"), encoded(picture, "PPM") + QByteArray(100000, 'x'));
        QByteArray got;
        QImage decoded;
        QVERIFY(ReadPictureFile(path, &got, nullptr, &decoded));
        QVERIFY(got.startsWith("\x89PNG"));
        QVERIFY(got.size() < 5000);
        QCOMPARE(QImage::fromData(got).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(decoded.size(), picture.size());
    }

    // On a nearly full disk the copy names the cause and leaves no part file.
    void copyOnAFullDiskSaysWhy()
    {
        TestFolders folders;
        DataFolder = folders.folder();
        QTemporaryDir dir;
        const QString source = write(dir, QStringLiteral("big.png"), encoded(noise(QSize(64, 64)), "PNG"));
        QVERIFY(QFileInfo(source).size() > 4000);
        QString error;
        {
            DiskNearlyFull full(2000);
            QVERIFY(!CopyPictureFile(source, LogoFilePath(7), &error));
        }
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("Unknown error")));
        QCOMPARE(FilesIn(folders.folder() + QStringLiteral("/Files/Logo")), QStringList());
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

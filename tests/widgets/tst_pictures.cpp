#include "widgets/pictures.h"

#include <QImage>
#include <QLineEdit>
#include <QtTest>

namespace {
// Share of pixels that are clearly red and opaque.
double redShare(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    return double(red) / (image.width() * image.height());
}
} // namespace

class tst_Pictures : public QObject
{
    Q_OBJECT

private slots:
    // The control under the mouse is the one childAt finds: a picture over a
    // box takes the click only while it shows a picture.
    void pictureTakesClicksOnlyWhileShowing()
    {
        QWidget form;
        form.resize(200, 100);
        auto *box = new QLineEdit(&form);
        box->setGeometry(10, 10, 150, 30);
        auto *picture = new PictureLabel(&form);
        picture->setGeometry(0, 0, 100, 50);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint over(50, 20);
        QCOMPARE(form.childAt(over), box); // empty from the start

        picture->setPixmap(AccountPayeeStamp());
        QCOMPARE(form.childAt(over), picture);
        picture->hide();
        QCOMPARE(form.childAt(over), box);
        picture->show();
        picture->setPixmap(QPixmap());
        QCOMPARE(form.childAt(over), box);
        picture->setPixmap(AccountPayeeStamp());
        picture->clear();
        QCOMPARE(form.childAt(over), box);

        // Changed through a plain label pointer: caught when it paints.
        static_cast<QLabel *>(picture)->setPixmap(AccountPayeeStamp());
        QTRY_COMPARE(form.childAt(over), picture);
        static_cast<QLabel *>(picture)->clear();
        QTRY_COMPARE(form.childAt(over), box);
    }

    void stampsAreRedOnClear()
    {
        for (const QPixmap &stamp : {AccountPayeeStamp(), NonNegotiableStamp()}) {
            const QImage image = stamp.toImage();
            QVERIFY(redShare(image) > 0.08);
            // Between the two lines the paper shows through.
            QCOMPARE(image.pixelColor(0, image.height() / 2).alpha(), 0);
            // The lines run across the whole width, top and bottom.
            QVERIFY(image.pixelColor(image.width() / 2, 2).red() > 150);
            QVERIFY(image.pixelColor(image.width() / 2, image.height() - 2).red() > 150);
        }
        QCOMPARE(AccountPayeeStamp().size(), QSize(130, 34));
        QCOMPARE(NonNegotiableStamp().size(), QSize(130, 46));
    }

    void launcherPicturesAreDistinct()
    {
        QList<QImage> seen;
        for (int i = 0; i <= int(LauncherIcon::Exit); ++i) {
            const auto icon = LauncherIcon(i);
            const QImage normal = LauncherPicture(icon, false, 64).toImage();
            const QImage highlighted = LauncherPicture(icon, true, 64).toImage();
            QCOMPARE(normal.size(), QSize(64, 64));
            QVERIFY(normal != highlighted);
            // The glyph is drawn: the tile's centre area holds white.
            int white = 0;
            for (int y = 16; y < 48; ++y)
                for (int x = 16; x < 48; ++x)
                    white += normal.pixelColor(x, y).lightness() > 230 ? 1 : 0;
            QVERIFY2(white > 40, qPrintable(QString::number(i)));
            for (const QImage &other : seen)
                QVERIFY(other != normal);
            seen << normal;
        }
    }

    void bannerAndPanelAndIcon()
    {
        QCOMPARE(BannerPicture(QSize(288, 88)).size(), QSize(288, 88));
        QVERIFY(!PanelPicture().isNull());
        QVERIFY(!ApplicationIcon().pixmap(32, 32).isNull());
    }
};

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"

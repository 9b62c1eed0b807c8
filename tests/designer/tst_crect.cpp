// The designer's rectangle: reading controls and lines, setting sizes,
// putting edges in order, the point test on its edges, and the conversions
// between twips and screen pixels with their half-to-even rounding.
#include "designer/crect.h"

#include <QtTest>

// Registers LineTwips with the meta-type system so that it can serve as a QTest column type in
// addColumn and QFETCH below.
Q_DECLARE_METATYPE(LineTwips)

class tst_CRect : public QObject
{
    Q_OBJECT

private slots:
    void readsControl_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // QRect(QPoint, QPoint) makes right() equal the second point's x, so the test adds 1 to it
        // to get CRect's Right; for "text box", 7200 + 1935 gives Right 9135, entered as 9134.
        QTest::addColumn<QRect>("edges"); // left, top, right, bottom as x, y, x2 + 1, y2 + 1
        QTest::newRow("text box") << 7200.0 << 2640.0 << 1935.0 << 435.0 << QRect(QPoint(7200, 2640), QPoint(9134, 3074));
        // The far edge is rounded from left + width, not added to the rounded left: 100.5 rounds
        // to 100, and 500.5 rounds to the even 500.
        QTest::newRow("half goes to the even neighbour") << 100.5 << 0.0 << 400.0 << 0.0 << QRect(QPoint(100, 0), QPoint(499, -1));
        // Rounding each edge on its own can drop the width: 3.5 rounds to 4, and 3.5 + 1 = 4.5
        // also rounds to 4, so Right equals Left. Top 2.5 rounds to 2 and 3.5 to 4.
        QTest::newRow("3.5 goes to 4") << 3.5 << 2.5 << 1.0 << 1.0 << QRect(QPoint(4, 2), QPoint(3, 3));
        QTest::newRow("negative place") << -20.0 << -15.0 << 40.0 << 30.0 << QRect(QPoint(-20, -15), QPoint(19, 14));
    }
    void readsControl()
    {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QRect, edges);
        CRect r;
        r.SetRectToCtrl(ControlTwips{left, top, width, height});
        QCOMPARE(r.Left(), edges.left());
        QCOMPARE(r.Top(), edges.top());
        QCOMPARE(r.Right(), edges.right() + 1);
        QCOMPARE(r.Bottom(), edges.bottom() + 1);
        // Reading a control is expected to clear any direction flags left by an earlier line.
        QCOMPARE(r.flipFlags(), quint16(0));
    }

    void lineKeepsItsDirection_data()
    {
        QTest::addColumn<LineTwips>("line");
        QTest::addColumn<quint16>("flags");
        QTest::addColumn<LineTwips>("movedBy50");
        // Flag 1 marks a line drawn right to left and flag 2 one drawn bottom to top. The
        // rectangle always stores the ordered edges (200,100)-(1000,500), and LineFromRect uses
        // the flags to swap the ends back.
        QTest::newRow("right to left, bottom to top") << LineTwips{1000, 500, 200, 100} << quint16(3) << LineTwips{1050, 500, 250, 100};
        QTest::newRow("left to right") << LineTwips{200, 100, 1000, 500} << quint16(0) << LineTwips{250, 100, 1050, 500};
        QTest::newRow("bottom to top only") << LineTwips{200, 500, 1000, 100} << quint16(2) << LineTwips{250, 500, 1050, 100};
    }
    void lineKeepsItsDirection()
    {
        QFETCH(LineTwips, line);
        QFETCH(quint16, flags);
        QFETCH(LineTwips, movedBy50);
        CRect r;
        r.SetRectToLine(line);
        QCOMPARE(r.flipFlags(), flags);
        // Both points are the edges themselves, so no +1 is needed here.
        QCOMPARE(QRect(QPoint(r.Left(), r.Top()), QPoint(r.Right(), r.Bottom())), QRect(QPoint(200, 100), QPoint(1000, 500)));
        r.setLeft(r.Left() + 50);
        r.setRight(r.Right() + 50);
        QCOMPARE(r.LineFromRect(), movedBy50);
        // Reading a control afterwards clears the line's flags.
        r.SetRectToCtrl(ControlTwips{0, 0, 10, 10});
        QCOMPARE(r.flipFlags(), quint16(0));
    }

    void sizesAndOrder()
    {
        CRect r;
        r.setLeft(100);
        r.setRight(150);
        // setWidth keeps Left and moves Right: 100 + 300 gives 400.
        r.setWidth(300);
        QCOMPARE(r.Left(), 100);
        QCOMPARE(r.Right(), 400);
        r.setTop(50);
        r.setHeight(-20); // may go inside out
        QCOMPARE(r.Bottom(), 30);
        QCOMPARE(r.Height(), -20);
        // Applied inside out: the smaller edges with the positive size.
        r.setLeft(900);
        // Edges left 900, right 400, top 50, bottom 30 come out as the smaller edges, 400 and 30,
        // with the sizes 500 and 20.
        QCOMPARE(r.CtrlFromRect(), (ControlTwips{400, 30, 500, 20}));
        // CtrlFromRect also reorders the rectangle in place, so Left reads 400 afterwards.
        QCOMPARE(r.Left(), 400);
    }

    void pointInRect_data()
    {
        QTest::addColumn<QRect>("edges"); // left, top, right, bottom in x, y, width, height slots
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // The width and height slots carry Right and Bottom, as pointInRect reads them back.
        const QRect r(100, 200, 300, 400); // Left 100, Top 200, Right 300, Bottom 400
        QTest::newRow("left edge") << r << QPointF(100, 250) << true;
        QTest::newRow("top edge") << r << QPointF(150, 200) << true;
        // The left and top edges count as inside and the right and bottom edges do not, so 299.5
        // is inside but 300 is not.
        QTest::newRow("right edge") << r << QPointF(300, 250) << false;
        QTest::newRow("bottom edge") << r << QPointF(150, 400) << false;
        QTest::newRow("just inside right") << r << QPointF(299.5, 399.5) << true;
        QTest::newRow("just left of left") << r << QPointF(99.99, 250) << false;
        // With Left equal to Right, even a point on the left edge is outside.
        QTest::newRow("no width") << QRect(100, 200, 100, 400) << QPointF(100, 250) << false;
        QTest::newRow("no height") << QRect(100, 200, 300, 200) << QPointF(150, 200) << false;
        // PtInRect does not reorder edges, so a reversed rectangle contains nothing.
        QTest::newRow("inside out") << QRect(300, 200, 100, 400) << QPointF(150, 250) << false;
    }
    void pointInRect()
    {
        QFETCH(QRect, edges);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        CRect r;
        r.setLeft(edges.x());
        r.setTop(edges.y());
        r.setRight(edges.width());
        r.setBottom(edges.height());
        QCOMPARE(r.PtInRect(point.x(), point.y()), inside);
    }

    void normalisedInsideOutContainsAgain()
    {
        CRect r;
        r.setLeft(300);
        r.setRight(100);
        r.setTop(400);
        r.setBottom(200);
        QVERIFY(!r.PtInRect(150, 250));
        r.NormalizeRect();
        QVERIFY(r.PtInRect(150, 250));
        QCOMPARE(r.Left(), 100);
        QCOMPARE(r.Bottom(), 400);
    }

    void twipsToPixels_data()
    {
        QTest::addColumn<double>("tpp");
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        // The pixel count is twips / tpp rounded half to even: 1.5 gives 2, 2.5 gives 2 and 3.5
        // gives 4. At 15 tpp, 22 twips is 1.47 and gives 1, while 23 twips is 1.53 and gives 2.
        QTest::newRow("12 tpp: 18 twips (1.5)") << 12.0 << 18 << 2;
        QTest::newRow("12 tpp: 30 twips (2.5)") << 12.0 << 30 << 2;
        QTest::newRow("12 tpp: 42 twips (3.5)") << 12.0 << 42 << 4;
        QTest::newRow("15 tpp: 1935 twips") << 15.0 << 1935 << 129;
        QTest::newRow("15 tpp: 22 twips") << 15.0 << 22 << 1;
        QTest::newRow("15 tpp: 23 twips") << 15.0 << 23 << 2;
    }
    void twipsToPixels()
    {
        QFETCH(double, tpp);
        QFETCH(int, twips);
        QFETCH(int, pixels);
        const QPoint origin(40, 30);
        CRect r;
        r.setLeft(0);
        r.setTop(0);
        r.setRight(twips);
        r.setBottom(twips);
        r.TwipsToScreen(origin, tpp, tpp);
        // TwipsToScreen adds the origin, so a Left of 0 twips lands on origin.x().
        QCOMPARE(r.Left(), origin.x());
        QCOMPARE(r.Right() - origin.x(), pixels);
        QCOMPARE(r.Bottom() - origin.y(), pixels);
    }

    // Screen pixels to twips and back at 96 and 120 dots per inch: every
    // pixel becomes a multiple of the twips per pixel and comes back unchanged.
    void roundTrips_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::newRow("96 dpi") << 96.0;
        QTest::newRow("120 dpi") << 120.0;
    }
    void roundTrips()
    {
        QFETCH(double, dpi);
        // At 96 dpi tpp is 15 and at 120 dpi it is 12, both whole numbers, so qint32(tpp) and x *
        // tpp below are exact.
        const double tpp = 1440.0 / dpi;
        const QPoint origin(333, 77);
        for (int x = -5; x < 400; x += 7) {
            CRect r;
            r.setLeft(origin.x() + x);
            // Integer division truncates toward zero: for x = -5 the top offset is -2.
            r.setTop(origin.y() + x / 2);
            r.setRight(origin.x() + x + 129);
            r.setBottom(origin.y() + x / 2 + 19);
            const CRect before = r;
            r.ScreenToTwips(origin, tpp, tpp);
            // ScreenToTwips takes off the origin and scales, for example x = -5 at 15 tpp gives
            // -75.
            QCOMPARE(r.Left(), qint32(x * tpp));
            // A 129-pixel width becomes 1935 twips at 15 tpp, an exact multiple.
            QCOMPARE(r.Width() % qint32(tpp), 0);
            r.TwipsToScreen(origin, tpp, tpp);
            QCOMPARE(r.Left(), before.Left());
            QCOMPARE(r.Top(), before.Top());
            QCOMPARE(r.Right(), before.Right());
            QCOMPARE(r.Bottom(), before.Bottom());
        }
    }
};

// No QApplication is created, since CRect is tested without any widgets.
QTEST_APPLESS_MAIN(tst_CRect)
#include "tst_crect.moc"

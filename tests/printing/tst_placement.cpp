// Where each field of a cheque lands on the page for each paper feed, and
// what the print form takes of the composed cheque.
#include "printing/placement.h"
#include "samplecheque.h"

#include <QtTest>

namespace {

ComposedCheque chequeOf(double w, double h)
{
    return SampleComposedCheque(w, h);
}

const PlacedItem *item(const ChequePlacement &p, const QString &name)
{
    for (const PlacedItem &i : p.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace

class tst_placement : public QObject
{
    Q_OBJECT
private slots:
    void feedOffsets_data();
    void feedOffsets();
    void walkOrderAndLandscapeAlignment();
    void printFormRules();
    void picturesOnlyWhenPresent();
};

void tst_placement::feedOffsets_data()
{
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSizeF>("cheque");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("orientation");

    const QSizeF letterL(15840, 12240), letterP(12240, 15840);
    const QSizeF c(9000, 4000);
    const int L = QPageLayout::Landscape, P = QPageLayout::Portrait;
    QTest::newRow("Landscape Center") << "Landscape Center" << letterL << c << QPointF(6840, 4020) << L;
    QTest::newRow("unknown text") << "Sideways" << letterL << c << QPointF(6840, 4020) << L;
    QTest::newRow("lower case falls through") << "landscape" << letterL << c << QPointF(6840, 4020) << L;
    QTest::newRow("Landscape") << "Landscape" << letterL << c << QPointF(0, 8240) << L;
    QTest::newRow("Vista Landscape") << "Vista Landscape" << letterL << c << QPointF(0, 8240) << L;
    QTest::newRow("Ex-Landscape Center") << "Ex-Landscape Center" << letterL << c << QPointF(0, 4120) << L;
    QTest::newRow("Ex-Landscape") << "Ex-Landscape" << letterL << c << QPointF(6840, 0) << L;
    QTest::newRow("Portrait") << "Portrait" << letterP << c << QPointF(0, 0) << P;
    // An odd difference keeps its half twip before the 100 come off.
    QTest::newRow("odd height, centre") << "Landscape Center" << QSizeF(15840, 12241) << c << QPointF(6840, 4020.5)
                                         << L;
    QTest::newRow("odd height, Ex centre") << "Ex-Landscape Center" << QSizeF(15840, 12241) << c
                                            << QPointF(0, 4120.5) << L;
    // A cheque larger than the page gives negative offsets, used as they are.
    QTest::newRow("cheque wider than page") << "Ex-Landscape" << QSizeF(8000, 5000) << c << QPointF(-1000, 0) << L;
    QTest::newRow("cheque taller than page") << "Landscape" << QSizeF(15840, 3000) << c << QPointF(0, -1000) << L;
}

void tst_placement::feedOffsets()
{
    QFETCH(QString, feed);
    QFETCH(QSizeF, page);
    QFETCH(QSizeF, cheque);
    QFETCH(QPointF, offset);
    QFETCH(int, orientation);

    const ComposedCheque c = chequeOf(cheque.width(), cheque.height());
    const ChequePlacement p = PlaceCheque(c, feed, page);
    QCOMPARE(p.offset, offset);
    QCOMPARE(int(p.orientation), orientation);
    // Every field lands at its layout position plus the cheque's offset.
    const QList<std::pair<QString, QPointF>> fields = {
        {QStringLiteral("Label8"), c.payee.rect.topLeft()},       {QStringLiteral("txtPay2"), c.payeeLine2.rect.topLeft()},
        {QStringLiteral("Label17"), c.date.rect.topLeft()},       {QStringLiteral("Label10"), c.amount.rect.topLeft()},
        {QStringLiteral("Label9"), c.wordsLine1.rect.topLeft()},  {QStringLiteral("Label12"), c.wordsLine2.rect.topLeft()},
    };
    for (const auto &[name, at] : fields) {
        const PlacedItem *i = item(p, name);
        QVERIFY2(i, qPrintable(name));
        QCOMPARE(i->rect.topLeft(), at + offset);
    }
    if (feed == QLatin1String("Landscape Center") && page == QSizeF(15840, 12240))
        QCOMPARE(item(p, QStringLiteral("Label8"))->rect.topLeft(), QPointF(9000, 5100));
}

void tst_placement::walkOrderAndLandscapeAlignment()
{
    ComposedCheque c = chequeOf(9000, 4000);
    c.stamp = QImage(96, 48, QImage::Format_RGB32);
    c.logo = QImage(10, 10, QImage::Format_RGB32);
    c.logoRect = QRectF(360, 960, 615, 375);
    const ChequePlacement land = PlaceCheque(c, QStringLiteral("Landscape"), QSizeF(15840, 12240), true);
    QStringList order;
    for (const PlacedItem &i : land.items)
        order << i.name;
    QCOMPARE(order, (QStringList{"txtPay2", "Image1", "Logo", "Label1", "Label17", "Label10", "Label12", "Label9",
                                 "Label8"}));
    // Landscape prints every caption from its label's left edge, unboxed.
    const PlacedItem *amount = item(land, QStringLiteral("Label10"));
    QCOMPARE(amount->alignment, Qt::Alignment(Qt::AlignLeft));
    QVERIFY(!amount->boxed);
    // The portrait image keeps the amount right-aligned in its box.
    const ChequePlacement port = PlaceCheque(c, QStringLiteral("Portrait"), QSizeF(12240, 15840));
    QCOMPARE(item(port, QStringLiteral("Label10"))->alignment, Qt::Alignment(Qt::AlignRight));
    QVERIFY(item(port, QStringLiteral("Label10"))->boxed);
    QCOMPARE(item(port, QStringLiteral("Label10"))->rect, QRectF(6240, 2040, 1815, 495));
}

void tst_placement::printFormRules()
{
    ComposedCheque c = chequeOf(9000, 4000);
    auto caption = [](const PrintForm &f, const QString &name) {
        for (const PrintControl &k : f.controls)
            if (k.name == name)
                return k.caption;
        return QStringLiteral("<absent>");
    };
    // The reference prints only when asked, and then with its prefix.
    QCOMPARE(caption(MakePrintForm(c, false), "Label1"), QString());
    c.reference.text = QStringLiteral("ABCDE");
    QCOMPARE(caption(MakePrintForm(c, true), "Label1"), QStringLiteral("Lic No: ABCDE"));
    c.reference.text.clear();
    QCOMPARE(caption(MakePrintForm(c, true), "Label1"), QString());
    // The decimal point of decimal-point mode is left as a gap.
    QCOMPARE(caption(MakePrintForm(c, false), "Label10"), QStringLiteral("**1,234   50**"));
    c.amount.text = QStringLiteral("1,234.50");
    QCOMPARE(caption(MakePrintForm(c, false), "Label10"), QStringLiteral("1,234.50"));
    // An empty field (the undated security cheque's date) places nothing.
    c.date.text.clear();
    QVERIFY(!item(PlaceCheque(c, QStringLiteral("Landscape"), QSizeF(15840, 12240)), QStringLiteral("Label17")));
    // A caption longer than its label and with an ampersand is placed whole.
    c.payee.text = QStringLiteral("Smith & Sons General Trading and Contracting Company of the Northern Emirates");
    QCOMPARE(item(PlaceCheque(c, QStringLiteral("Landscape"), QSizeF(15840, 12240)), QStringLiteral("Label8"))->text,
             c.payee.text);
}

void tst_placement::picturesOnlyWhenPresent()
{
    ComposedCheque c = chequeOf(9000, 4000);
    ChequePlacement p = PlaceCheque(c, QStringLiteral("Landscape"), QSizeF(15840, 12240));
    QVERIFY(!item(p, QStringLiteral("Image1")));
    QVERIFY(!item(p, QStringLiteral("Logo")));

    // The stamp prints at its picture's own size: 192 x 96 pixels at 96 dpi.
    c.stamp = QImage(192, 96, QImage::Format_RGB32);
    c.stamp.setDotsPerMeterX(3780); // 96 dpi
    c.stamp.setDotsPerMeterY(3780);
    c.stampPos = QPointF(240, 0);
    c.logo = QImage(50, 50, QImage::Format_RGB32);
    c.logoRect = QRectF(360, 960, 615, 375);
    p = PlaceCheque(c, QStringLiteral("Landscape"), QSizeF(15840, 12240));
    QVERIFY(qAbs(item(p, QStringLiteral("Image1"))->rect.width() - 2880) < 2);
    QVERIFY(qAbs(item(p, QStringLiteral("Image1"))->rect.height() - 1440) < 2);
    QCOMPARE(item(p, QStringLiteral("Image1"))->rect.topLeft(), QPointF(240, 8240));
    QCOMPARE(item(p, QStringLiteral("Logo"))->rect, QRectF(360, 9200, 615, 375));
}

QTEST_GUILESS_MAIN(tst_placement)
#include "tst_placement.moc"

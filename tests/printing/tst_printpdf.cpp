// A cheque printed to PDF has each field where the placement says, for each
// paper feed, read back with pdftotext -bbox.
#include "pdfwords.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "samplecheque.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 0.25 mm is 0.25 / 25.4 * 72, or about 0.709 points, the PDF unit that pdftotext reports.
constexpr double ToleranceMm = 0.25;
constexpr double TolerancePt = ToleranceMm / 25.4 * 72.0;

// Sets texts and fonts whose first words are searched for in the PDF. Only the second payee line
// is made as wide as its box.
ComposedCheque sampleCheque()
{
    ComposedCheque c = SampleComposedCheque();
    // The second payee line is as wide as the payee box, wider than the print form's own label.
    c.payeeLine2.text = QStringLiteral("Trading and General Contracting Company LLC");
    c.date.font = FieldFont{QStringLiteral("Tahoma"), 9, false, true};
    c.wordsLine1.text = QStringLiteral("Dirhams One Thousand");
    c.wordsLine1.font = FieldFont{QStringLiteral("Arial"), 12, false, false};
    c.wordsLine2.text = QStringLiteral("Fifty Only");
    return c;
}

// Returns the first placed item with that name, or nullptr if none has it; callers check for null
// with QVERIFY.
const PlacedItem *placed(const ChequePlacement &p, const QString &name)
{
    for (const PlacedItem &i : p.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace

// m_dir lives for the whole run, and each test writes to its own file names in it.
class tst_printpdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fieldsWhereThePlacementSays_data();
    void fieldsWhereThePlacementSays();
    void portraitRightAlignedAmount();
    void figuresNeverCut_data();
    void figuresNeverCut();
    void eachCopyIsOneDocument();
    void failureIsReported();
    void pictureImage();

private:
    QTemporaryDir m_dir;
};

// Every test reads the PDF back with pdftotext, so the whole class is skipped without it.
void tst_printpdf::initTestCase()
{
    if (!PdfToTextAvailable())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

// One row per paper feed; each name is passed verbatim to the printing and placement code.
void tst_printpdf::fieldsWhereThePlacementSays_data()
{
    QTest::addColumn<QString>("feed");
    for (const char *feed : {"Landscape Center", "Landscape", "Vista Landscape", "Ex-Landscape Center", "Ex-Landscape",
                             "Portrait"})
        QTest::newRow(feed) << QString::fromLatin1(feed);
}

void tst_printpdf::fieldsWhereThePlacementSays()
{
    QFETCH(QString, feed);
    const ComposedCheque cheque = sampleCheque();
    // The true argument goes with Label1's "Lic" being among the expected fields.
    // portraitRightAlignedAmount passes false and expects no reference.
    const PrintForm form = MakePrintForm(cheque, true);
    const QString file = m_dir.filePath(feed + QStringLiteral(".pdf"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QString error;
    QVERIFY2(PrintChequeDocument(printer, form, feed, &error), qPrintable(error));

    // The page in twips: Letter is 8.5 x 11 inches at 1440 twips per inch, which gives 12240 x
    // 15840, swapped for the landscape feeds.
    const QSizeF page = feed == QLatin1String("Portrait") ? QSizeF(12240, 15840) : QSizeF(15840, 12240);
    const ChequePlacement p = PlaceCheque(form, feed, page);
    const PdfText pdf = ReadPdfWords(file);
    QVERIFY2(pdf.ok, qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 1);
    // Points are twips / 20, so the page is 792 points wide in landscape and 612 in portrait.
    QVERIFY(qAbs(pdf.pages[0].width() - page.width() / 20) < 0.5);

    // Pairs of a placed item's name and the first word that must appear at that item's top-left
    // corner.
    const QList<std::pair<QString, QString>> fields = {
        {"Label8", "Harbour"}, {"txtPay2", "Trading"}, {"Label17", "14-12-2026"}, {"Label9", "Dirhams"},
        {"Label12", "Fifty"},  {"Label1", "Lic"},     {"Label10", "**1,234"}};
    for (const auto &[name, firstWord] : fields) {
        const PlacedItem *item = placed(p, name);
        QVERIFY2(item, qPrintable(name));
        const PdfWord *w = pdf.find(firstWord);
        QVERIFY2(w, qPrintable(firstWord + QStringLiteral(" not in ") + pdf.texts().join(' ')));
        const QPointF expected = item->rect.topLeft() / 20.0; // twips to points
        // For a boxed right-aligned field, the word's left edge depends on the text's width, so
        // only its top is checked.
        if (!(item->boxed && item->alignment & Qt::AlignRight)) {
            QVERIFY2(qAbs(w->box.left() - expected.x()) <= TolerancePt,
                     qPrintable(QStringLiteral("%1 x %2 expected %3").arg(name).arg(w->box.left()).arg(expected.x())));
        }
        // An item placed at y = 1080 twips must have its word's top at 54 points, within about
        // 0.709 points.
        QVERIFY2(qAbs(w->box.top() - expected.y()) <= TolerancePt,
                 qPrintable(QStringLiteral("%1 y %2 expected %3").arg(name).arg(w->box.top()).arg(expected.y())));
    }
    // The reference carries its prefix; the amount's point is a gap of blanks.
    QVERIFY(pdf.find(QStringLiteral("R-77")));
    QVERIFY(pdf.find(QStringLiteral("50**")));
    // The second payee line prints whole, on its one line.
    const PdfWord *last = pdf.find(QStringLiteral("LLC"));
    QVERIFY2(last, qPrintable(pdf.texts().join(' ')));
    QVERIFY(qAbs(last->box.top() - pdf.find(QStringLiteral("Trading"))->box.top()) < TolerancePt);
    // No '.' anywhere on the page, because the decimal point prints as blanks.
    QVERIFY2(!pdf.texts().join(' ').contains(QLatin1Char('.')), qPrintable(pdf.texts().join(' ')));
}

// No output format is set here; QPrinter chooses PDF from the .pdf suffix of the file name.
void tst_printpdf::portraitRightAlignedAmount()
{
    ComposedCheque cheque = sampleCheque();
    cheque.amount.text = QStringLiteral("**99.00**");
    const QString file = m_dir.filePath(QStringLiteral("right.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QVERIFY(PrintChequeDocument(printer, MakePrintForm(cheque, false), QStringLiteral("Portrait")));
    const PdfText pdf = ReadPdfWords(file);
    const PdfWord *w = pdf.find(QStringLiteral("**99.00**"));
    QVERIFY(w);
    // Right edge of the print form's amount box: 6240 + 1815 twips.
    QVERIFY2(qAbs(w->box.right() - (6240 + 1815) / 20.0) <= TolerancePt, qPrintable(QString::number(w->box.right())));
    // The reference never prints without the setting.
    QVERIFY(!pdf.find(QStringLiteral("Lic")));
    QVERIFY(!pdf.find(QStringLiteral("R-77")));
}

// The figures print whole or not at all: wider than their portrait box they
// print from its left edge instead of being clipped; ending past the paper
// they are refused, naming the field, and no file is written.
void tst_printpdf::figuresNeverCut_data()
{
    QTest::addColumn<QString>("feed");
    QTest::addColumn<double>("left"); // the amount field's left edge on the cheque, twips
    QTest::addColumn<bool>("fits");
    QTest::newRow("on the page") << QStringLiteral("Landscape Center") << 6240.0 << true;
    QTest::newRow("portrait, wider than its box") << QStringLiteral("Portrait") << 6240.0 << true;
    QTest::newRow("past the paper") << QStringLiteral("Landscape Center") << 8000.0 << false;
}

// The figures are moved without changing their width. At left edge 8000 on landscape paper they
// would end past the page, so printing must return false with the quoted message and leave no
// file.
void tst_printpdf::figuresNeverCut()
{
    QFETCH(QString, feed);
    QFETCH(double, left);
    QFETCH(bool, fits);
    const QString figures = QStringLiteral("$1,234,567,890,123.456");
    ComposedCheque cheque = sampleCheque();
    cheque.amount.text = figures;
    cheque.amount.rect.moveLeft(left);
    const QString file = m_dir.filePath(QStringLiteral("figures-%1.pdf").arg(QTest::currentDataTag()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    QString error;
    const bool printed = PrintChequeDocument(printer, MakePrintForm(cheque, false), feed, &error);
    QCOMPARE(printed, fits);
    if (!fits) {
        QVERIFY2(error.startsWith(QStringLiteral("The figures of the \"Amount\" field, %1, would run past the right "
                                                 "edge of the paper").arg(figures)),
                 qPrintable(error));
        QVERIFY(!QFile::exists(file));
        return;
    }
    const PdfText pdf = ReadPdfWords(file);
    const PdfWord *w = pdf.find(figures);
    QVERIFY2(w, qPrintable(pdf.texts().join(' ')));
    // The figures end inside the page width.
    QVERIFY(w->box.right() <= pdf.pages[0].width());
    const QSizeF page = feed == QLatin1String("Portrait") ? QSizeF(12240, 15840) : QSizeF(15840, 12240);
    const ChequePlacement placement = PlaceCheque(MakePrintForm(cheque, false), feed, page);
    const PlacedItem *item = placed(placement, QStringLiteral("Label10"));
    QVERIFY(item);
    // The figures start at the placed box's left edge, even in portrait where they are wider than
    // the box.
    QVERIFY2(qAbs(w->box.left() - item->rect.left() / 20.0) <= TolerancePt, qPrintable(QString::number(w->box.left())));
}

// One printer is reused for both copies, and only the file name changes. Each file must still hold
// exactly one page.
void tst_printpdf::eachCopyIsOneDocument()
{
    const PrintForm form = MakePrintForm(sampleCheque(), false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    for (int copy = 1; copy <= 2; ++copy) {
        const QString file = m_dir.filePath(QStringLiteral("copy%1.pdf").arg(copy));
        printer.setOutputFileName(file);
        QVERIFY(PrintChequeDocument(printer, form, QStringLiteral("Landscape")));
        const PdfText pdf = ReadPdfWords(file);
        QCOMPARE(pdf.pages.size(), 1);
        QVERIFY(pdf.find(QStringLiteral("Harbour")));
    }
}

// A path in a folder that does not exist makes printing return false with a non-empty error.
void tst_printpdf::failureIsReported()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/for/cheque.pdf"));
    QString error;
    QVERIFY(!PrintChequeDocument(printer, MakePrintForm(sampleCheque(), false), QStringLiteral("Landscape"), &error));
    QVERIFY(!error.isEmpty());
}

void tst_printpdf::pictureImage()
{
    // The portrait image: the stamp at its place and size, the logo stretched into its box.
    ComposedCheque cheque = sampleCheque();
    cheque.stamp = QImage(96, 48, QImage::Format_RGB32); // 1440 x 720 twips at 96 dpi
    cheque.stamp.fill(Qt::red);
    cheque.stampPos = QPointF(240, 0);
    cheque.logo = QImage(4, 4, QImage::Format_RGB32);
    cheque.logo.fill(Qt::blue);
    cheque.logoRect = QRectF(360, 2880, 615, 375);
    // At 144 dpi one pixel is 10 twips, so the 9000 x 4000 twip cheque is 900 x 400 pixels. The 96
    // x 48 pixel stamp, 1440 x 720 twips, covers x 24..168 and y 0..72. The logo box covers x
    // 36..97.5 and y 288..325.5.
    const QImage img = RenderChequeImage(MakePrintForm(cheque, false), 144); // 10 twips per pixel
    QCOMPARE(img.size(), QSize(900, 400));
    QCOMPARE(QColor(img.pixel(30, 10)), QColor(Qt::red));   // inside the stamp (240..1680 x 0..720)
    QCOMPARE(QColor(img.pixel(175, 10)), QColor(Qt::white)); // just past it
    QCOMPARE(QColor(img.pixel(60, 300)), QColor(Qt::blue));  // inside the logo (360..975 x 2880..3255)
}

QTEST_MAIN(tst_printpdf)
#include "tst_printpdf.moc"

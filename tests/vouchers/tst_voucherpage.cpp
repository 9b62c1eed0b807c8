// The voucher print forms as pages: filled afresh from the design each time,
// the company hidden with the logo centred, cash hiding the cheque block,
// signature lines under empty captions, the bill grid cut at its box, and the
// fonts the interface and words languages ask for.
#include "pdfwords.h"
#include "vouchers/voucherpage.h"

#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

using namespace vouchers;

namespace {

VoucherPrint sample()
{
    VoucherPrint p;
    p.companyName = QStringLiteral("Acme Trading");
    p.companyAddress = QStringLiteral("12 Dock Road");
    p.logoPath = QStringLiteral("None");
    p.number = QStringLiteral("00007");
    p.payee = QStringLiteral("Harbour Supplies");
    p.chequeNumber = QStringLiteral("000042");
    p.figures = QStringLiteral("150.25");
    return p;
}

} // namespace

class tst_VoucherPage : public QObject
{
    Q_OBJECT
private slots:
    // A second voucher on the same form starts from the design: nothing the
    // first hid stays hidden, and the number is not appended twice.
    void filledFromTheDesignEachTime()
    {
        const VoucherPage design = PaymentVoucherPage();
        VoucherPage page = design;
        VoucherPrint cash = sample();
        cash.cash = true;
        FillVoucherPage(page, cash);
        QCOMPARE(page.item(QStringLiteral("Label2"), 4)->text, QStringLiteral("Payment Type : Cash"));
        for (const char *hidden : {"Label4", "Shape1", "cno", "cdate", "cbank"})
            QVERIFY2(!page.item(QLatin1String(hidden))->visible, hidden);
        QCOMPARE(page.item(QStringLiteral("cno"))->text, QStringLiteral("000042")); // still filled
        QCOMPARE(page.item(QStringLiteral("lblAmt"))->text, QStringLiteral("150.25 "));

        page = design;
        VoucherPrint second = sample();
        second.number = QStringLiteral("00008");
        FillVoucherPage(page, second);
        QCOMPARE(page.item(QStringLiteral("lblVno"))->text, QStringLiteral("Voucher No. 00008"));
        QVERIFY(page.item(QStringLiteral("cno"))->visible);
        QCOMPARE(page.item(QStringLiteral("Label2"), 4)->text, QStringLiteral("Cheque No."));
        // The receipt form has no total and shows no bank line.
        VoucherPage receipt = ReceiptVoucherPage();
        FillVoucherPage(receipt, second);
        QVERIFY(!receipt.item(QStringLiteral("lblTotal")));
        QVERIFY(!receipt.item(QStringLiteral("cbank"))->visible);
        QCOMPARE(receipt.item(QStringLiteral("lblAmt"))->text, QStringLiteral("150.25"));
    }

    // Hide company: name and address hidden, the logo at its own size in the middle.
    void hiddenCompanyCentresTheLogo()
    {
        QTemporaryDir dir;
        QImage logo(144, 72, QImage::Format_RGB32); // 1 x 0.5 inch at 144 dpi
        logo.setDotsPerMeterX(qRound(144 / 0.0254));
        logo.setDotsPerMeterY(qRound(144 / 0.0254));
        logo.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(file));
        for (const QString &path : {file, QStringLiteral("None"), dir.filePath(QStringLiteral("missing.jpg"))}) {
            VoucherPage page = PaymentVoucherPage();
            VoucherPrint p = sample();
            p.logoPath = path;
            p.hideCompany = true;
            FillVoucherPage(page, p);
            QVERIFY(!page.item(QStringLiteral("lblComp"))->visible && !page.item(QStringLiteral("lblAdd"))->visible);
            const PageItem *image = page.item(QStringLiteral("Image1"));
            QCOMPARE(image->rect.center().x(), page.width / 2);
            QCOMPARE(image->picture.isNull(), path != file);
            if (path == file)
                QVERIFY(qAbs(image->rect.width() - 1440) < 1 && qAbs(image->rect.height() - 720) < 1);
        }
    }

    void signatureLines_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("lineShown");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one blank") << QStringLiteral(" ") << true;
        QTest::newRow("worded") << QStringLiteral("Finance Manager") << true;
    }
    void signatureLines()
    {
        QFETCH(QString, caption);
        QFETCH(bool, lineShown);
        for (VoucherPage page : {PaymentVoucherPage(), ReceiptVoucherPage()}) {
            page.item(QStringLiteral("Label2"), 9)->text = caption;
            HideEmptySignatureLines(page);
            QCOMPARE(page.item(QStringLiteral("Line1"), 2)->visible, lineShown);
            QVERIFY(page.item(QStringLiteral("Line1"), 1)->visible && page.item(QStringLiteral("Line1"), 0)->visible);
        }
    }

    void fontsByLanguage_data()
    {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("receipt");
        QTest::newRow("English") << "English" << "English" << "Arial" << "Arial";
        QTest::newRow("French") << "French" << "English" << "MS Sans Serif" << "MS Sans Serif";
        QTest::newRow("French, Arabic words") << "French" << "Arabic" << "Arabic Transparent" << "MS Sans Serif";
        QTest::newRow("Arabic") << "Arabic" << "English" << "Arabic Transparent" << "Arabic Transparent";
    }
    void fontsByLanguage()
    {
        QFETCH(QString, interface);
        QFETCH(QString, words);
        QFETCH(QString, payment);
        QFETCH(QString, receipt);
        VoucherPage pv = PaymentVoucherPage(), rv = ReceiptVoucherPage();
        ApplyVoucherFormFonts(pv, interface, words);
        ApplyVoucherFormFonts(rv, interface, words);
        QCOMPARE(pv.item(QStringLiteral("To"))->fontFamily, payment);
        QCOMPARE(rv.item(QStringLiteral("To"))->fontFamily, receipt);
        QCOMPARE(pv.item(QStringLiteral("lblVno"))->fontSize, 12.0);
    }

    // The bill grid is cut at its box: rows past the box's height are not drawn.
    void billsCutAtTheBox()
    {
        VoucherPage page = PaymentVoucherPage();
        VoucherPrint p = sample();
        p.bills.columnWidths = {500, 1500, 1200, 3800, 1500};
        p.bills.headers = {QStringLiteral("SN"), QStringLiteral("Bill"), QString(), QString(), QString()};
        for (int i = 1; i <= 12; ++i)
            p.bills.rows.append({QString::number(i), QStringLiteral("ROW%1").arg(i)});
        FillVoucherPage(page, p);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("page.pdf"));
        {
            QPdfWriter pdf(file);
            pdf.setResolution(1200);
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&pdf);
            PaintVoucherPage(painter, page, 1200, 1200);
        }
        const PdfText words = ReadPdfWords(file);
        QVERIFY2(words.ok, qPrintable(words.error));
        // 1575 twips hold the 350-twip heading and five rows of 240 twips whole.
        QVERIFY(words.find(QStringLiteral("ROW5")));
        QVERIFY(!words.find(QStringLiteral("ROW6")));
        const PdfWord *first = words.find(QStringLiteral("ROW1"));
        QVERIFY(first);
        QVERIFY(first->box.left() > (720 + 15 + 500) / 20.0 && first->box.left() < (720 + 15 + 700) / 20.0);
    }
};

QTEST_MAIN(tst_VoucherPage)
#include "tst_voucherpage.moc"

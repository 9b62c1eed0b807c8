// A cheque printed on a real CUPS queue, chosen by its exact name. Needs the
// private daemon that scripts/test.sh starts; skipped without it.
#include "storage/dataaccess.h"
#include "base/settings.h"
#include "base/state.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

class tst_cupsprint : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void printsThroughTheQueueByName();
};

void tst_cupsprint::printsThroughTheQueueByName()
{
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    const QString outDir = qEnvironmentVariable("VELLUMO_CUPS_PDF_OUT");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty() || outDir.isEmpty())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(queue),
             qPrintable(QPrinterInfo::availablePrinterNames().join(',')));

    TestEnvironment env;
    QVERIFY(env.createDatabases());
    MessageRecorder messages;
    messages.defaultAnswer.button = QMessageBox::No;
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), queue);
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                 QStringLiteral("Landscape Center"));

    const PdfOutputWatch output(outDir);

    ComposedCheque c;
    c.width = 9000;
    c.height = 4000;
    const QString payee = QStringLiteral("Quokka%1").arg(QCoreApplication::applicationPid());
    c.payee = {payee, QRectF(2160, 1080, 6135, 285), FieldFont{QStringLiteral("Arial"), 12, true, false},
               Qt::AlignLeft};
    c.amount = {QStringLiteral("**500.00**"), QRectF(6240, 2040, 1815, 285), FieldFont{}, Qt::AlignLeft};
    c.amountValue = QStringLiteral("500.00");
    QWidget screen;
    PrintJob request;
    request.cheque = c;
    frmPrevew *p = ShowChequePreview(request, &screen);
    QTest::keyClick(p, Qt::Key_Return);
    QCOMPARE(CurrentChequePrinter().printerName(), queue);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Do you want to Record this Details?      ")});

    QString made;
    QTRY_VERIFY_WITH_TIMEOUT(!(made = output.newFile()).isEmpty(), 60000);
    // The queue rewrites the document (its glyph names do not survive), so
    // what is checked is one whole page of PDF that came out of it.
    QTRY_VERIFY_WITH_TIMEOUT(ReadPdfWords(made).pages.size() == 1, 20000);
    QVERIFY(!ReadPdfWords(made).words.isEmpty());
    // On the paper the spooler names as the queue's default (A4 in its
    // driver description), whichever way up the queue turned it.
    const QSizeF paper = ReadPdfWords(made).pages.first();
    QCOMPARE(qRound(qMin(paper.width(), paper.height())), 595);
    QCOMPARE(qRound(qMax(paper.width(), paper.height())), 842);
    QFile f(made);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(4), QByteArray("%PDF"));
    f.close();
    QFile::remove(made);
}

QTEST_MAIN(tst_cupsprint)
#include "tst_cupsprint.moc"

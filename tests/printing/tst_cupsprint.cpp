// A cheque printed on a real CUPS queue, chosen by its exact name. Needs the
// private daemon that scripts/test.sh starts; skipped without it.
#include "storage/dataaccess.h"
#include "base/settings.h"
#include "base/state.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/spooler.h"
#include "samplecheque.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QtTest>

#include <cups/cups.h>

class tst_cupsprint : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void printsThroughTheQueueByName();
    void jobCarriesThePage();
    void unpaintedCopySendsNothing();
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
    // The job's title, and so its file's name in the folder every spooler of
    // the machine shares, carries a number of this run's own.
    c.chequeNumber = QStringLiteral("%1%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->bounded(100000000), 8, 10, QLatin1Char('0'));
    QWidget screen;
    PrintJob request;
    request.cheque = c;
    frmPrevew *p = ShowChequePreview(request, &screen);
    QTest::keyClick(p, Qt::Key_Return);
    QCOMPARE(CurrentChequePrinter().printerName(), queue);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Do you want to Record this Details?      ")});

    QString made;
    QTRY_VERIFY_WITH_TIMEOUT(!(made = output.newFile(c.chequeNumber)).isEmpty(), 60000);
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

namespace {

// The spooler's own record of a job: its attributes as text, by name.
QHash<QByteArray, QString> jobAttributes(int jobId)
{
    QHash<QByteArray, QString> found;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        char value[1024];
        if (ippGetName(a) && ippGetGroupTag(a) == IPP_TAG_JOB) {
            ippAttributeString(a, value, sizeof value);
            found.insert(ippGetName(a), QString::fromUtf8(value));
        }
    }
    ippDelete(response);
    return found;
}

} // namespace

// A copy on paper other than the queue's default, turned by the feed: the
// spooler's job carries the title, the paper and one side, and the PDF
// comes out of the queue on that paper. A queue the spooler lacks
// gives the spooler's own reason and no job.
void tst_cupsprint::jobCarriesThePage()
{
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    const QString outDir = qEnvironmentVariable("VELLUMO_CUPS_PDF_OUT");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty() || outDir.isEmpty())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    SpoolTarget target;
    target.queue = queue;
    target.paper = QPageSize(QPageSize::Letter);
    const QString title = QStringLiteral("Numbat%1").arg(QCoreApplication::applicationPid());
    const CopyDocument copy = PrintChequeToSpooler(target, MakePrintForm(SampleComposedCheque(), false),
                                                   QStringLiteral("Landscape Center"), title);
    QVERIFY2(copy.printed, qPrintable(copy.error));
    QVERIFY(copy.spoolJobId > 0);

    const QHash<QByteArray, QString> job = jobAttributes(copy.spoolJobId);
    QCOMPARE(job.value("job-name"), title);
    QCOMPARE(job.value("media"), QStringLiteral("Letter"));
    QCOMPARE(job.value("sides"), QStringLiteral("one-sided"));

    // The queue names its file after the job's title: this copy's own, whatever else it prints meanwhile.
    const QDir out(outDir);
    auto made = [&] {
        const QStringList named = out.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        return named.isEmpty() ? QString() : out.filePath(named.first());
    };
    QTRY_VERIFY_WITH_TIMEOUT(!made().isEmpty(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(ReadPdfWords(made()).pages.size() == 1, 20000);
    const QSizeF paper = ReadPdfWords(made()).pages.first();
    QCOMPARE(qRound(qMin(paper.width(), paper.height())), 612);
    QCOMPARE(qRound(qMax(paper.width(), paper.height())), 792);
    QFile::remove(made());

    target.queue = QStringLiteral("no-such-queue");
    const CopyDocument refused = PrintChequeToSpooler(target, MakePrintForm(SampleComposedCheque(), false),
                                                      QStringLiteral("Landscape Center"), title);
    QVERIFY(!refused.printed && !refused.unknown);
    QVERIFY2(refused.error.contains(QStringLiteral("\"no-such-queue\" did not take the cheque: "))
                 && refused.error.contains(QStringLiteral("does not exist")),
             qPrintable(refused.error));
}

// The copy is painted while the spooler makes its job: one that could not
// be painted sends nothing, and the job made meanwhile is cancelled.
void tst_cupsprint::unpaintedCopySendsNothing()
{
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    int made = 0;
    SpoolFollow follow;
    follow.jobMade = [&made](const SpoolJobIdentity &job) {
        made = job.jobId;
        return true;
    };
    const QString title = QStringLiteral("Wombat%1").arg(QCoreApplication::applicationPid());
    const SpoolAnswer answer = SpoolPaintedWaiting([] { return QByteArray(); }, queue, title,
                                                   PageSpoolOptions(QPageLayout(QPageSize(QPageSize::A4),
                                                                                QPageLayout::Portrait, QMarginsF())),
                                                   QStringLiteral("cheque"), follow);
    QVERIFY(!answer.taken() && !answer.unknown);
    QVERIFY2(answer.error.contains(QStringLiteral("could not be painted")), qPrintable(answer.error));
    QCoreApplication::processEvents();
    QCOMPARE(made, 0); // never handed on as a job of the cheque's
    // The spooler's job of that title, made before the paint failed, is cancelled.
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 1, CUPS_WHICHJOBS_ALL);
    int ours = 0;
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(jobs[i].title) == title) {
            ++ours;
            QCOMPARE(int(jobs[i].state), int(IPP_JSTATE_CANCELED));
        }
    cupsFreeJobs(count, jobs);
    QCOMPARE(ours, 1);
}

QTEST_MAIN(tst_cupsprint)
#include "tst_cupsprint.moc"

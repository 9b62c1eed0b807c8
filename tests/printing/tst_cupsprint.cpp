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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

#include <atomic>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A relay in front of the private spooler on a socket of its own: it passes
// every byte both ways and, once told, drops the connection the spooler's
// n-th answer (a "200" status line) comes back on, passing only the
// answer's status and fields: an answer lost after the spooler gave it.
class DroppingRelay
{
public:
    explicit DroppingRelay(const QString &spooler) : m_spooler(spooler.toLocal8Bit())
    {
        const QByteArray path = QString(m_dir.path() + QStringLiteral("/relay.sock")).toLocal8Bit();
        m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        qstrncpy(at.sun_path, path.constData(), sizeof at.sun_path);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0
            || ::listen(m_listen, 16) != 0)
            return;
        m_address = QString::fromLocal8Bit(path);
        m_thread = std::thread([this] { run(); });
    }
    ~DroppingRelay()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    DroppingRelay(const DroppingRelay &) = delete;
    DroppingRelay &operator=(const DroppingRelay &) = delete;

    QString address() const { return m_address; }
    // The spooler's n-th answer from now on is dropped with its connection.
    void dropAnswer(int n)
    {
        m_answers = 0;
        m_dropAt = n;
    }
    int dropped() const { return m_dropped; }

private:
    struct Pair
    {
        int client = -1;
        int server = -1;
    };

    static bool sendAll(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void run()
    {
        std::vector<Pair> pairs;
        auto closePair = [](Pair &p) {
            ::close(p.client);
            ::close(p.server);
            p.client = p.server = -1;
        };
        while (!m_done) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                Pair p;
                p.client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                p.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un at{};
                at.sun_family = AF_UNIX;
                qstrncpy(at.sun_path, m_spooler.constData(), sizeof at.sun_path);
                if (p.client >= 0 && p.server >= 0
                    && ::connect(p.server, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0)
                    pairs.push_back(p);
                else
                    closePair(p);
            }
            char buffer[65536];
            for (size_t i = 0; i < polled; ++i) {
                Pair &p = pairs[i];
                const pollfd &fromClient = fds[1 + 2 * i];
                const pollfd &fromServer = fds[2 + 2 * i];
                if (p.client >= 0 && fromClient.revents) {
                    const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                    if (n <= 0 || !sendAll(p.server, buffer, n))
                        closePair(p);
                }
                if (p.client >= 0 && fromServer.revents) {
                    const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                    // The answer to drop: its status and fields pass, its body never.
                    ssize_t cut = -1;
                    for (ssize_t at = 0; n > 0 && at + 12 <= n && cut < 0; ++at)
                        if (!memcmp(buffer + at, "HTTP/1.1 200", 12) && m_dropAt > 0 && ++m_answers == m_dropAt) {
                            const QByteArray rest = QByteArray::fromRawData(buffer + at, int(n - at));
                            const qsizetype fields = rest.indexOf("\r\n\r\n");
                            cut = fields < 0 ? n : at + fields + 4;
                        }
                    if (cut >= 0) {
                        m_dropAt = 0;
                        ++m_dropped;
                        sendAll(p.client, buffer, cut);
                        closePair(p);
                    } else if (n <= 0 || !sendAll(p.client, buffer, n)) {
                        closePair(p);
                    }
                }
            }
            std::erase_if(pairs, [](const Pair &p) { return p.client < 0; });
        }
        for (Pair &p : pairs)
            closePair(p);
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/vellumo-relay-XXXXXX")};
    QByteArray m_spooler;
    QString m_address;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic_bool m_done{false};
    std::atomic_int m_dropAt{0};
    std::atomic_int m_answers{0};
    std::atomic_int m_dropped{0};
};

} // namespace

class tst_cupsprint : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VerifyNoWindowLeftOpen(); }

    void printsThroughTheQueueByName();
    void jobCarriesThePage();
    void unpaintedCopySendsNothing();
    void answerLostAfterTheSpoolerTookIt_data();
    void answerLostAfterTheSpoolerTookIt();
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

void tst_cupsprint::answerLostAfterTheSpoolerTookIt_data()
{
    QTest::addColumn<int>("answer"); // the spooler's answer lost: its n-th of the copy
    QTest::newRow("the job made") << 1;
    QTest::newRow("the job's identity") << 2;
    QTest::newRow("the cheque taken") << 3;
}

// The connection to the spooler is lost just after the spooler answered (a
// relay in front of it drops it, the answer unpassed): the copy is asked for
// by its identity, and one the spooler made and took whole is taken, one job
// only, never cancelled as refused.
void tst_cupsprint::answerLostAfterTheSpoolerTookIt()
{
    QFETCH(int, answer);
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || queue.isEmpty())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    const QByteArray spooler = qgetenv("CUPS_SERVER");
    DroppingRelay relay(QString::fromLocal8Bit(spooler));
    QVERIFY(!relay.address().isEmpty());
    cupsSetServer(relay.address().toLocal8Bit().constData());
    auto restore = qScopeGuard([&spooler] { cupsSetServer(spooler.constData()); });

    const QString title = QStringLiteral("Bilby%1-%2").arg(QCoreApplication::applicationPid()).arg(answer);
    const SpoolOptions held{{QByteArray("job-hold-until"), QByteArray("indefinite")}};
    relay.dropAnswer(answer);
    const SpoolAnswer sent = SpoolPdf(QByteArray("%PDF-1.4\n%%EOF\n"), queue, title, held);
    QCOMPARE(relay.dropped(), 1);
    QVERIFY2(sent.taken(), qPrintable(sent.error));
    QVERIFY(!sent.unknown);
    QVERIFY(sent.job.known());

    restore.dismiss();
    cupsSetServer(spooler.constData());
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 1, CUPS_WHICHJOBS_ALL);
    QList<int> ours;
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(jobs[i].title) == title) {
            ours << jobs[i].id;
            QCOMPARE(int(jobs[i].state), int(IPP_JSTATE_HELD));
        }
    cupsFreeJobs(count, jobs);
    QCOMPARE(ours, QList<int>{sent.jobId});
    SpoolJobIdentity here = sent.job;
    here.spooler = QString::fromLocal8Bit(spooler);
    QCOMPARE(AskSpoolJob(here).now, SpoolJobNow::Queued);
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), sent.jobId, 1);
}

QTEST_MAIN(tst_cupsprint)
#include "tst_cupsprint.moc"

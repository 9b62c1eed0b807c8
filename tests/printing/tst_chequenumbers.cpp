// The register owns the cheque numbers and the printer's answer counts: a
// print reserves its number before paper and records only what the printer
// took; a spooler that refuses leaves nothing recorded; a copy that fails
// says how many printed; a print killed midway leaves its row in doubt,
// named before its number can print again.
#include "base/paths.h"
#include "base/session.h"
#include "base/settings.h"
#include "base/timers.h"
#include "pdfwords.h"
#include "printing/frmPrevew.h"
#include "printing/indoubt.h"
#include "printing/jobprint.h"
#include "printing/printhold.h"
#include "printing/recording.h"
#include "printing/spooler.h"
#include "samplecheque.h"
#include "storage/cheques.h"
#include "storage/database.h"
#include "storage/dataaccess.h"
#include "teststorage.h"
#include "testsupport.h"
#include "otherprocess.h"
#include "ownqueue.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPdfWriter>
#include <QPainter>
#include <QBuffer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <thread>
#include <poll.h>
#include <unistd.h>

namespace {

const char ChildFlag[] = "--print-and-stop";
const QString RecordQuestion = QStringLiteral("Do you want to Record this Details?      ");
const QString Account = QStringLiteral("NBD-1001");

ComposedCheque chequeFor(qint32 account, qint64 number, const QString &payee)
{
    ComposedCheque c = SampleComposedCheque();
    c.accountKey = account;
    c.accountLabel = Account;
    c.payee.text = c.payeeForRecord = payee;
    c.chequeNumber = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    c.amountValue = QStringLiteral("100.00");
    c.chequeDate = QDate(2027, 3, 5);
    return c;
}

// A batch row that records, pinned to the settings of its run.
PrintJob batchJob(qint32 account, qint64 number, const QString &payee, const QString &printer = QString())
{
    PrintJob job;
    job.cheque = chequeFor(account, number, payee);
    job.kind = PrintKind::Batch;
    job.record = true;
    job.number = number;
    job.amount = Amount{10000, 2};
    job.settings = PrintSettings{printer, QStringLiteral("Landscape"), false, false, QString()};
    return job;
}

// The job's number reserved in the register as its print reserves it;
// nothing when the reservation was refused or failed.
std::optional<ReservedCheque> reserveJobNumber(const PrintJob &job)
{
    const Result<ChequeRecord> row = JobChequeRecord(job);
    if (!row.ok())
        return std::nullopt;
    const Result<Reservation> fresh = ReserveChequeNumber(row.value());
    if (!fresh.ok())
        return std::nullopt;
    return fresh.value().reserved;
}

// An issued cheque of the company already in the register.
ChequeRecord issued(qint32 account, qint64 number, const QString &party, const QString &status, const QDate &date,
                    const Amount &amount)
{
    ChequeRecord c;
    c.accountKey = account;
    c.companyKey = CurrentSession().companyKey;
    c.party = party;
    c.entered = c.chequeDate = date;
    c.amount = amount;
    c.chequeNumber = number;
    c.status = status;
    return c;
}

// The cheques in doubt of the company asked about, and what came of them
// said, as a window does; true when none is left in doubt.
bool settleAndSay()
{
    const InDoubtSettled settled = SettleChequesInDoubt(CurrentSession().companyKey, 0, nullptr);
    SayInDoubtSettled(settled, nullptr);
    return settled.allSettled;
}

QString statusOf(qint64 number)
{
    return RunSql(QStringLiteral("SELECT status FROM tblChequeDet WHERE cno = ?"), {number}).scalar().toString();
}

int rows()
{
    return RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet")).scalar().toInt();
}

// The spooler's job noted on the one hold of the register.
SpoolJobIdentity NotedJob()
{
    const SqlResult r = RunSql(QStringLiteral("SELECT spooler, queue, jobId, jobUuid FROM tblPrintReserve"));
    if (!r.ok || r.rows.size() != 1)
        return {};
    return {r.first().text(0), r.first().text(1), r.first().at(2).toInt(), r.first().text(3)};
}

QByteArray TinyPdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("cheque"));
    painter.end();
    return pdf;
}

// The second program: prints one recorded cheque and stops for good where
// it is told, until it is killed.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString phase = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    SetProgramFolder(folder);
    if (!OpenMainDatabase().ok())
        return 2;
    SetSession({QString::fromLocal8Bit(argv[4]).toInt(), 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    auto stop = [] {
        std::fputs("STOPPED\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    SetPrintTargetHook([&](QPrinter &printer) {
        if (phase == QLatin1String("reserved"))
            stop();
        printer.setOutputFileName(folder + QStringLiteral("/killed.pdf"));
    });
    if (phase == QLatin1String("row")) {
        // Prints register row argv[5] as its voucher's cheque, holding it
        // until told to go on (a line on its input).
        SetPrintTargetHook([&](QPrinter &printer) {
            std::fputs("STOPPED\n", stdout);
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::exit(5);
            printer.setOutputFileName(folder + QStringLiteral("/row.pdf"));
        });
        PrintJob job = batchJob(1, 400, QStringLiteral("Row Payee"));
        job.kind = PrintKind::Voucher;
        job.registerKey = QString::fromLocal8Bit(argv[5]).toLongLong();
        const CopyOutcome outcome = PrintJobCopy(job, nullptr);
        return outcome.result == CopyOutcome::Printed ? 0 : 4;
    }
    if (phase == QLatin1String("spooled")) {
        // The copy goes to the private spooler, which falls silent once it
        // made the job; the child says so once its hold noted the job.
        SetPrintTargetHook({});
        const pid_t cupsd = pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
        SetSpoolSendingHook([cupsd] { ::kill(cupsd, SIGSTOP); });
        QTimer noted;
        QObject::connect(&noted, &QTimer::timeout, [&noted] {
            if (RunSql(QStringLiteral("SELECT jobId FROM tblPrintReserve")).scalar().toInt() > 0) {
                noted.stop();
                std::fputs("STOPPED\n", stdout);
                std::fflush(stdout);
            }
        });
        noted.start(20);
        PrintJobCopy(batchJob(1, 300, QStringLiteral("Killed Payee"), qEnvironmentVariable("VELLUMO_CUPS_QUEUE")),
                     nullptr);
        return 3;
    }
    if (phase == QLatin1String("renumbered")) {
        // The copies (argv[6] of them, cheques 300 on; one when not given)
        // go to the spooler its environment names, one after another, as a
        // batch run prints them; the child stops its middle copy once the
        // job is made (argv[5] "made") or just before the cheque's first
        // byte ("sending") until told to go on (a line on its input), then
        // says how each copy ended: its result, its job and its error.
        SetPrintTargetHook({});
        MessageRecorder answers;
        const int copies = argc > 6 ? std::atoi(argv[6]) : 1;
        int reached = 0;
        const auto hold = [&reached, copies] {
            if (++reached != copies / 2 + 1)
                return;
            std::fputs("STOPPED\n", stdout);
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::exit(5);
        };
        if (qstrcmp(argv[5], "made") == 0)
            SetSpoolJobMadeHook(hold);
        else
            SetSpoolSendingHook(hold);
        QStringList ended; // said once all went, after the hold's word
        for (int i = 0; i < copies; ++i) {
            const CopyOutcome outcome = PrintJobCopy(
                batchJob(1, 300 + i, QStringLiteral("Renumbered Payee"), qEnvironmentVariable("VELLUMO_CUPS_QUEUE")),
                nullptr);
            ended << QStringLiteral("%1 %2 %3").arg(int(outcome.result)).arg(outcome.spoolJobId).arg(outcome.error);
        }
        std::printf("%s\n", qPrintable(ended.join(QLatin1Char('\n'))));
        return 0;
    }
    if (phase == QLatin1String("window")) {
        // The copy goes to the spooler its environment names; the child
        // stops for good just before the cheque's first byte would go.
        SetPrintTargetHook({});
        SetSpoolSendingHook(stop);
        PrintJobCopy(batchJob(1, 300, QStringLiteral("Killed Payee"), qEnvironmentVariable("VELLUMO_CUPS_QUEUE")),
                     nullptr);
        return 3;
    }
    SetCopyOutHook([&](const PrintJob &) { stop(); });
    const CopyOutcome outcome = PrintJobCopy(batchJob(1, 300, QStringLiteral("Killed Payee")), nullptr);
    std::fprintf(stderr, "the child was not stopped: %s\n", qPrintable(outcome.error));
    return 3;
}

// A spooler of its own (a second private daemon), which a test restarts
// with its history wiped, or replaces by a new one at the same address.
class SecondSpooler
{
public:
    // `more`: lines added to its configuration.
    explicit SecondSpooler(const QString &more = QString()) : m_more(more)
    {
        started = m_dir.isValid() && run(QStringLiteral("start"));
    }
    ~SecondSpooler() { run(QStringLiteral("stop")); }

    // Its address, as this program's spooler is named.
    QString address() const { return m_dir.path() + QStringLiteral("/cups.sock"); }
    // Restarted; without its jobs' history (`wiped`) or as a new spooler in its place.
    bool restart(bool wholeNew)
    {
        if (!run(QStringLiteral("stop")))
            return false;
        const QStringList gone = wholeNew ? QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                          : QStringList{QStringLiteral("spool"), QStringLiteral("cache")};
        for (const QString &name : gone) {
            QFileInfo what(m_dir.path() + QLatin1Char('/') + name);
            if (what.isDir() ? !QDir(what.filePath()).removeRecursively() : !QFile::remove(what.filePath()))
                return false;
        }
        return run(QStringLiteral("start"));
    }
    // Stopped and started again, its jobs and their history kept.
    bool restartKeepingJobs() { return run(QStringLiteral("stop")) && run(QStringLiteral("start")); }
    // A connection of its own left idle until the spooler closes it (its
    // keep-alive ran out): every connection idle since before is closed too.
    bool idleConnectionClosed() const
    {
        http_t *http = httpConnect2(address().toUtf8().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                    1, 30000, nullptr);
        if (!http)
            return false;
        ippDelete(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
        pollfd p{httpGetFd(http), POLLIN | POLLRDHUP, 0};
        const bool closed = ::poll(&p, 1, 60000) == 1;
        httpClose(http);
        return closed;
    }
    // The state of job `job` (0: no answer or no such job).
    int stateOf(int job) const { return attributeOf(job, "job-state", IPP_TAG_ENUM); }
    // A cheque of another account printed through `lp`, a program of its
    // own; held in the queue unless it is to print. Its job number.
    int printOther(const QString &title, bool held)
    {
        QStringList args{QStringLiteral("-d"), QStringLiteral("vellumo-pdf"), QStringLiteral("-t"), title};
        if (held)
            args << QStringLiteral("-H") << QStringLiteral("indefinite");
        const QString said = tool(QStringLiteral("lp"), args, "other cheque\n");
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("vellumo-pdf-(\\d+)")).match(said);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // How many documents the spooler holds for job `job` (-1: no answer).
    int documentsOf(int job) const { return attributeOf(job, "number-of-documents", IPP_TAG_INTEGER, -1); }
    int attributeOf(int job, const char *name, ipp_tag_t tag, int none = 0) const
    {
        http_t *http = httpConnect2(address().toUtf8().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                    1, 30000, nullptr);
        if (!http)
            return -1;
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
        ipp_t *response = cupsDoRequest(http, request, "/");
        ipp_attribute_t *found = response ? ippFindAttribute(response, name, tag) : nullptr;
        const int n = found ? ippGetInteger(found, 0) : none;
        ippDelete(response);
        httpClose(http);
        return n;
    }
    // Every job removed, its history with it (`cancel -a -x`).
    void purge() { tool(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("-x")}); }
    // The queue's jobs of that state ("not-completed", "completed"), as `lpstat` lists them.
    QString jobs(const QString &which) { return tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o")}); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), address());
        env.insert(QStringLiteral("VELLUMO_CUPS_QUEUE"), QStringLiteral("vellumo-pdf"));
        return env;
    }
    bool started = false;

private:
    bool run(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELLUMO_CUPSD_MORE"), m_more);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("VELLUMO_SOURCE_DIR") + QStringLiteral("/scripts/private-cups.sh"),
                {command, m_dir.path()});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString tool(const QString &name, const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(name, args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString m_more;
    QTemporaryDir m_dir{QStringLiteral("/tmp/vellumo-second-XXXXXX")};
};

// The user waiting on a silent spooler: presses Stop in the window that
// names the printer once it shows (and `ready` says so), keeping its text.
class UserPressesStop
{
public:
    explicit UserPressesStop(std::function<bool()> ready = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, ready] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("SpoolerWait") && w->isVisible() && (!ready || ready())) {
                    shown = w->findChild<QLabel *>() ? w->findChild<QLabel *>()->text() : QString();
                    if (auto *stop = w->findChild<QPushButton *>())
                        stop->click();
                }
        });
        m_timer.start(20);
    }
    void stop() { m_timer.stop(); }
    QString shown;

private:
    QTimer m_timer;
};

} // namespace

class tst_chequenumbers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void spoolerRefusesNothingRecorded();
    void cancelledJobIsNamed();
    void copyFailsAfterTheFirst_data();
    void copyFailsAfterTheFirst();
    void ownPrintRefusesAnIssuedNumber();
    void voucherRowTurnsPrinted_data();
    void voucherRowTurnsPrinted();
    void killedBetweenReservationAndPrinted_data();
    void killedBetweenReservationAndPrinted();
    void liveHoldIsNeverAsked();
    void droppedHoldRefusedReleaseIsSaid();
    void silentSpoolerNeverFreezes();
    void stopOutlivesTheWindowInFront_data();
    void stopOutlivesTheWindowInFront();
    void jobNoteWaitsOffTheWindowsThread();
    void silentAtAnyMomentOfACopy_data();
    void silentAtAnyMomentOfACopy();
    void printerAskedOncePerPinnedSettings();
    void oneExistingRowOnePrintAtATime();
    void waitingHoldEndsByTheLateAnswer_data();
    void waitingHoldEndsByTheLateAnswer();
    void lateAnswerSaidByItsHolder_data();
    void lateAnswerSaidByItsHolder();
    void answerAfterAnotherWorkstationsChangesNothing();
    void oneHoldPerReservation();
    void answerAfterItsClaimWentIsSaid_data();
    void answerAfterItsClaimWentIsSaid();
    void oneAnswerPerHeldRow_data();
    void oneAnswerPerHeldRow();
    void programsAskingAtOnce_data();
    void programsAskingAtOnce();
    void spoolerAskedFirstAboutAHoldLeftBehind_data();
    void spoolerAskedFirstAboutAHoldLeftBehind();
    void latePaperOnAKeyGivenOutAgain();
    void keptPaperOnlyOnItsOwnCheque_data();
    void keptPaperOnlyOnItsOwnCheque();
    void lateAnswerWaitsForTheDatabase();
    void killedWhileTheSpoolerHoldsItsJob();
    void jobNotedBeforeTheChequeGoes();
    void killedBeforeTheChequeWent_data();
    void killedBeforeTheChequeWent();
    void jobNumberGivenOutAgain_data();
    void jobNumberGivenOutAgain();
    void watchFollowsTheJobNotItsNumber_data();
    void watchFollowsTheJobNotItsNumber();
    void handOverCancelsOnlyItsOwnJob_data();
    void handOverCancelsOnlyItsOwnJob();
    void stalledPastTheLimitSettledByIdentity_data();
    void stalledPastTheLimitSettledByIdentity();
    void jobNumberComesBackBeforeTheChequeGoes_data();
    void jobNumberComesBackBeforeTheChequeGoes();
    void jobLostBeforeTheChequeGoes_data();
    void jobLostBeforeTheChequeGoes();
    void connectionClosedWithTheJobKept_data();
    void connectionClosedWithTheJobKept();
    void backendFailingAtOnceIsNamed();

private:
    // The second program started on this folder in `phase`, stopped where it
    // reports "STOPPED".
    bool startChild(QProcess &child, const QString &phase, const QStringList &more = {});
    bool jobLeftByKilledChild(const SecondSpooler &spooler, SpoolJobIdentity *job);
    frmPrevew *showOwn(const ComposedCheque &c, int copies);
    bool cupsAvailable();
    pid_t daemonToSilence();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<QWidget> m_screen;
    qint32 m_account = 0;
    QStringList m_copies;
    int m_failCopy = 0; // the copy (from 1) that goes to an unwritable file
    int m_targets = 0;
};

void tst_chequenumbers::init()
{
    m_env = std::make_unique<TestEnvironment>();
    const int company = m_env->createWithCompany();
    QVERIFY(company);
    SetSession({company, 1, QStringLiteral("ADMIN"), QStringLiteral("Admin")});
    QVERIFY(InsertRow(QStringLiteral("tblAccount"),
                      {{"compAutokey", company}, {"AccBank", Account}, {"active", QStringLiteral("1")}})
                .ok);
    m_account = RunSql(QStringLiteral("SELECT MAX(ACCAutokey) FROM tblAccount")).scalar().toInt();
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), QStringLiteral("None"));
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Orintation"),
                 QStringLiteral("Landscape"));
    m_messages = std::make_unique<MessageRecorder>();
    m_screen = std::make_unique<QWidget>();
    m_copies.clear();
    m_failCopy = 0;
    m_targets = 0;
    SetPrintTargetHook([this](QPrinter &printer) {
        ++m_targets;
        if (m_targets == m_failCopy) {
            printer.setOutputFileName(QStringLiteral("/nonexistent-folder/cheque.pdf"));
            return;
        }
        m_copies << m_env->path(QStringLiteral("copy%1.pdf").arg(m_targets));
        printer.setOutputFileName(m_copies.last());
    });
}

void tst_chequenumbers::cleanup()
{
    if (frmPrevew *p = frmPrevew::existing())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetPrintTargetHook({});
    SetCopyOutHook({});
    SetTimerInterval(ProgramTimer::SpoolerWatch, -1);
    SetTimerInterval(ProgramTimer::SpoolerWaitShown, -1);
    SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, -1);
    SetSpoolSendingHook({});
    SetSpoolCancelHook({});
    SetSpoolJobMadeHook({});
    m_screen.reset();
    m_messages.reset();
    m_env.reset();
    VerifyNoWindowLeftOpen();
}

frmPrevew *tst_chequenumbers::showOwn(const ComposedCheque &c, int copies)
{
    PrintJob job;
    job.cheque = c;
    job.copies = copies;
    return ShowChequePreview(job, m_screen.get());
}

bool tst_chequenumbers::cupsAvailable()
{
    return !qEnvironmentVariableIsEmpty("CUPS_SERVER") && !qEnvironmentVariableIsEmpty("VELLUMO_CUPS_QUEUE");
}

// The private daemon's process, readied for a test that silences it (copies
// go to its queue, the window with Stop shows soon); 0 without one.
pid_t tst_chequenumbers::daemonToSilence()
{
    if (!cupsAvailable() || qEnvironmentVariableIsEmpty("VELLUMO_CUPS_PID"))
        return 0;
    SetPrintTargetHook({});
    SetTimerInterval(ProgramTimer::SpoolerWaitShown, 50);
    return pid_t(qEnvironmentVariableIntValue("VELLUMO_CUPS_PID"));
}

// A queue that refuses jobs: the batch row and the user's own cheque are
// not printed, the spooler's reason is shown and nothing is recorded; the
// number is free again.
void tst_chequenumbers::spoolerRefusesNothingRecorded()
{
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    SetPrintTargetHook({});
    OwnQueue queue;
    QVERIFY(queue.made);
    QVERIFY(OwnQueue::run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), QStringLiteral("no cheque forms"), queue.name}));
    QTRY_VERIFY(QPrinterInfo::availablePrinterNames().contains(queue.name));

    const PrintJob job = batchJob(m_account, 201, QStringLiteral("Harbour Supplies"), queue.name);
    const CopyOutcome refused = PrintJobCopy(job, nullptr);
    QCOMPARE(refused.result, CopyOutcome::NotPrinted);
    QCOMPARE(refused.spoolJobId, 0);
    QVERIFY2(refused.error.contains(QStringLiteral("not accepting jobs")), qPrintable(refused.error));
    QVERIFY(refused.error.contains(queue.name));
    QCOMPARE(ReportCopyOutcome(refused, job, nullptr), refused.error);
    QCOMPARE(rows(), 0);

    // The user's own cheque on that printer: the reason, no record question.
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), queue.name);
    frmPrevew *p = showOwn(chequeFor(m_account, 201, QStringLiteral("Harbour Supplies")), 1);
    m_messages->clear();
    QTest::keyClick(p, Qt::Key_Return);
    QCOMPARE(m_messages->texts().size(), 1);
    QVERIFY2(m_messages->texts().first().contains(QStringLiteral("not accepting jobs")),
             qPrintable(m_messages->texts().join('|')));
    QCOMPARE(rows(), 0);
    QCOMPARE(frmPrevew::existing(), p); // still there to try again
}

// The queue made, its copies spooled, their jobs watched at once.
bool watchedAtOnce(const OwnQueue &queue)
{
    SetPrintTargetHook({});
    SetTimerInterval(ProgramTimer::SpoolerWatch, 20);
    return queue.made;
}

// A stopped queue takes the job (its id is kept), so the cheque is recorded;
// when the job is cancelled there, the user is told which cheque it carried.
void tst_chequenumbers::cancelledJobIsNamed()
{
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    OwnQueue queue;
    QVERIFY(watchedAtOnce(queue));
    QVERIFY(OwnQueue::run(QStringLiteral("cupsdisable"), {queue.name}));
    QTRY_VERIFY(QPrinterInfo::availablePrinterNames().contains(queue.name));

    const CopyOutcome taken = PrintJobCopy(batchJob(m_account, 202, QStringLiteral("Quay Traders"), queue.name), nullptr);
    QVERIFY2(taken.result == CopyOutcome::Printed, qPrintable(taken.error));
    QVERIFY(taken.spoolJobId > 0);
    QCOMPARE(taken.queue, queue.name);
    QCOMPARE(statusOf(202), QStringLiteral("Printed"));
    QCOMPARE(SpoolJobStateOf(taken.spoolJobId), SpoolJobState::Waiting);
    // A second job stays queued beside it, watched in the same rounds.
    const CopyOutcome beside = PrintJobCopy(batchJob(m_account, 203, QStringLiteral("Dock Stores"), queue.name), nullptr);
    QVERIFY2(beside.result == CopyOutcome::Printed, qPrintable(beside.error));
    QCOMPARE(WatchedSpoolJobs(), 2);
    QVERIFY(m_messages->seen.isEmpty());

    QVERIFY(OwnQueue::run(QStringLiteral("cancel"), {QStringLiteral("%1-%2").arg(queue.name).arg(taken.spoolJobId)}));
    QTRY_COMPARE(m_messages->seen.size(), 1);
    const QString text = m_messages->texts().first();
    QVERIFY2(text.contains(QStringLiteral("cancelled the print of cheque 000202 of NBD-1001")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("job %1").arg(taken.spoolJobId)));
    QTRY_COMPARE(WatchedSpoolJobs(), 1);
    // Rounds go on while the other waits: it is named once cancelled too.
    QTest::qWait(200);
    QCOMPARE(m_messages->seen.size(), 1);
    QVERIFY(OwnQueue::run(QStringLiteral("cancel"), {QStringLiteral("%1-%2").arg(queue.name).arg(beside.spoolJobId)}));
    QTRY_COMPARE(m_messages->seen.size(), 2);
    QVERIFY2(m_messages->texts().last().contains(QStringLiteral("cheque 000203")), qPrintable(m_messages->texts().last()));
    QTRY_COMPARE(WatchedSpoolJobs(), 0);
}

void tst_chequenumbers::copyFailsAfterTheFirst_data()
{
    QTest::addColumn<bool>("record");
    QTest::newRow("recorded") << true;
    QTest::newRow("not recorded") << false;
}

// Three copies, the second fails: one printed, said so, and the record
// question asked for it; No gives the number back.
void tst_chequenumbers::copyFailsAfterTheFirst()
{
    QFETCH(bool, record);
    m_failCopy = 2;
    QPointer<frmPrevew> p = showOwn(chequeFor(m_account, 123, QStringLiteral("Harbour Supplies")), 3);
    m_messages->answerButton(QMessageBox::Ok);
    m_messages->answerButton(record ? QMessageBox::Yes : QMessageBox::No);
    QTest::keyClick(p, Qt::Key_Return);

    QCOMPARE(m_copies.size(), 1);
    QVERIFY(ReadPdfWords(m_copies.first()).find(QStringLiteral("Harbour")));
    const QStringList texts = m_messages->texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(0).startsWith(QStringLiteral("1 of 3 copies printed.\nCopy 2 did not print: ")), qPrintable(texts.at(0)));
    QVERIFY(texts.at(0).contains(QStringLiteral("could not")));
    QCOMPARE(texts.at(1), RecordQuestion);
    QCOMPARE(rows(), record ? 1 : 0);
    if (record)
        QCOMPARE(statusOf(123), QStringLiteral("Printed"));
    QVERIFY(!p || p->isUnloaded()); // a printed cheque is not offered again
}

// The user's own cheque under a number the account already issued is not
// printed; the message names the cheque that holds it.
void tst_chequenumbers::ownPrintRefusesAnIssuedNumber()
{
    QVERIFY(AppendCheque(issued(m_account, 123, QStringLiteral("Earlier Payee"), QStringLiteral("Printed"),
                                QDate(2026, 11, 2), Amount{5000, 2}))
                .ok());

    frmPrevew *p = showOwn(chequeFor(m_account, 123, QStringLiteral("Harbour Supplies")), 2);
    QTest::keyClick(p, Qt::Key_Return);
    QVERIFY(m_copies.isEmpty());
    QCOMPARE(m_messages->texts().size(), 1);
    const QString text = m_messages->texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Cheque 000123 is already in the register of NBD-1001")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Earlier Payee")) && text.contains(QStringLiteral("50.00,"))
            && text.contains(QStringLiteral("02-11-2026")));
    QCOMPARE(rows(), 1);
    QCOMPARE(frmPrevew::existing(), p);
}

void tst_chequenumbers::voucherRowTurnsPrinted_data()
{
    QTest::addColumn<bool>("paperOut");
    QTest::addColumn<QString>("status");
    QTest::newRow("printed") << true << "Printed";
    QTest::newRow("printer failed") << false << "Prepared";
}

// A voucher's cheque prints as its own register row: no second row, the row
// turns "Printed" only when the copy is out.
void tst_chequenumbers::voucherRowTurnsPrinted()
{
    QFETCH(bool, paperOut);
    QFETCH(QString, status);
    const Result<qint64> key = AppendCheque(issued(m_account, 150, QStringLiteral("Voucher Payee"),
                                                   QStringLiteral("Prepared"), QDate(2027, 3, 5), Amount{10000, 2}));
    QVERIFY(key.ok());
    PrintJob job = batchJob(m_account, 150, QStringLiteral("Voucher Payee"));
    job.kind = PrintKind::Voucher;
    job.registerKey = key.value();
    m_failCopy = paperOut ? 0 : 1;
    QCOMPARE(PrintJobCopy(job, nullptr).printed(), paperOut);
    QCOMPARE(rows(), 1);
    QCOMPARE(statusOf(150), status);
}

void tst_chequenumbers::killedBetweenReservationAndPrinted_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("atStart"); // asked at the start after login, not by the next print
    QTest::newRow("before paper, not printed") << "reserved" << int(QMessageBox::No) << false;
    QTest::newRow("before paper, left in doubt") << "reserved" << int(QMessageBox::Cancel) << true;
    QTest::newRow("after paper, printed") << "paper" << int(QMessageBox::Yes) << true;
    QTest::newRow("after paper, left in doubt") << "paper" << int(QMessageBox::Cancel) << false;
}

// A second program is killed after it reserved cheque 300, before or after
// its paper came out. Opened again, the register names the row (at the start
// or at the next print on the account) before 300 can print again: only a
// "not printed" gives the number out again.
void tst_chequenumbers::killedBetweenReservationAndPrinted()
{
    QFETCH(QString, phase);
    QFETCH(int, answer);
    QFETCH(bool, atStart);
    QCOMPARE(m_account, 1); // the child prints on account 1

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(ChildFlag), phase, m_env->folder(), QString::number(CurrentSession().companyKey)});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.bytesAvailable() > 0 || child.state() == QProcess::NotRunning, 30000);
    QCOMPARE(child.readAll(), QByteArray("STOPPED\n"));
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(QFile::exists(m_env->path(QStringLiteral("killed.pdf"))), phase == QLatin1String("paper"));

    // The program starts again on the same file.
    CloseDatabases();
    QVERIFY(OpenMainDatabase().ok());
    QCOMPARE(statusOf(300), PrintingStatus());

    m_messages->answerButton(QMessageBox::StandardButton(answer));
    if (atStart)
        QCOMPARE(settleAndSay(), answer != QMessageBox::Cancel);
    const CopyOutcome next = PrintJobCopy(batchJob(m_account, 300, QStringLiteral("Second Try")), nullptr);

    // Named once, whichever asked: number, payee, amount, date and computer.
    QCOMPARE(m_messages->seen.size(), 1);
    const QString question = m_messages->texts().first();
    QVERIFY2(question.contains(QStringLiteral("Cheque 000300 to Killed Payee, 100.00, dated 05-03-2027 of NBD-1001")),
             qPrintable(question));
    QVERIFY(question.contains(QSysInfo::machineHostName()));
    QCOMPARE(m_messages->seen.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    if (answer == QMessageBox::No) {
        QVERIFY2(next.result == CopyOutcome::Printed, qPrintable(next.error));
        QCOMPARE(RunSql(QStringLiteral("SELECT party FROM tblChequeDet WHERE cno = 300")).scalar().toString(),
                 QStringLiteral("Second Try"));
        QCOMPARE(rows(), 1);
        return;
    }
    QCOMPARE(next.result, CopyOutcome::AlreadyRecorded);
    QVERIFY(next.heldBy);
    QCOMPARE(next.heldBy->party, QStringLiteral("Killed Payee"));
    QCOMPARE(statusOf(300), answer == QMessageBox::Yes ? QStringLiteral("Printed") : PrintingStatus());
    QCOMPARE(rows(), 1);
    // Left in doubt, it is not asked about again in this program; its number stays taken.
    QCOMPARE(PrintJobCopy(batchJob(m_account, 300, QStringLiteral("Third Try")), nullptr).result,
             CopyOutcome::AlreadyRecorded);
    QCOMPARE(m_messages->seen.size(), 1);
}

bool tst_chequenumbers::startChild(QProcess &child, const QString &phase, const QStringList &more)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(ChildFlag), phase, m_env->folder(),
                                                                     QString::number(CurrentSession().companyKey)}
                                                             + more);
    if (!child.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (child.bytesAvailable() == 0 && child.state() != QProcess::NotRunning && waited.elapsed() < 30000)
        child.waitForReadyRead(200);
    return child.readAll() == QByteArray("STOPPED\n");
}

// A child prints on the second spooler and is killed once its job is noted,
// before the cheque's first byte: the job it leaves in the register.
bool tst_chequenumbers::jobLeftByKilledChild(const SecondSpooler &spooler, SpoolJobIdentity *job)
{
    QProcess child;
    child.setProcessEnvironment(spooler.environment());
    if (!startChild(child, QStringLiteral("window")))
        return false;
    child.kill();
    if (!child.waitForFinished(10000))
        return false;
    *job = NotedJob();
    return job->known();
}

// A print at work in another program keeps its hold however long it takes
// (its record question, a printer dialog or a spooler left open): no other
// program asks about it or takes its number. Only once that program is gone
// is it asked about, whatever process now carries its old process id.
void tst_chequenumbers::liveHoldIsNeverAsked()
{
    QCOMPARE(m_account, 1); // the child prints on account 1
    QProcess child;
    QVERIFY(startChild(child, QStringLiteral("reserved")));
    QCOMPARE(statusOf(300), PrintingStatus());

    const Result<QList<InDoubtCheque>> listed = ChequesInDoubt(CurrentSession().companyKey);
    QVERIFY(listed.ok() && listed.value().size() == 1);
    QVERIFY(listed.value().first().ownerRunning);
    QVERIFY(settleAndSay());
    QCOMPARE(PrintJobCopy(batchJob(m_account, 300, QStringLiteral("Second Try")), nullptr).result,
             CopyOutcome::AlreadyRecorded);
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));
    QVERIFY(m_copies.isEmpty());

    child.kill();
    QVERIFY(child.waitForFinished(10000));
    // Its process id now names a live process (this one): still in doubt.
    QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET pid = ?, host = ?"),
                   {QCoreApplication::applicationPid(), QSysInfo::machineHostName()})
                .ok);
    m_messages->answerButton(QMessageBox::Cancel);
    QVERIFY(!settleAndSay());
    QCOMPARE(m_messages->seen.size(), 1);
    QVERIFY(m_messages->texts().first().contains(QStringLiteral("Killed Payee")));
    QCOMPARE(statusOf(300), PrintingStatus());
}

// A spooler that does not answer (stopped) neither freezes the window nor
// leaves the print without a way out: the window's events go on while the
// copy waits, Stop leaves the row in doubt, and once the spooler answers the
// row is settled by that answer. Watching the job meanwhile blocks nothing.
void tst_chequenumbers::silentSpoolerNeverFreezes()
{
    const pid_t cupsd = daemonToSilence();
    if (!cupsd)
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    SetTimerInterval(ProgramTimer::SpoolerWatch, 20);
    QTRY_VERIFY(QPrinterInfo::availablePrinterNames().contains(queue));
    // Whatever happens here, the shared daemon runs again.
    auto resume = qScopeGuard([cupsd] {
        SetSpoolHandOverHook({});
        SetSpoolSendingHook({});
        ::kill(cupsd, SIGCONT);
    });

    int ticks = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start(10);
    // The user waits a while, then presses Stop in the window that names the printer.
    UserPressesStop user([&ticks] { return ticks >= 30; });
    QString &shown = user.shown;

    // Silent before the printer is used: Stop, and nothing printed or reserved.
    QVERIFY(::kill(cupsd, SIGSTOP) == 0);
    const CopyOutcome early = PrintJobCopy(batchJob(m_account, 500, QStringLiteral("Silent Spooler"), queue), nullptr);
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QCOMPARE(early.result, CopyOutcome::NotPrinted);
    QVERIFY2(ticks >= 30, "the window's events went on while the spooler was silent");
    QVERIFY2(shown.contains(queue), qPrintable(shown));
    QCOMPARE(rows(), 0);

    // Silent while its job is made: Stop, and the cheque is never sent.
    ticks = 0;
    shown.clear();
    SetSpoolHandOverHook([cupsd] { ::kill(cupsd, SIGSTOP); });
    const CopyOutcome unsent = PrintJobCopy(batchJob(m_account, 500, QStringLiteral("Silent Spooler"), queue), nullptr);
    SetSpoolHandOverHook({});
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QCOMPARE(unsent.result, CopyOutcome::NotPrinted);
    QVERIFY2(unsent.error.contains(QStringLiteral("before the cheque was sent")), qPrintable(unsent.error));
    QCOMPARE(rows(), 0);

    // Silent once the cheque is on its way: Stop, and this program waits for the answer.
    ticks = 0;
    shown.clear();
    SetSpoolSendingHook([cupsd] { ::kill(cupsd, SIGSTOP); });
    const CopyOutcome outcome = PrintJobCopy(batchJob(m_account, 500, QStringLiteral("Silent Spooler"), queue), nullptr);
    SetSpoolSendingHook({});
    user.stop();
    QCOMPARE(outcome.result, CopyOutcome::InDoubt);
    QVERIFY2(ticks >= 30, "the window's events went on while the spooler was silent");
    QVERIFY2(shown.contains(queue), qPrintable(shown));
    QCOMPARE(statusOf(500), PrintingStatus());
    // The hold notes the queue and the job the spooler made, for whoever
    // asks after this program: the job it names is this cheque's.
    const SqlResult noted = RunSql(QStringLiteral("SELECT queue, jobId FROM tblPrintReserve"));
    QVERIFY(noted.ok && noted.rows.size() == 1);
    QCOMPARE(noted.first().text(0), queue);
    QVERIFY(noted.first().at(1).toInt() > 0);
    QCOMPARE(LiveHoldsWaiting().first().jobId, noted.first().at(1).toInt());
    // Waiting on the spooler is this program's own: never asked about here.
    const Result<QList<InDoubtCheque>> doubt = ChequesInDoubt(CurrentSession().companyKey);
    QVERIFY(doubt.ok() && doubt.value().size() == 1 && doubt.value().first().ownerRunning);
    QVERIFY(settleAndSay());
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));

    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(500), QStringLiteral("Printed"), 60000);
    QTRY_VERIFY(!m_messages->seen.isEmpty());
    QVERIFY2(m_messages->texts().last().contains(QStringLiteral("took cheque 000500 after all")),
             qPrintable(m_messages->texts().join('|')));
    QVERIFY(LiveHoldsWaiting().isEmpty());

    // The user's own cheque, the spooler silent at the hand-over: Stop, the
    // preview goes, and the spooler's late job asks the record question.
    WriteSetting(QStringLiteral("Vellumo"), QStringLiteral("Settings"), QStringLiteral("Printer"), queue);
    m_messages->clear();
    ticks = 0;
    UserPressesStop ownStop([&ticks] { return ticks >= 30; });
    SetSpoolSendingHook([cupsd] { ::kill(cupsd, SIGSTOP); });
    QPointer<frmPrevew> own = showOwn(chequeFor(m_account, 501, QStringLiteral("Own Payee")), 1);
    QTest::keyClick(own, Qt::Key_Return);
    SetSpoolSendingHook({});
    ownStop.stop();
    QVERIFY(!own || own->isUnloaded());
    QCOMPARE(statusOf(501), PrintingStatus());
    QCOMPARE(LiveHoldsWaiting().size(), 1);
    QCOMPARE(LiveHoldsWaiting().first().party, QStringLiteral("Own Payee"));
    QVERIFY2(m_messages->texts().join('|').contains(QStringLiteral("whose spooler has not answered")),
             qPrintable(m_messages->texts().join('|')));
    m_messages->clear();
    m_messages->answerButton(QMessageBox::Yes);
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(501), QStringLiteral("Printed"), 60000);
    QVERIFY2(m_messages->texts().first().contains(QStringLiteral("took cheque 000501 after all"))
                 && m_messages->texts().first().contains(QStringLiteral("Record")),
             qPrintable(m_messages->texts().join('|')));
    QVERIFY(LiveHoldsWaiting().isEmpty());

    // A job is watched; the spooler falls silent again and the window goes on.
    WatchSpooledJob(SpoolJobIdentity{SpoolerAddress(), queue, 999999, QStringLiteral("urn:uuid:none")},
                    QStringLiteral("000999"), Account, PrintHolderRef(m_screen.get()).sayer());
    QVERIFY(::kill(cupsd, SIGSTOP) == 0);
    // Its rounds (every 20 ms) ask the silent spooler while the window's
    // events go on; one that held the window would stop the beat.
    const int before = ticks;
    QTRY_VERIFY2(ticks - before >= 30, "the job watch held the window");
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(WatchedSpoolJobs(), 0, 30000);
}

void tst_chequenumbers::stopOutlivesTheWindowInFront_data()
{
    QTest::addColumn<bool>("fromScreen"); // the print names the window it was started from
    QTest::newRow("started from the screen") << true;
    QTest::newRow("started from no window") << false;
}

// A dialog in front is the active window when the spooler falls silent,
// and closes while the print waits: the window with Stop still shows, and
// Stop ends the wait.
void tst_chequenumbers::stopOutlivesTheWindowInFront()
{
    QFETCH(bool, fromScreen);
    const pid_t cupsd = daemonToSilence();
    if (!cupsd)
        QSKIP("needs the private CUPS daemon (scripts/private-cups.sh)");
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    // A wait whose Stop never shows ends at the answer limit, not in a hang.
    SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, 8000);
    m_screen->show();
    QPointer<QDialog> front = new QDialog(m_screen.get());
    front->setAttribute(Qt::WA_DeleteOnClose);
    front->show();
    QApplication::setActiveWindow(front);
    QTRY_COMPARE(QApplication::activeWindow(), front.data());
    // Once the waiting window is made (before it shows), the front one goes.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&front] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SpoolerWait") && front)
                front->close();
    });
    closer.start(2);
    UserPressesStop user([&front] { return !front; });
    SetSpoolSendingHook([cupsd] { ::kill(cupsd, SIGSTOP); });
    const CopyOutcome outcome = PrintJobCopy(batchJob(m_account, 520, QStringLiteral("Front Closed"), queue),
                                             fromScreen ? m_screen.get() : nullptr);
    SetSpoolSendingHook({});
    user.stop();
    closer.stop();
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    QVERIFY(!front);
    QVERIFY2(user.shown.contains(queue), "the window with Stop did not show once the window in front closed");
    QCOMPARE(outcome.result, CopyOutcome::InDoubt);
    QVERIFY(outcome.waiting);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(520), QStringLiteral("Printed"), 60000);
    QTRY_VERIFY(LiveHoldsWaiting().isEmpty());
}

// Another real program holds the database's write lock as the
// spooler makes the job: the job's note waits for it off the window's
// thread, whose events go on and whose window with Stop shows; once the
// lock goes the note is written and the cheque prints.
void tst_chequenumbers::jobNoteWaitsOffTheWindowsThread()
{
    if (!daemonToSilence())
        QSKIP("needs the private CUPS daemon (scripts/private-cups.sh)");
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    OtherProcess other(m_env->folder());
    QVERIFY2(other.open(), qPrintable(other.error()));
    bool locked = false;
    SetSpoolHandOverHook([&] { locked = other.runSql(QStringLiteral("BEGIN IMMEDIATE")).has_value(); });
    bool shown = false;
    auto release = qScopeGuard([&] {
        if (locked && !shown)
            other.runSql(QStringLiteral("COMMIT"));
    });
    int ticks = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start(10);
    // Once the window with Stop shows and the window's events went on a
    // while, the other program ends its write.
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (locked && !shown && w->objectName() == QLatin1String("SpoolerWait") && w->isVisible() && ticks >= 30) {
                shown = true;
                other.runSql(QStringLiteral("COMMIT"));
            }
    });
    user.start(20);
    const CopyOutcome outcome =
        PrintJobCopy(batchJob(m_account, 530, QStringLiteral("Locked Note"), queue), m_screen.get());
    SetSpoolHandOverHook({});
    QVERIFY(locked);
    QVERIFY2(shown, "the window's events stopped while the job's note waited for the lock");
    QVERIFY2(outcome.result == CopyOutcome::Printed, qPrintable(outcome.error));
    QCOMPARE(statusOf(530), QStringLiteral("Printed"));
}

void tst_chequenumbers::silentAtAnyMomentOfACopy_data()
{
    QTest::addColumn<int>("delayMs"); // -1: as the printer is asked for
    QTest::newRow("as the printer is asked for") << -1;
    for (int ms : {0, 2, 5, 10, 20, 40, 80})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms into the copy").arg(ms))) << ms;
}

// The spooler falls silent (its daemon stopped) at some moment of a copy:
// the window's events go on throughout, and a copy it keeps waiting shows
// the window that names the printer, whose Stop ends the wait. A copy done
// before the spooler fell silent printed.
void tst_chequenumbers::silentAtAnyMomentOfACopy()
{
    QFETCH(int, delayMs);
    const pid_t cupsd = daemonToSilence();
    if (!cupsd)
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");

    std::atomic_bool copyDone{false};
    std::thread stopper;
    // A copy that froze the window would wait for good: the daemon runs
    // again after a few seconds whatever happens, and the freeze is measured.
    std::thread waker([cupsd, &copyDone] {
        for (int i = 0; i < 80 && !copyDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(cupsd, SIGCONT);
    });
    auto resume = qScopeGuard([&] {
        SetSpoolerQuestionHook({});
        copyDone = true;
        if (stopper.joinable())
            stopper.join();
        waker.join();
        ::kill(cupsd, SIGCONT);
    });

    UserPressesStop user;
    const QString &shown = user.shown;
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, [&] { longest = qMax(longest, sinceBeat.restart()); });
    beat.start(5);

    PrintJob job = batchJob(m_account, 600, QStringLiteral("Silent Moment"), queue);
    job.record = false;
    if (delayMs < 0)
        SetSpoolerQuestionHook([cupsd](const QString &) { ::kill(cupsd, SIGSTOP); });
    sinceBeat.start();
    if (delayMs >= 0)
        stopper = std::thread([cupsd, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ::kill(cupsd, SIGSTOP);
        });
    const CopyOutcome outcome = PrintJobCopy(job, nullptr);
    longest = qMax(longest, sinceBeat.elapsed());
    copyDone = true;
    resume.dismiss();
    SetSpoolerQuestionHook({});
    if (stopper.joinable())
        stopper.join();
    waker.join();
    QVERIFY(::kill(cupsd, SIGCONT) == 0);

    // Quick answers are waited for a moment without the event loop; never longer.
    QVERIFY2(longest < 1000, qPrintable(QStringLiteral("the window's events stopped for %1 ms").arg(longest)));
    if (shown.isEmpty()) {
        QVERIFY2(delayMs >= 0, "the window with Stop was not shown");
        QVERIFY2(outcome.result == CopyOutcome::Printed, qPrintable(outcome.error));
    } else {
        QVERIFY2(shown.contains(queue), qPrintable(shown));
        QVERIFY2(outcome.result == CopyOutcome::NotPrinted || outcome.result == CopyOutcome::InDoubt,
                 qPrintable(outcome.error));
    }
    QCOMPARE(rows(), 0);
}

// The spooler is asked for the printer once for the copies pinned to one
// reading of the settings (a run's rows, a cheque's copies), again after a
// copy that did not print, and afresh for the next reading.
void tst_chequenumbers::printerAskedOncePerPinnedSettings()
{
    QStringList asked;
    SetSpoolerQuestionHook([&asked](const QString &named) { asked << named; });
    auto unhook = qScopeGuard([] { SetSpoolerQuestionHook({}); });
    m_failCopy = 3;
    const PrintJob pinned = batchJob(m_account, 700, QStringLiteral("Pinned Payee"), QStringLiteral("Cheque Printer"));
    const struct
    {
        CopyOutcome::Result result;
        int askedAfter;
    } copies[] = {{CopyOutcome::Printed, 1}, {CopyOutcome::Printed, 1}, {CopyOutcome::NotPrinted, 1},
                  {CopyOutcome::Printed, 2}, {CopyOutcome::Printed, 2}};
    for (int i = 0; i < 5; ++i) {
        PrintJob job = pinned;
        job.number = 700 + i;
        job.cheque.chequeNumber = QStringLiteral("%1").arg(job.number, 6, 10, QLatin1Char('0'));
        const CopyOutcome outcome = PrintJobCopy(job, nullptr);
        QVERIFY2(outcome.result == copies[i].result, qPrintable(QStringLiteral("copy %1: %2").arg(i + 1).arg(outcome.error)));
        QCOMPARE(asked.size(), copies[i].askedAfter);
    }
    QCOMPARE(asked.first(), QStringLiteral("Cheque Printer"));
    QVERIFY(PrintJobCopy(batchJob(m_account, 710, QStringLiteral("Next Run")), nullptr).printed());
    QCOMPARE(asked.size(), 3);

    // The user's own cheque: its copies are one print, asking once.
    m_failCopy = 0;
    const qsizetype before = m_copies.size();
    m_messages->answerButton(QMessageBox::No);
    QTest::keyClick(showOwn(chequeFor(m_account, 720, QStringLiteral("Own Copies")), 3), Qt::Key_Return);
    QCOMPARE(m_copies.size() - before, 3);
    QCOMPARE(asked.size(), 4);
}

// Two programs print one register row at once: the second is refused before
// any paper, naming the row; the first prints it and marks it "Printed".
void tst_chequenumbers::oneExistingRowOnePrintAtATime()
{
    QCOMPARE(m_account, 1);
    const Result<qint64> key = AppendCheque(issued(m_account, 400, QStringLiteral("Row Payee"), QStringLiteral("Prepared"),
                                                   QDate(2027, 3, 5), Amount{10000, 2}));
    QVERIFY(key.ok());
    QProcess child;
    QVERIFY(startChild(child, QStringLiteral("row"), {QString::number(key.value())}));
    QCOMPARE(statusOf(400), PrintingStatus());

    PrintJob mine = batchJob(m_account, 400, QStringLiteral("Row Payee"));
    mine.kind = PrintKind::Voucher;
    mine.registerKey = key.value();
    const CopyOutcome refused = PrintJobCopy(mine, nullptr);
    QCOMPARE(refused.result, CopyOutcome::NotPrinted);
    QVERIFY2(refused.error.contains(QStringLiteral("being printed")), qPrintable(refused.error));
    QCOMPARE(m_targets, 0); // refused before any paper
    QVERIFY(m_messages->seen.isEmpty()); // a live print is not asked about

    child.write("go\n");
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(QFile::exists(m_env->path(QStringLiteral("row.pdf"))));
    QCOMPARE(statusOf(400), QStringLiteral("Printed"));
    QCOMPARE(rows(), 1);
}

void tst_chequenumbers::waitingHoldEndsByTheLateAnswer_data()
{
    QTest::addColumn<bool>("refused"); // the spooler refuses late, or never answers
    QTest::addColumn<bool>("existing"); // a register row of its own, or a new cheque
    QTest::addColumn<QString>("status"); // the row afterwards; empty: gone
    QTest::addColumn<QString>("said");
    QTest::newRow("new cheque, refused later") << true << false << QString() << "did not print after all";
    QTest::newRow("register row, refused later") << true << true << "Prepared" << "back to \"Prepared\"";
    QTest::newRow("never answered") << false << false << "Printing" << "never answered about cheque 000700";
}

// A copy the spooler keeps waiting is this program's own until the answer
// comes: not asked about here, held against other prints, and ended by the
// answer as it says, with the user told.
void tst_chequenumbers::waitingHoldEndsByTheLateAnswer()
{
    QFETCH(bool, refused);
    QFETCH(bool, existing);
    QFETCH(QString, status);
    QFETCH(QString, said);
    PrintJob job = batchJob(m_account, 700, QStringLiteral("Late Payee"));
    ReservedCheque reserved;
    if (existing) {
        const Result<qint64> key = AppendCheque(issued(m_account, 700, QStringLiteral("Late Payee"),
                                                       QStringLiteral("Prepared"), QDate(2027, 3, 5), Amount{10000, 2}));
        QVERIFY(key.ok());
        const Result<RowReservation> row = ReserveRegisterRow(key.value(), CurrentSession().companyKey, 1);
        QVERIFY(row.ok() && row.value().reserved);
        reserved = *row.value().reserved;
    } else {
        const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
        QVERIFY(fresh);
        reserved = *fresh;
    }
    PrintHold hold(reserved, JobHoldPaper(job));
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    const auto late = SpoolerLateAnswer(cell);
    QCOMPARE(hold.waitFor(cell).end, HoldEnd::Waiting);
    QVERIFY(!hold.holds());

    // Waiting: never asked about by this program, and no other print takes it.
    QVERIFY(settleAndSay());
    QCOMPARE(PrintJobCopy(batchJob(m_account, 700, QStringLiteral("Second Try")), nullptr).result,
             CopyOutcome::AlreadyRecorded);
    QVERIFY(m_messages->seen.isEmpty());
    QCOMPARE(LiveHoldsWaiting().size(), 1);

    SpoolAnswer answer;
    answer.unknown = !refused;
    answer.error = QStringLiteral("the queue refused it");
    late(answer);
    QCOMPARE(m_messages->seen.size(), 1);
    QVERIFY2(m_messages->texts().first().contains(said), qPrintable(m_messages->texts().first()));
    QCOMPARE(statusOf(700), status);
    QVERIFY(LiveHoldsWaiting().isEmpty());
    if (!refused) {
        // No longer waited on: in doubt here too, and asked about.
        m_messages->answerButton(QMessageBox::Cancel);
        QVERIFY(!settleAndSay());
        QCOMPARE(m_messages->seen.size(), 2);
        // Left with Cancel, it is asked again at the next print the user asks for.
        QVERIFY(!settleAndSay());
        QCOMPARE(m_messages->seen.size(), 2);
        AskAgainAboutLeftInDoubt();
        m_messages->answerButton(QMessageBox::Cancel);
        QVERIFY(!settleAndSay());
        QCOMPARE(m_messages->seen.size(), 3);
    }
}

void tst_chequenumbers::lateAnswerSaidByItsHolder_data()
{
    QTest::addColumn<bool>("record"); // the holder's answer to the record question
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("recorded") << true << "Printed" << QString();
    QTest::newRow("not recorded") << false << QString() << "is not recorded in the register: void that paper";
}

// The user's own print, taken by the spooler late: the window holding it
// asks the record question and says what came of it, printing shows nothing
// itself; the window it was started from, closed meanwhile, is passed over.
void tst_chequenumbers::lateAnswerSaidByItsHolder()
{
    QFETCH(bool, record);
    QFETCH(QString, status);
    QFETCH(QString, said);
    QWidget holder;
    holder.show();
    QStringList asked, told;
    HoldLateAnswers(&holder, {[&told](const QString &text) { told << text; },
                              [&asked, record](const QString &question) {
                                  asked << question;
                                  return record;
                              }});
    auto *started = new QWidget(&holder, Qt::Window);
    started->show();
    PrintJob job = batchJob(m_account, 710, QStringLiteral("Own Late Payee"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    HoldPaper paper = JobHoldPaper(job);
    paper.askToRecord = true;
    PrintHold hold(*fresh, paper);
    hold.setHolder(PrintHolderRef(started));
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    const auto late = SpoolerLateAnswer(cell);
    QCOMPARE(hold.waitFor(cell).end, HoldEnd::Waiting);
    delete started;
    SpoolAnswer answer;
    answer.jobId = 77;
    late(answer);
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));
    QVERIFY2(asked.size() == 1 && asked.first().contains(QStringLiteral("took cheque 000710 after all (job 77)")),
             qPrintable(asked.join('|')));
    QCOMPARE(told.join('|').contains(said), true);
    QCOMPARE(told.isEmpty(), said.isEmpty());
    QCOMPARE(statusOf(710), status);
}

// Another workstation said a cheque in doubt did not print and printed its
// number again; a Yes given here afterwards is an answer, not a paper: it
// changes nothing, and says where the row stands.
void tst_chequenumbers::answerAfterAnotherWorkstationsChangesNothing()
{
    const std::optional<ReservedCheque> crashed =
        reserveJobNumber(batchJob(m_account, 400, QStringLiteral("First Paper")));
    QVERIFY(crashed);
    LetGoReservation(*crashed);
    const Result<QList<InDoubtCheque>> listed = ChequesInDoubt(CurrentSession().companyKey);
    QVERIFY(listed.ok() && listed.value().size() == 1);
    // The other workstation's No, then its print of 400 for another payee.
    QCOMPARE(SettleInDoubt(listed.value().first(), false).valueOr(Settled::Done), Settled::Done);
    QVERIFY(AppendCheque(issued(m_account, 400, QStringLiteral("Second Paper"), QStringLiteral("Printed"),
                                QDate(2027, 3, 5), Amount{10000, 2}))
                .ok());

    const HoldEnding ended = SettleAnsweredInDoubt(listed.value().first(), true);
    QVERIFY(ended.elsewhere);
    QCOMPARE(RunSql(QStringLiteral("SELECT party FROM tblChequeDet WHERE cno = 400")).rows.size(), 1);
    QCOMPARE(RunSql(QStringLiteral("SELECT party FROM tblChequeDet WHERE cno = 400")).scalar().toString(),
             QStringLiteral("Second Paper"));
}

// A hold is one value: never copied, and a second begun on a copy of its
// reservation (or on one that ended) is not open, so it never ends the
// first's row nor speaks of it as answered elsewhere.
static_assert(!std::is_copy_constructible_v<PrintHold> && !std::is_copy_assignable_v<PrintHold>);
void tst_chequenumbers::oneHoldPerReservation()
{
    PrintJob job = batchJob(m_account, 840, QStringLiteral("One Hold"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    const ReservedCheque reserved = *fresh;
    {
        PrintHold first(reserved, JobHoldPaper(job));
        QVERIFY(first.holds());
        PrintHold second(reserved, JobHoldPaper(job));
        QVERIFY(!second.holds());
        QCOMPARE(second.notPrinted().end, HoldEnd::Open);
        // Moved, it is still the one hold: a third is still refused.
        PrintHold moved = std::move(first);
        QVERIFY(moved.holds() && !first.holds());
        QVERIFY(!PrintHold(reserved, JobHoldPaper(job)).holds());
        // A print of a job carrying a copy of the reservation prints nothing.
        job.reserved = reserved;
        job.kind = PrintKind::Voucher;
        const CopyOutcome refused = PrintJobCopy(job, nullptr);
        QCOMPARE(refused.result, CopyOutcome::NotPrinted);
        QVERIFY2(refused.error.contains(QStringLiteral("no longer held for this print")), qPrintable(refused.error));
        QVERIFY(m_copies.isEmpty());
        QCOMPARE(statusOf(840), PrintingStatus());
        const HoldEnding ended = moved.notPrinted();
        QCOMPARE(ended.end, HoldEnd::NotPrinted);
        QVERIFY2(!ended.elsewhere && ended.note.isEmpty(), qPrintable(ended.note));
    }
    // Ended, the reservation begins no hold again.
    QVERIFY(!PrintHold(reserved, JobHoldPaper(job)).holds());
    QCOMPARE(rows(), 0);
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));
}

void tst_chequenumbers::answerAfterItsClaimWentIsSaid_data()
{
    QTest::addColumn<bool>("yesHere");   // this program's answer
    QTest::addColumn<QString>("there");  // what a program asking without a claim did meanwhile
    QTest::addColumn<bool>("paperInNoRow");
    QTest::newRow("Yes here, row removed there") << true << "removed" << true;
    QTest::newRow("Yes here, recorded there") << true << "printed" << false;
    QTest::newRow("No here, row removed there") << false << "removed" << false;
}

// While this program's question is open, another program settles the row
// without a claim (a real second program): the answer cannot act,
// and is said so; a paper the user said printed that no row records is named.
void tst_chequenumbers::answerAfterItsClaimWentIsSaid()
{
    QFETCH(bool, yesHere);
    QFETCH(QString, there);
    QFETCH(bool, paperInNoRow);
    const std::optional<ReservedCheque> crashed =
        reserveJobNumber(batchJob(m_account, 810, QStringLiteral("Lost Claim")));
    QVERIFY(crashed);
    LetGoReservation(*crashed);
    const QStringList settleThere = {QStringLiteral("DELETE FROM tblPrintReserve"),
                                     there == QLatin1String("removed")
                                         ? QStringLiteral("DELETE FROM tblChequeDet")
                                         : QStringLiteral("UPDATE tblChequeDet SET status = 'Printed'")};
    OtherProcess other(m_env->folder());
    QVERIFY2(other.open(), qPrintable(other.error()));
    int asked = 0;
    auto restore = qScopeGuard([] { SetMessageAnswerer({}); });
    QStringList said;
    SetMessageAnswerer([&](const MessageRequest &request) {
        MessageAnswer a;
        if (request.buttons.testFlag(QMessageBox::No)) {
            ++asked;
            for (const QString &statement : settleThere)
                if (!other.runSql(statement))
                    qWarning("the other program's write failed: %s", qPrintable(other.error()));
            a.button = yesHere ? QMessageBox::Yes : QMessageBox::No;
        } else {
            said << request.text;
        }
        return a;
    });
    settleAndSay();
    QCOMPARE(asked, 1);
    const QString text = said.join('|');
    QVERIFY2(said.size() == 1 && text.contains(QStringLiteral("Your answer about cheque 000810 of NBD-1001 could not "
                                                              "be acted on")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("nothing was asked")), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("that paper is in no row of the register: cheque 000810 to Lost Claim")),
             paperInNoRow);
    // The other program's settle stands.
    QCOMPARE(statusOf(810), there == QLatin1String("removed") ? QString() : QStringLiteral("Printed"));
}

void tst_chequenumbers::oneAnswerPerHeldRow_data()
{
    QTest::addColumn<QString>("here");  // this program's answer
    QTest::addColumn<QString>("there"); // the other program's, given while this one asks
    QTest::addColumn<QString>("status"); // the row after both
    QTest::newRow("No here, Yes there") << "no" << "yes" << "Prepared";
    QTest::newRow("Yes here, No there") << "yes" << "no" << "Printed";
    // The other program asked first and was killed in its question: its
    // claim is taken over here as a stopped hold is.
    QTest::newRow("claim of a killed program taken over") << "yes" << "crash" << "Printed";
    // Another window's print asks again while this program's question is
    // open: it passes over the row (its own claim) and asks nothing.
    QTest::newRow("this program asks again inside its question") << "no" << "nested" << "Prepared";
}

// Two real programs ask about one held row at once: the first to ask claims
// it, the second is told where it is answered and asks nothing, and only the
// first answer acts.
void tst_chequenumbers::oneAnswerPerHeldRow()
{
    QFETCH(QString, here);
    QFETCH(QString, there);
    QFETCH(QString, status);
    const bool nested = there == QLatin1String("nested");
    const Result<qint64> key = AppendCheque(issued(m_account, 830, QStringLiteral("Held Payee"),
                                                   QStringLiteral("Prepared"), QDate(2027, 3, 5), Amount{10000, 2}));
    QVERIFY(key.ok());
    {
        OtherProcess left(m_env->folder());
        QVERIFY2(left.open(), qPrintable(left.error()));
        QVERIFY2(left.holdRow(key.value(), CurrentSession().companyKey), qPrintable(left.error()));
        // Ended by its Exit: every program asks about its hold at once.
        left.exitProgram();
    }
    OtherProcess other(m_env->folder());
    QVERIFY2(other.open(), qPrintable(other.error()));
    if (there == QLatin1String("crash")) {
        // It claims the row and dies inside its question.
        QVERIFY(!other.answerInDoubt(CurrentSession().companyKey, there));
        QTRY_VERIFY(!other.isRunning());
    }

    QStringList otherSaid;
    int asked = 0;
    auto restore = qScopeGuard([] { SetMessageAnswerer({}); });
    SetMessageAnswerer([&](const MessageRequest &request) {
        MessageAnswer a;
        if (!request.buttons.testFlag(QMessageBox::No))
            return a;
        // While this program's question is open, the other one asks too
        // (or, nested, this one again, answering Cancel to what it asks).
        if (++asked > 1) {
            a.button = QMessageBox::Cancel;
        } else if (nested) {
            SettleChequesInDoubt(CurrentSession().companyKey, 0, nullptr);
        } else if (other.isRunning()) {
            otherSaid = other.answerInDoubt(CurrentSession().companyKey, there).value_or(QStringList{other.error()});
        }
        if (asked == 1)
            a.button = here == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No;
        return a;
    });
    QVERIFY(settleAndSay());
    QCOMPARE(asked, 1);
    QCOMPARE(statusOf(830), status);
    QCOMPARE(rows(), 1);
    if (!nested && there != QLatin1String("crash")) {
        const QString said = otherSaid.join('|');
        QVERIFY2(otherSaid.size() == 1 && said.startsWith(QStringLiteral("said "))
                     && said.contains(QStringLiteral("is being answered for on the computer \"%1\"")
                                          .arg(QSysInfo::machineHostName())),
                 qPrintable(said));
        // Asked again once this answer acted: nothing is left to answer.
        const std::optional<QStringList> after = other.answerInDoubt(CurrentSession().companyKey, there);
        QVERIFY2(after && after->isEmpty(), qPrintable(after ? after->join('|') : other.error()));
        QCOMPARE(statusOf(830), status);
    }
}

void tst_chequenumbers::programsAskingAtOnce_data()
{
    QTest::addColumn<QStringList>("answers"); // each program's answer to every question
    QTest::newRow("two programs") << QStringList{QStringLiteral("no"), QStringLiteral("yes")};
    QTest::newRow("three programs") << QStringList{QStringLiteral("no"), QStringLiteral("yes"), QStringLiteral("no")};
}

// Two or three real programs start asking about one held row at the same
// instant, one answering No to every question, another Yes, round after
// round: the row is asked about once, by one of them, and ends as that
// answer says.
void tst_chequenumbers::programsAskingAtOnce()
{
    QFETCH(QStringList, answers);
    constexpr int Rounds = 25;
    const qint32 company = CurrentSession().companyKey;
    std::vector<std::unique_ptr<OtherProcess>> programs;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        programs.push_back(std::make_unique<OtherProcess>(m_env->folder()));
        QVERIFY2(programs.back()->open(), qPrintable(programs.back()->error()));
    }
    auto askedAbout = [](const QStringList &said) {
        return int(std::count_if(said.begin(), said.end(),
                                 [](const QString &line) { return line.startsWith(QStringLiteral("asked ")); }));
    };
    int answeredYes = 0;
    for (int round = 0; round < Rounds; ++round) {
        const qint64 number = 900 + round;
        const Result<qint64> key = AppendCheque(issued(m_account, number, QStringLiteral("Held Payee"),
                                                       QStringLiteral("Prepared"), QDate(2027, 3, 5), Amount{10000, 2}));
        QVERIFY(key.ok());
        {
            // Ended by its Exit: every program asks about its hold at once.
            OtherProcess left(m_env->folder());
            QVERIFY2(left.open(), qPrintable(left.error()));
            QVERIFY2(left.holdRow(key.value(), company), qPrintable(left.error()));
            left.exitProgram();
        }
        for (qsizetype i = 0; i < answers.size(); ++i)
            QVERIFY(programs[i]->startAnswerInDoubt(company, answers.at(i)));
        int asked = 0, yes = 0;
        QStringList said;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const std::optional<QStringList> one = programs[i]->finishAnswerInDoubt();
            QVERIFY2(one, qPrintable(programs[i]->error()));
            asked += askedAbout(*one);
            if (answers.at(i) == QLatin1String("yes"))
                yes += askedAbout(*one);
            said += *one;
        }
        QVERIFY2(asked == 1,
                 qPrintable(QStringLiteral("round %1: asked %2 times: %3").arg(round).arg(asked).arg(said.join('\n'))));
        QCOMPARE(statusOf(number), yes ? QStringLiteral("Printed") : QStringLiteral("Prepared"));
        answeredYes += yes;
    }
    QCOMPARE(rows(), Rounds);
    qInfo("of %d rounds, %d were answered by a program saying Yes", Rounds, answeredYes);
}

void tst_chequenumbers::spoolerAskedFirstAboutAHoldLeftBehind_data()
{
    QTest::addColumn<QString>("job");     // held, printed, cancelled, another cheque's, none
    QTest::addColumn<int>("answer");      // the user's answer, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("status");  // the row's status after
    QTest::addColumn<QString>("said");
    QTest::newRow("held: No cancels the job first") << "held" << int(QMessageBox::No) << true << "Prepared"
                                                    << "still holds it as job";
    QTest::newRow("held: Cancel keeps it") << "held" << int(QMessageBox::Cancel) << true << "Printing"
                                           << "still holds it as job";
    // A program answering No for it was killed just before its cancel went:
    // its claim is taken over, the job asked about again and cancelled here.
    QTest::newRow("held, its answer killed before the cancel") << "held-killed" << int(QMessageBox::No) << true
                                                               << "Prepared" << "still holds it as job";
    QTest::newRow("printed: recorded, said") << "printed" << 0 << false << "Printed" << "printed (or is printing now)";
    QTest::newRow("cancelled: released, said") << "cancelled" << 0 << false << "Prepared" << "did not print";
    // The number the hold noted names a job without its identity: nothing is
    // recorded from it or cancelled, and the question says so.
    QTest::newRow("another print's job: No cancels nothing") << "other" << int(QMessageBox::No) << true << "Prepared"
                                                              << "no longer knows its job";
    // The address noted with the job no longer answers (the workstation
    // reaches its spooler by another socket now): the job is found by its
    // identity where this program's spooler is reached now, and No cancels it.
    QTest::newRow("held, its noted address gone: No cancels it") << "held-moved" << int(QMessageBox::No) << true
                                                                 << "Prepared" << "still holds it as job";
    // Noted by an earlier version (queue and number, no identity): the job is
    // found as that version found it, by its title on its queue, and the
    // question says no more could be verified; No cancels it.
    QTest::newRow("held, noted by an earlier version: No cancels it")
        << "held-earlier" << int(QMessageBox::No) << true << "Prepared" << "could not be verified otherwise";
    QTest::newRow("another title under the earlier version's number: No cancels nothing")
        << "earlier-other" << int(QMessageBox::No) << true << "Prepared" << "before you answer No";
    // The spooler does not answer: No cannot cancel the job, so it is not offered.
    QTest::newRow("silent spooler: No not offered") << "silent" << int(QMessageBox::No) << false << "Printing"
                                                    << "whose spooler does not answer";
}

// A program holding a cheque whose job the spooler keeps ends (killed): the
// next to ask about the cheque asks that spooler about the job its hold
// noted, and only then the user. No never removes a row whose job may
// still print.
void tst_chequenumbers::spoolerAskedFirstAboutAHoldLeftBehind()
{
    QFETCH(QString, job);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, status);
    QFETCH(QString, said);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    OwnQueue queue;
    QVERIFY(queue.made);

    const QString title = job == QLatin1String("earlier-other") ? QStringLiteral("Cheque 000811")
                                                                : QStringLiteral("Cheque 000810");
    // The job as the spooler keeps it: held in the queue, or already at its end.
    const bool held = job != QLatin1String("printed");
    const SpoolOptions hold{{QByteArray("job-hold-until"), QByteArray("indefinite")}};
    const SpoolAnswer sent = SpoolPdf(TinyPdf(), queue.name, title, held ? hold : SpoolOptions());
    QVERIFY2(sent.taken(), qPrintable(sent.error));
    // Another print held on the same queue, which no answer here ever touches.
    const SpoolAnswer bystander = SpoolPdf(TinyPdf(), queue.name, QStringLiteral("Cheque 000810"), hold);
    QVERIFY2(bystander.taken(), qPrintable(bystander.error));
    QVERIFY(sent.job.known());
    QCOMPARE(sent.job.spooler, SpoolerAddress());
    if (job == QLatin1String("printed"))
        QTRY_VERIFY_WITH_TIMEOUT(AskSpoolJob(sent.job).now == SpoolJobNow::Printed, 30000);
    if (job == QLatin1String("cancelled"))
        QVERIFY(OwnQueue::run(QStringLiteral("cancel"), {QString::number(sent.jobId)}));
    SpoolJobIdentity noted = sent.job;
    if (job == QLatin1String("other"))
        noted.uuid = QStringLiteral("urn:uuid:6b1e0d2a-1c1d-3e2f-4a5b-000000000810");
    if (job == QLatin1String("held-moved"))
        noted.spooler = m_env->path(QStringLiteral("relay-gone.sock"));
    if (job.contains(QLatin1String("earlier")))
        noted.uuid = noted.spooler = QString();

    const Result<qint64> key = AppendCheque(issued(m_account, 810, QStringLiteral("Held Payee"), QStringLiteral("Prepared"),
                                                   QDate(2027, 3, 5), Amount{10000, 2}));
    QVERIFY(key.ok());
    {
        OtherProcess other(m_env->folder());
        QVERIFY2(other.open(), qPrintable(other.error()));
        QVERIFY2(other.holdRow(key.value(), CurrentSession().companyKey, noted), qPrintable(other.error()));
        // Ended by its Exit where another program asks next (at once, as
        // every program asks about an ended program's holds).
        if (job == QLatin1String("held-killed"))
            other.exitProgram();
        else
            other.crash();
    }
    QCOMPARE(statusOf(810), PrintingStatus());
    if (job == QLatin1String("held-killed")) {
        OtherProcess answering(m_env->folder());
        QVERIFY2(answering.open(), qPrintable(answering.error()));
        const std::optional<QStringList> lived =
            answering.answerInDoubt(CurrentSession().companyKey, QStringLiteral("crash-at-cancel"));
        QVERIFY2(!lived, qPrintable(lived->join('|')));
        QTRY_VERIFY(!answering.isRunning());
        QCOMPARE(AskSpoolJob(sent.job).now, SpoolJobNow::Queued);
    }

    if (answer)
        m_messages->answerButton(QMessageBox::StandardButton(answer));
    const pid_t cupsd = job == QLatin1String("silent") ? daemonToSilence() : 0;
    auto resume = qScopeGuard([cupsd] {
        if (cupsd)
            ::kill(cupsd, SIGCONT);
    });
    if (cupsd) {
        SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, 300);
        QVERIFY(::kill(cupsd, SIGSTOP) == 0);
    }
    settleAndSay();
    resume.dismiss();
    if (cupsd)
        QVERIFY(::kill(cupsd, SIGCONT) == 0);
    const QString texts = m_messages->texts().join('|');
    QVERIFY2(!m_messages->seen.isEmpty() && texts.contains(said), qPrintable(texts));
    QCOMPARE(m_messages->seen.first().buttons.testFlag(QMessageBox::No), asked);
    QCOMPARE(statusOf(810), status);
    if (held && job != QLatin1String("cancelled")) {
        QVERIFY2(texts.contains(QStringLiteral("job %1").arg(sent.jobId)), qPrintable(texts));
        // The row went back only once its own job could no longer print;
        // another print's job is never cancelled.
        const SpoolJobNow now = AskSpoolJob(sent.job).now;
        QCOMPARE(now, job.startsWith(QLatin1String("held")) && answer == QMessageBox::No ? SpoolJobNow::NotPrinted
                                                                                         : SpoolJobNow::Queued);
    }
    QCOMPARE(AskSpoolJob(bystander.job).now, SpoolJobNow::Queued);
    // A job the spooler cannot vouch for leaves the paper possible, and says so.
    if (job == QLatin1String("other"))
        QVERIFY2(texts.contains(QStringLiteral("look at the printer and its queue before you answer No")),
                 qPrintable(texts));
}

// A paper that comes out late for a hold whose row meanwhile carries
// another cheque under the same key (the file was restored, and another
// desk's cheque took the key): that cheque stays as it is, and the paper
// gets a row of its own.
void tst_chequenumbers::latePaperOnAKeyGivenOutAgain()
{
    PrintJob job = batchJob(m_account, 320, QStringLiteral("Waiting Payee"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    const ReservedCheque reserved = *fresh;
    PrintHold hold(reserved, JobHoldPaper(job));
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    const auto late = SpoolerLateAnswer(cell);
    QCOMPARE(hold.waitFor(cell).end, HoldEnd::Waiting);

    // The file as a restore leaves it: the key holds another desk's cheque,
    // its own hold noted under the same keys by another program.
    QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cno = 777, party = 'Other Desk', status = 'Printing' "
                                  "WHERE CAutokey = ?"),
                   {reserved.key})
                .ok);
    QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = 'another-program' WHERE prAutokey = ?"),
                   {reserved.reservation})
                .ok);
    SpoolAnswer taken;
    taken.jobId = 42;
    late(taken);
    QCOMPARE(RunSql(QStringLiteral("SELECT party, status FROM tblChequeDet WHERE CAutokey = ?"), {reserved.key})
                 .first()
                 .values(),
             (QVariantList{QStringLiteral("Other Desk"), PrintingStatus()}));
    QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 320 AND party = 'Waiting Payee' "
                                   "AND status = 'Printed'"))
                 .scalar()
                 .toInt(),
             1);
    QVERIFY2(m_messages->texts().join('|').contains(QStringLiteral("in a row of its own")),
             qPrintable(m_messages->texts().join('|')));
    QVERIFY(LiveHoldsWaiting().isEmpty());
}

void tst_chequenumbers::keptPaperOnlyOnItsOwnCheque_data()
{
    QTest::addColumn<bool>("restored"); // its row came to hold another program's cheque
    QTest::newRow("row still that cheque: recorded on it") << false;
    QTest::newRow("row holds another cheque: a row of its own") << true;
}

// A paper printed here whose record failed is recorded at the next settle
// only on the row that is still its cheque; a row that came to hold another
// cheque under the same keys (a restore) is asked about, and the paper gets
// a row of its own.
void tst_chequenumbers::keptPaperOnlyOnItsOwnCheque()
{
    QFETCH(bool, restored);
    PrintJob job = batchJob(m_account, 420, QStringLiteral("Kept Payee"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    const ReservedCheque reserved = *fresh;
    {
        PrintHold hold(reserved, JobHoldPaper(job));
        hold.paperOut();
        QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER full BEFORE UPDATE ON tblChequeDet BEGIN SELECT RAISE(ABORT, "
                                      "'database or disk is full'); END"))
                    .ok);
        QCOMPARE(hold.printed().end, HoldEnd::Open);
        QVERIFY(RunSql(QStringLiteral("DROP TRIGGER full")).ok);
        QCOMPARE(hold.inDoubt().end, HoldEnd::InDoubt);
    }
    if (restored) {
        QVERIFY(RunSql(QStringLiteral("UPDATE tblChequeDet SET cno = 777, party = 'Other Desk' WHERE CAutokey = ?"),
                       {reserved.key})
                    .ok);
        QVERIFY(RunSql(QStringLiteral("UPDATE tblPrintReserve SET owner = 'another-program' WHERE prAutokey = ?"),
                       {reserved.reservation})
                    .ok);
    }
    m_messages->answerButton(QMessageBox::Cancel);
    QCOMPARE(settleAndSay(), !restored);
    const QString said = m_messages->texts().join('|');
    QCOMPARE(RunSql(QStringLiteral("SELECT COUNT(*) FROM tblChequeDet WHERE cno = 420 AND party = 'Kept Payee' "
                                   "AND status = 'Printed'"))
                 .scalar()
                 .toInt(),
             1);
    if (!restored) {
        QCOMPARE(rows(), 1);
        QVERIFY2(m_messages->seen.size() == 1 && said.contains(QStringLiteral("printed earlier on this computer")),
                 qPrintable(said));
        return;
    }
    // The other cheque is asked about (Cancel keeps it in doubt), untouched.
    QCOMPARE(rows(), 2);
    QCOMPARE(RunSql(QStringLiteral("SELECT party, status FROM tblChequeDet WHERE CAutokey = ?"), {reserved.key})
                 .first()
                 .values(),
             (QVariantList{QStringLiteral("Other Desk"), PrintingStatus()}));
    QVERIFY2(said.contains(QStringLiteral("Did this cheque print?")) && said.contains(QStringLiteral("Other Desk"))
                 && said.contains(QStringLiteral("row of its own")) && said.contains(QStringLiteral("000777"))
                 && said.contains(QStringLiteral("000420 to Kept Payee")),
             qPrintable(said));
    // Asked again later, the paper is not recorded twice.
    AskAgainAboutLeftInDoubt();
    settleAndSay();
    QCOMPARE(rows(), 2);
}

// A hold dropped before any paper whose release the disk refuses: its
// row stays in doubt, and the user is told so once the drop is over.
void tst_chequenumbers::droppedHoldRefusedReleaseIsSaid()
{
    PrintJob job = batchJob(m_account, 340, QStringLiteral("Dropped Payee"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    QVERIFY(RunSql(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tblChequeDet BEGIN SELECT RAISE(ABORT, "
                                  "'database is locked'); END"))
                .ok);
    auto dropTrigger = qScopeGuard([] { RunSql(QStringLiteral("DROP TRIGGER IF EXISTS refuse")); });
    {
        PrintHold hold(*fresh, JobHoldPaper(job));
    }
    QVERIFY(m_messages->seen.isEmpty()); // not from inside the drop
    QTRY_VERIFY(!m_messages->seen.isEmpty());
    QVERIFY2(m_messages->texts().join('|').contains(QStringLiteral("000340 could not be given back")),
             qPrintable(m_messages->texts().join('|')));
    QCOMPARE(statusOf(340), PrintingStatus());
}

// The spooler answers while the database is closed (the Backup window has
// it): the answer is kept until it opens again, then ends the hold.
void tst_chequenumbers::lateAnswerWaitsForTheDatabase()
{
    PrintJob job = batchJob(m_account, 330, QStringLiteral("Backup Payee"));
    const std::optional<ReservedCheque> fresh = reserveJobNumber(job);
    QVERIFY(fresh);
    PrintHold hold(*fresh, JobHoldPaper(job));
    const std::shared_ptr<PrintHold::Waiting> cell = NewWaitingCell();
    const auto late = SpoolerLateAnswer(cell);
    QCOMPARE(hold.waitFor(cell).end, HoldEnd::Waiting);
    SetTimerInterval(ProgramTimer::PrintOwnerWatch, 20);
    auto restore = qScopeGuard([] { SetTimerInterval(ProgramTimer::PrintOwnerWatch, -1); });

    CloseDatabasesInTheirMode();
    SpoolAnswer taken;
    // A number the private spooler never gave out: its watch ends quietly,
    // never naming another suite's job of that number in a later test.
    taken.jobId = 999999;
    late(taken);
    QTest::qWait(100);
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));
    QCOMPARE(LiveHoldsWaiting().size(), 1);

    QVERIFY(OpenMainDatabase().ok());
    QTRY_COMPARE(statusOf(330), QStringLiteral("Printed"));
    QVERIFY2(m_messages->texts().join('|').contains(QStringLiteral("took cheque 000330 after all")),
             qPrintable(m_messages->texts().join('|')));
    QVERIFY(LiveHoldsWaiting().isEmpty());
}

// A second program is killed while the spooler holds its cheque's job
// (silent once the job was made): this program, asking about the cheque,
// asks that spooler first, names the job, and the register ends as the
// spooler has the job: printed and recorded, or never to print and gone.
void tst_chequenumbers::killedWhileTheSpoolerHoldsItsJob()
{
    const pid_t cupsd = daemonToSilence();
    if (!cupsd)
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    auto resume = qScopeGuard([cupsd] { ::kill(cupsd, SIGCONT); });

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(ChildFlag), QStringLiteral("spooled"), m_env->folder(),
                 QString::number(CurrentSession().companyKey)});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.bytesAvailable() > 0 || child.state() == QProcess::NotRunning, 30000);
    QCOMPARE(child.readAll(), QByteArray("STOPPED\n"));
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QVERIFY(::kill(cupsd, SIGCONT) == 0);

    CloseDatabases();
    QVERIFY(OpenMainDatabase().ok());
    QCOMPARE(statusOf(300), PrintingStatus());
    const SpoolJobIdentity job = NotedJob();
    QVERIFY(job.known());
    QCOMPARE(job.queue, queue);

    m_messages->answerButton(QMessageBox::No);
    settleAndSay();
    QVERIFY(!m_messages->seen.isEmpty());
    QVERIFY2(m_messages->texts().first().contains(QStringLiteral("job %1").arg(job.jobId)),
             qPrintable(m_messages->texts().join('|')));
    const SpoolJobNow now = AskSpoolJob(job).now;
    if (now == SpoolJobNow::Printed)
        QCOMPARE(statusOf(300), QStringLiteral("Printed"));
    else if (now == SpoolJobNow::NotPrinted)
        QCOMPARE(rows(), 0);
    else
        QCOMPARE(statusOf(300), PrintingStatus()); // it may still print: kept in doubt
}

// No byte of a cheque goes before the register names its job: the note is
// there as the first byte is about to go (read by a connection of its own),
// and a hand-over that fails at once after it (its queue removed, so the
// spooler refuses the cheque and its cancel) leaves the row in doubt with
// its job noted.
void tst_chequenumbers::jobNotedBeforeTheChequeGoes()
{
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    OwnQueue queue;
    QVERIFY(queue.made);
    SetPrintTargetHook({});
    const QString database = GetDatabasePath();
    QString seen;
    bool removeQueue = false;
    SetSpoolSendingHook([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sending"));
            db.setDatabaseName(database);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT jobId, jobUuid FROM tblPrintReserve")) && q.next())
                seen = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sending"));
        if (removeQueue) // a program of its own, run from the hand-over's thread
            std::system(qPrintable(QStringLiteral("lpadmin -x %1").arg(queue.name)));
    });

    const CopyOutcome printed = PrintJobCopy(batchJob(m_account, 820, QStringLiteral("Noted Payee"), queue.name), nullptr);
    QVERIFY2(printed.result == CopyOutcome::Printed, qPrintable(printed.error));
    QVERIFY2(seen.startsWith(QStringLiteral("%1 urn:uuid:").arg(printed.spoolJobId)), qPrintable(seen));
    // Done before its queue goes, so the watch says nothing of it later.
    SetTimerInterval(ProgramTimer::SpoolerWatch, 20);
    QTRY_COMPARE_WITH_TIMEOUT(WatchedSpoolJobs(), 0, 30000);
    QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->texts().join('|')));

    seen.clear();
    removeQueue = true;
    const CopyOutcome failed = PrintJobCopy(batchJob(m_account, 821, QStringLiteral("Failed Payee"), queue.name), nullptr);
    SetSpoolSendingHook({});
    QCOMPARE(failed.result, CopyOutcome::InDoubt);
    QVERIFY2(seen.contains(QStringLiteral("urn:uuid:")), qPrintable(seen));
    QCOMPARE(statusOf(821), PrintingStatus());
    const SpoolJobIdentity noted = NotedJob();
    QVERIFY(noted.known());
    QCOMPARE(QStringLiteral("%1 %2").arg(noted.jobId).arg(noted.uuid), seen);
    QCOMPARE(noted.spooler, SpoolerAddress());
    QCOMPARE(noted.queue, queue.name);
}

void tst_chequenumbers::killedBeforeTheChequeWent_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QStringList>("more");
    QTest::newRow("its identity checked, its first byte about to go") << "window" << QStringList();
    QTest::newRow("its identity not yet asked") << "renumbered" << QStringList{QStringLiteral("made")};
}

// A program killed after its cheque's job was made and noted, before the
// cheque went (before the spooler was even asked for the job's identity):
// whoever asks next finds the job by its identity, still without its
// cheque; the question does not say the queue may print it, and No cancels
// the job before the row goes.
void tst_chequenumbers::killedBeforeTheChequeWent()
{
    QFETCH(QString, phase);
    QFETCH(QStringList, more);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    QProcess child;
    QVERIFY(startChild(child, phase, more));
    QTRY_VERIFY_WITH_TIMEOUT(NotedJob().known(), 30000); // written beside the identity's question
    child.kill();
    QVERIFY(child.waitForFinished(10000));

    QCOMPARE(statusOf(300), PrintingStatus());
    const SpoolJobIdentity job = NotedJob();
    QVERIFY(job.known());
    QCOMPARE(AskSpoolJob(job).now, SpoolJobNow::Receiving);

    m_messages->answerButton(QMessageBox::No);
    settleAndSay();
    const QString texts = m_messages->texts().join('|');
    QVERIFY2(texts.contains(QStringLiteral("never received the cheque whole")), qPrintable(texts));
    QVERIFY2(!texts.contains(QStringLiteral("may print it")), qPrintable(texts));
    QCOMPARE(rows(), 0);
    QCOMPARE(AskSpoolJob(job).now, SpoolJobNow::NotPrinted);
}

void tst_chequenumbers::jobNumberGivenOutAgain_data()
{
    QTest::addColumn<bool>("wholeNew"); // a new spooler at the same address, else its history wiped
    QTest::addColumn<bool>("otherPrints");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("atCancel"); // the spooler changes between the job's check and its cancel
    QTest::addColumn<QString>("said");  // the last thing said, %1 the job
    const QString unknown = QStringLiteral("no longer knows its job %1");
    QTest::newRow("history wiped, the other cheque printed")
        << false << true << int(QMessageBox::Cancel) << "Printing" << false << unknown;
    QTest::newRow("history wiped, the other cheque queued")
        << false << false << int(QMessageBox::No) << "" << false << unknown;
    QTest::newRow("another spooler in its place") << true << false << int(QMessageBox::No) << "" << false << unknown;
    // No: the job is found the cheque's own, then the spooler starts again
    // without its history and gives the number to the other cheque before
    // the cancel goes. The cancel is not sent; the cheque stays in doubt.
    QTest::newRow("history wiped between the check and the cancel")
        << false << false << int(QMessageBox::No) << "Printing" << true
        << QStringLiteral("Job %1 of cheque 000300 of %2 could not be cancelled").arg(QStringLiteral("%1"), Account);
}

// A program is killed holding cheque 000300 whose job its spooler made; the
// spooler then starts again without its history (or another spooler takes
// its place, as on a workstation of the same name), and another account's
// cheque 000300 gets the same job number. Whoever asks about the held row
// neither records it from that job nor cancels that job: the question says
// the spooler no longer knows the cheque's job.
void tst_chequenumbers::jobNumberGivenOutAgain()
{
    QFETCH(bool, wholeNew);
    QFETCH(bool, otherPrints);
    QFETCH(int, answer);
    QFETCH(QString, status);
    QFETCH(bool, atCancel);
    QFETCH(QString, said);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    SecondSpooler spooler;
    QVERIFY(spooler.started);
    SpoolJobIdentity job;
    QVERIFY(jobLeftByKilledChild(spooler, &job));
    QCOMPARE(job.spooler, spooler.address());

    int otherJob = 0;
    auto restartSpooler = [&] {
        if (spooler.restart(wholeNew))
            otherJob = spooler.printOther(QStringLiteral("Cheque 000300"), !otherPrints);
    };
    auto noHook = qScopeGuard([] { SetSpoolCancelHook({}); });
    bool restarted = false;
    if (atCancel)
        SetSpoolCancelHook([&] {
            if (!std::exchange(restarted, true))
                restartSpooler();
        });
    else
        restartSpooler();
    const QString other = QStringLiteral("vellumo-pdf-%1 ").arg(job.jobId);
    if (otherPrints)
        QTRY_VERIFY_WITH_TIMEOUT(spooler.jobs(QStringLiteral("completed")).contains(other), 30000);

    m_messages->answerButton(QMessageBox::StandardButton(answer));
    settleAndSay();
    QCOMPARE(otherJob, job.jobId);
    const QString texts = m_messages->texts().join('|');
    QVERIFY2(m_messages->seen.size() == (atCancel ? 2 : 1), qPrintable(texts));
    QVERIFY2(m_messages->texts().last().contains(said.arg(job.jobId)), qPrintable(texts));
    QCOMPARE(statusOf(300), status);
    if (!otherPrints)
        QVERIFY2(spooler.jobs(QStringLiteral("not-completed")).contains(other), qPrintable(spooler.jobs(QStringLiteral("all"))));
}

void tst_chequenumbers::watchFollowsTheJobNotItsNumber_data()
{
    QTest::addColumn<QString>("change"); // what becomes of the watched job at its spooler
    QTest::addColumn<QString>("said");   // %1 the job
    const QString lost = QStringLiteral("lost the print of cheque 000300 of %1 (job %2)").arg(Account, QStringLiteral("%1"));
    QTest::newRow("its number given to another cheque")
        << "another" << QStringLiteral("no longer knows its job %1, the print of cheque 000300");
    QTest::newRow("removed with its history") << "purged" << lost;
    QTest::newRow("its spooler started again without its spool") << "restarted" << lost;
}

// A watched job is followed by its identity at its spooler. Its spooler
// starts again without its history and gives the job's number to another
// account's cheque 000300, held in its queue: the watch says the spooler no
// longer knows the cheque's job and ends, so nothing the other job does is
// ever said of this cheque. A job its spooler drops without printing it
// (removed with its history, or its spool cleared) is said lost, naming the
// cheque, as a cancelled one is; never taken as printed.
void tst_chequenumbers::watchFollowsTheJobNotItsNumber()
{
    QFETCH(QString, change);
    QFETCH(QString, said);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    SecondSpooler spooler;
    QVERIFY(spooler.started);
    SpoolJobIdentity job;
    QVERIFY(jobLeftByKilledChild(spooler, &job));
    const QString listed = QStringLiteral("vellumo-pdf-%1 ").arg(job.jobId);
    QVERIFY(spooler.jobs(QStringLiteral("not-completed")).contains(listed));

    SetTimerInterval(ProgramTimer::SpoolerWatch, 20);
    if (change == QLatin1String("purged")) {
        WatchSpooledJob(job, QStringLiteral("000300"), Account, PrintHolderRef(m_screen.get()).sayer());
        spooler.purge();
        QVERIFY(!spooler.jobs(QStringLiteral("all")).contains(listed));
    } else {
        QVERIFY(spooler.restart(false));
        if (change == QLatin1String("another"))
            QCOMPARE(spooler.printOther(QStringLiteral("Cheque 000300"), true), job.jobId);
        WatchSpooledJob(job, QStringLiteral("000300"), Account, PrintHolderRef(m_screen.get()).sayer());
    }
    QTRY_COMPARE_WITH_TIMEOUT(WatchedSpoolJobs(), 0, 30000);
    QTRY_COMPARE(m_messages->seen.size(), 1);
    const QString text = m_messages->texts().first();
    QVERIFY2(text.contains(said.arg(job.jobId)), qPrintable(text));
    QCOMPARE(m_messages->seen.first().icon, QMessageBox::Warning);

    // Watched no more: the other job's end is never said of it.
}

void tst_chequenumbers::handOverCancelsOnlyItsOwnJob_data()
{
    QTest::addColumn<int>("change"); // 0 none, 1 its history wiped, 2 a new spooler in its place
    QTest::newRow("the spooler as it was") << 0;
    QTest::newRow("history wiped") << 1;
    QTest::newRow("another spooler in its place") << 2;
}

// A copy whose job could not be noted never goes, and the hand-over cancels
// the job it made. Its spooler starts again meanwhile and gives the job's
// number to another program's cheque: the cancel finds that the number no
// longer names the copy's job and leaves the other cheque in its queue. A
// spooler that did not change has the copy's job cancelled.
void tst_chequenumbers::handOverCancelsOnlyItsOwnJob()
{
    QFETCH(int, change);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    SecondSpooler spooler;
    QVERIFY(spooler.started);
    // This thread's hand-overs go to the second spooler.
    cupsSetServer(spooler.address().toUtf8().constData());
    auto back = qScopeGuard([] { cupsSetServer(nullptr); });

    SpoolJobIdentity made;
    int otherJob = 0;
    const SpoolAnswer answer = SpoolPdf(QByteArrayLiteral("%PDF-1.4\n"), QStringLiteral("vellumo-pdf"),
                                        QStringLiteral("Cheque 000310"), {}, nullptr, nullptr,
                                        [&](const SpoolJobIdentity &job) {
                                            made = job;
                                            if (change && spooler.restart(change == 2))
                                                otherJob = spooler.printOther(QStringLiteral("Cheque 000310"), true);
                                            return false;
                                        });
    QVERIFY(!answer.taken());
    QVERIFY(made.known());
    const QString madeListed = QStringLiteral("vellumo-pdf-%1 ").arg(made.jobId);
    const QString waiting = spooler.jobs(QStringLiteral("not-completed"));
    if (change == 0) {
        QVERIFY2(!waiting.contains(madeListed), qPrintable(waiting));
    } else {
        QCOMPARE(otherJob, made.jobId);
        QVERIFY2(waiting.contains(madeListed), qPrintable(spooler.jobs(QStringLiteral("all"))));
    }
}

// The states of the queue's jobs (of every state) that carry the title.
QList<ipp_jstate_t> jobsTitled(const QString &queue, const QString &title)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<ipp_jstate_t> titled;
    for (int i = 0; i < n; ++i)
        if (QString::fromUtf8(jobs[i].title) == title)
            titled << jobs[i].state;
    cupsFreeJobs(n, jobs);
    return titled;
}

void tst_chequenumbers::stalledPastTheLimitSettledByIdentity_data()
{
    QTest::addColumn<int>("afterMs"); // the stall, this long after the cheque began to go
    for (int ms : {0, 2, 5, 10, 20, 40})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(ms))) << ms;
}

// The spooler stalls (its daemon stopped) as the cheque goes, longer than
// its answer limit, and nobody presses Stop: the copy's connection is shut
// at the limit. A copy the spooler took whole is never said not printed:
// printed when it answered in time, else in doubt, and the row is settled
// by asking the spooler for the job by its identity once it runs again
// (recorded without a question when it printed; a job without its cheque
// is cancelled on No). One job of the cheque at the spooler, whatever came.
void tst_chequenumbers::stalledPastTheLimitSettledByIdentity()
{
    QFETCH(int, afterMs);
    const pid_t cupsd = daemonToSilence();
    if (!cupsd)
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    const QString queue = qEnvironmentVariable("VELLUMO_CUPS_QUEUE");
    const QString title = QStringLiteral("Cheque 0006%1").arg(30 + afterMs, 2, 10, QLatin1Char('0'));
    const qint64 number = title.right(6).toLongLong();
    const qsizetype before = jobsTitled(queue, title).size();
    SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, 1500);
    SetTimerInterval(ProgramTimer::SpoolerWaitShown, 600000); // nobody is shown Stop
    std::thread stopper;
    SetSpoolSendingHook([&stopper, cupsd, afterMs] {
        stopper = std::thread([cupsd, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            ::kill(cupsd, SIGSTOP);
        });
    });
    auto resume = qScopeGuard([&stopper, cupsd] {
        SetSpoolSendingHook({});
        if (stopper.joinable())
            stopper.join();
        ::kill(cupsd, SIGCONT);
    });

    const CopyOutcome outcome = PrintJobCopy(batchJob(m_account, number, QStringLiteral("Stalled Payee"), queue), nullptr);
    resume.dismiss();
    SetSpoolSendingHook({});
    QVERIFY(stopper.joinable());
    stopper.join();
    QVERIFY(::kill(cupsd, SIGCONT) == 0);
    // What the spooler holds once it settles: printed, or a job without its cheque.
    QList<ipp_jstate_t> jobs;
    QTRY_VERIFY_WITH_TIMEOUT((jobs = jobsTitled(queue, title)).size() == before + 1
                                 && jobs.last() != IPP_JSTATE_PROCESSING
                                 && (jobs.last() != IPP_JSTATE_PENDING || outcome.result != CopyOutcome::Printed),
                             60000);
    const bool tookIt = jobs.last() == IPP_JSTATE_COMPLETED;
    const QString said = QStringLiteral("%1 (%2), the spooler's job in state %3")
                             .arg(int(outcome.result))
                             .arg(outcome.error)
                             .arg(int(jobs.last()));
    QVERIFY2(outcome.result != CopyOutcome::NotPrinted || !tookIt, qPrintable(said));
    QVERIFY2(outcome.result != CopyOutcome::Printed || tookIt, qPrintable(said));
    if (outcome.result == CopyOutcome::InDoubt) {
        QCOMPARE(statusOf(number), PrintingStatus());
        m_messages->answerButton(QMessageBox::No);
        QVERIFY(settleAndSay());
        const QString texts = m_messages->texts().join('|');
        if (tookIt) // said from the spooler's answer, nothing asked
            QVERIFY2(m_messages->seen.size() == 1 && texts.contains(QStringLiteral("printed (or is printing now)")),
                     qPrintable(texts));
    }
    // Settled by what the spooler said of the job then: one still pending at
    // the first look may have printed before the settlement asked.
    const QList<ipp_jstate_t> after = jobsTitled(queue, title);
    QCOMPARE(after.size(), before + 1);
    const bool printedInTheEnd = after.last() == IPP_JSTATE_COMPLETED || after.last() == IPP_JSTATE_PROCESSING;
    QCOMPARE(statusOf(number), printedInTheEnd ? QStringLiteral("Printed") : QString());
}

void tst_chequenumbers::jobNumberComesBackBeforeTheChequeGoes_data()
{
    QTest::addColumn<QString>("moment"); // where the copy is held while its spooler starts again
    QTest::newRow("its job noted, its identity not yet asked") << "made";
    QTest::newRow("its identity checked, its first byte about to go") << "sending";
}

// Another program's copy has its job made and noted at its spooler, which
// then starts again without its history and gives the job's number to
// another cheque, held in its queue, before the copy's identity is asked
// (or before its first byte goes): libcups connects again unseen, and the
// number now names the other cheque's job. The copy never goes into that
// job, the register never names it, and the cheque is not recorded as
// printed: its number is free again.
void tst_chequenumbers::jobNumberComesBackBeforeTheChequeGoes()
{
    QFETCH(QString, moment);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    SecondSpooler spooler;
    QVERIFY(spooler.started);
    QProcess child;
    child.setProcessEnvironment(spooler.environment());
    QVERIFY(startChild(child, QStringLiteral("renumbered"), {moment}));
    QTRY_VERIFY_WITH_TIMEOUT(NotedJob().known(), 30000);
    const SpoolJobIdentity made = NotedJob();
    QVERIFY(spooler.restart(false));
    const int other = spooler.printOther(QStringLiteral("Cheque 000300"), true);
    QCOMPARE(other, made.jobId);
    child.write("go\n");
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAll()).trimmed();
    bool ended = false;
    const int outcome = said.section(QLatin1Char(' '), 0, 0).toInt(&ended);
    QVERIFY2(ended && outcome == CopyOutcome::NotPrinted, qPrintable(said));
    QCOMPARE(spooler.documentsOf(other), 1);
    QCOMPARE(spooler.stateOf(other), int(IPP_JSTATE_HELD)); // never cancelled by its number
    QVERIFY2(rows() == 0, qPrintable(QStringLiteral("%1; the row: %2").arg(said, statusOf(300))));
    QVERIFY(!NotedJob().known());
}

void tst_chequenumbers::jobLostBeforeTheChequeGoes_data()
{
    QTest::addColumn<bool>("locked"); // else the job is cancelled from outside
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("replaced"); // its row deleted and added again, another program's held cheque
    QTest::newRow("another program holds the write lock past the limit")
        << true << "could not be noted in the register; nothing was sent" << false;
    QTest::newRow("cancelled by another program before the first byte") << false << "did not take the cheque: "
                                                                         << false;
    QTest::newRow("cancelled, its row meanwhile another program's held cheque under the same key")
        << false << "did not take the cheque: " << true;
}

// A copy's job is made while another real program holds the database's
// write lock past the spooler's limit (its note cannot be written; the
// lock goes as the job is cancelled), or its job is cancelled by `cancel`
// as the cheque's first byte is about to go: the cheque never goes, the
// copy is said not printed with its reason, the job ends cancelled at the
// spooler, and the hold has ended: no row and no note of a job left. A
// row that another program deleted and added again under the same key,
// held for its own print, is never ended with it.
void tst_chequenumbers::jobLostBeforeTheChequeGoes()
{
    QFETCH(bool, locked);
    QFETCH(QString, said);
    QFETCH(bool, replaced);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    OwnQueue queue;
    QVERIFY(queue.made);
    SetPrintTargetHook({});
    SetTimerInterval(ProgramTimer::SpoolerWaitShown, 600000); // nobody is shown Stop
    OtherProcess other(m_env->folder());
    QVERIFY2(other.open(), qPrintable(other.error()));
    bool holding = false, sending = false;
    std::atomic_bool cancelling{false}, released{false};
    QTimer commit; // the other program ends its write once the job is being cancelled
    connect(&commit, &QTimer::timeout, [&] {
        if (holding && cancelling && !released) {
            other.runSql(QStringLiteral("COMMIT"));
            released = true;
        }
    });
    if (locked) {
        SetTimerInterval(ProgramTimer::SpoolerAnswerLimit, 1500);
        SetSpoolHandOverHook([&] { holding = other.runSql(QStringLiteral("BEGIN IMMEDIATE")).has_value(); });
        SetSpoolCancelHook([&] {
            cancelling = true;
            for (int i = 0; i < 1000 && !released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        commit.start(10);
    }
    SetSpoolSendingHook([&] {
        sending = true;
        if (!locked) // a program of its own, run from the hand-over's thread
            std::system(qPrintable(QStringLiteral("cancel -a %1").arg(queue.name)));
        if (replaced)
            for (const char *sql :
                 {"CREATE TEMP TABLE kept AS SELECT * FROM tblChequeDet WHERE cno = 840",
                  "DELETE FROM tblChequeDet WHERE cno = 840", "UPDATE kept SET cno = 841, party = 'Other Desk'",
                  "INSERT INTO tblChequeDet SELECT * FROM kept",
                  "INSERT INTO tblPrintReserve (CAutokey, owner) SELECT CAutokey, 'another-program' FROM kept"})
                QVERIFY(other.runSql(QLatin1String(sql)) == 1 || QByteArray(sql).startsWith("CREATE"));
    });
    auto release = qScopeGuard([&] {
        SetSpoolHandOverHook({});
        if (holding && !released)
            other.runSql(QStringLiteral("COMMIT"));
    });

    const CopyOutcome outcome = PrintJobCopy(batchJob(m_account, 840, QStringLiteral("Lost Job"), queue.name), nullptr);
    QCOMPARE(holding, locked);
    QCOMPARE(bool(released), locked);
    QCOMPARE(sending, !locked);
    QVERIFY2(outcome.result == CopyOutcome::NotPrinted && outcome.error.contains(said), qPrintable(outcome.error));
    QCOMPARE(rows(), replaced ? 1 : 0);
    if (replaced)
        QCOMPARE(RunSql(QStringLiteral("SELECT cno, party, status FROM tblChequeDet")).first().values(),
                 (QVariantList{841, QStringLiteral("Other Desk"), PrintingStatus()}));
    QVERIFY(!NotedJob().known());
    QTRY_COMPARE_WITH_TIMEOUT(jobsTitled(queue.name, QStringLiteral("Cheque 000840")),
                              QList<ipp_jstate_t>{IPP_JSTATE_CANCELED}, 30000);
}

void tst_chequenumbers::connectionClosedWithTheJobKept_data()
{
    QTest::addColumn<QString>("moment"); // where the middle copy is held
    QTest::addColumn<bool>("restarted"); // its spooler stopped and started, else its keep-alive ran out
    for (bool restarted : {true, false})
        for (const QString &moment : {QStringLiteral("made"), QStringLiteral("sending")})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(restarted ? "started again" : "keep-alive ran out",
                                                                  moment)))
                << moment << restarted;
}

// Another program prints three cheques as a batch run does; while the
// middle one's job is made (or its first byte about to go), the spooler
// closes the kept connection with the job kept: it is stopped and started
// again with its jobs, or its keep-alive runs out. Every cheque printed is
// recorded once, in a job that holds it once; the middle one is either
// printed so or said not printed, and then its job holds no cheque and
// will never print, and its number is free: nothing in doubt, no hold left.
void tst_chequenumbers::connectionClosedWithTheJobKept()
{
    QFETCH(QString, moment);
    QFETCH(bool, restarted);
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    QCOMPARE(m_account, 1); // the child prints on account 1
    SecondSpooler spooler(restarted ? QString() : QStringLiteral("Timeout 2"));
    QVERIFY(spooler.started);
    QProcess child;
    child.setProcessEnvironment(spooler.environment());
    QVERIFY(startChild(child, QStringLiteral("renumbered"), {moment, QStringLiteral("3")}));
    QTRY_VERIFY_WITH_TIMEOUT(NotedJob().known(), 30000);
    const SpoolJobIdentity made = NotedJob();
    QVERIFY(restarted ? spooler.restartKeepingJobs() : spooler.idleConnectionClosed());
    child.write("go\n");
    QVERIFY(child.waitForFinished(60000));
    const QStringList said = QString::fromUtf8(child.readAll()).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(said.size(), 3);
    int printed = 0;
    for (int i = 0; i < 3; ++i) {
        const QStringList parts = said.at(i).split(QLatin1Char(' '));
        QVERIFY2(parts.size() >= 2, qPrintable(said.at(i)));
        const int outcome = parts.at(0).toInt(), job = parts.at(1).toInt();
        if (outcome == CopyOutcome::Printed) {
            ++printed;
            QCOMPARE(statusOf(300 + i), QStringLiteral("Printed"));
            QVERIFY(i != 1 || job == made.jobId);
            QCOMPARE(spooler.documentsOf(job), 1);
            QTRY_COMPARE_WITH_TIMEOUT(spooler.stateOf(job), int(IPP_JSTATE_COMPLETED), 30000);
        } else {
            QVERIFY2(i == 1 && outcome == CopyOutcome::NotPrinted, qPrintable(said.at(i)));
            QVERIFY2(statusOf(300 + i).isEmpty(), qPrintable(statusOf(300 + i)));
            QVERIFY(spooler.documentsOf(made.jobId) <= 0);
            const int state = spooler.stateOf(made.jobId);
            QVERIFY2(state == 0 || state >= IPP_JSTATE_CANCELED, qPrintable(QString::number(state)));
        }
    }
    qInfo("%s", qPrintable(said.join(QLatin1String(" | "))));
    QCOMPARE(rows(), printed);
    QVERIFY(!NotedJob().known());
}

// A queue whose device fails at once aborts the job just after the
// spooler took the cheque whole: its answer to the cheque named the job
// still to print, so the copy is recorded printed and its number stays
// taken; the abort is then named with its cheque, for the user to see
// whether paper came out.
void tst_chequenumbers::backendFailingAtOnceIsNamed()
{
    if (!cupsAvailable())
        QSKIP("no private CUPS daemon (scripts/test.sh starts one)");
    OwnQueue queue;
    QVERIFY(watchedAtOnce(queue));
    QVERIFY(OwnQueue::run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue.name, QStringLiteral("-v"),
                                                      QStringLiteral("serial:/dev/vellumo-no-such-port"),
                                                      QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")}));
    const CopyOutcome taken = PrintJobCopy(batchJob(m_account, 204, QStringLiteral("Pier Goods"), queue.name), nullptr);
    QVERIFY2(taken.result == CopyOutcome::Printed, qPrintable(taken.error));
    QCOMPARE(statusOf(204), QStringLiteral("Printed"));
    QTRY_COMPARE_WITH_TIMEOUT(m_messages->seen.size(), 1, 30000);
    const QString text = m_messages->texts().first();
    QVERIFY2(text.contains(QStringLiteral("aborted the print of cheque 000204 of NBD-1001")), qPrintable(text));
    QCOMPARE(jobsTitled(queue.name, QStringLiteral("Cheque 000204")), QList<ipp_jstate_t>{IPP_JSTATE_ABORTED});
    QCOMPARE(statusOf(204), QStringLiteral("Printed"));
}

int main(int argc, char *argv[])
{
    if (argc >= 5 && qstrcmp(argv[1], ChildFlag) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_chequenumbers tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_chequenumbers.moc"

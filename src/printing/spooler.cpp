#include "printing/spooler.h"

#include "printing/spoolrequest.h"

#include "base/offthread.h"
#include "base/timers.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QPrintEngine>
#include <QPrinter>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace {

// The printer dialog keeps the CUPS options it chose on the printer's engine
// under this key (Qt's own, not exported).
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QString lastCupsError()
{
    const QString why = QString::fromUtf8(cupsLastErrorString());
    return why.isEmpty() ? QStringLiteral("The spooler gave no reason.") : why;
}

// Makes the queue's job with one Create-Job request that carries the job's
// options and asks for nothing back but the job's id: libcups' own call
// first reads the queue's whole description, thousands of small reads that
// each wait on a connection with a time limit. The job carries `uuid` as
// its identity, so a job whose answer was lost can be found again. 0, with
// the spooler's reason in `why`, when it did not make one; `*lost` when no
// answer came back at all (the spooler may have made it).
int CreateSpoolJob(http_t *http, const QByteArray &queue, const QByteArray &title, const SpoolOptions &options,
                   const QByteArray &uuid, QString *why, bool *lost)
{
    ipp_t *request = SpoolQueueRequest(IPP_OP_CREATE_JOB, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_URI, "job-uuid", nullptr, uuid.constData());
    QList<cups_option_t> list;
    list.reserve(options.size());
    for (const auto &o : options)
        list.append(cups_option_t{const_cast<char *>(o.first.constData()), const_cast<char *>(o.second.constData())});
    // Each option where the spooler looks for it: most are the job's, a few the request's.
    for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB})
        cupsEncodeOptions2(request, int(list.size()), list.isEmpty() ? nullptr : list.data(), group);
    ipp_t *response = cupsDoRequest(http, request, QByteArray("/printers/" + queue).constData());
    int job = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    // libcups keeps the answer's status and message as this thread's last error.
    if (job <= 0 && why)
        *why = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING
                   ? QStringLiteral("The spooler gave no job number.")
                   : lastCupsError();
    *lost = !response;
    ippDelete(response);
    return job;
}

// The job of the queue that carries `uuid`, among those not yet ended, on
// the connection given: 0 when there is none; nothing when the spooler did
// not answer.
std::optional<int> SpoolJobCarrying(http_t *http, const QByteArray &queue, const QByteArray &uuid)
{
    ipp_t *request = SpoolQueueRequest(IPP_OP_GET_JOBS, queue);
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    static const char *const wanted[] = {"job-id", "job-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    std::optional<int> found;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        found = 0;
        int id = 0;
        bool carries = false;
        auto keep = [&] {
            if (carries && id > 0)
                found = id;
            id = 0;
            carries = false;
        };
        for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            const char *name = ippGetName(a);
            if (ippGetGroupTag(a) != IPP_TAG_JOB || !name)
                keep(); // the end of one job's attributes
            else if (!qstrcmp(name, "job-id"))
                id = ippGetInteger(a, 0);
            else if (!qstrcmp(name, "job-uuid"))
                carries = uuid == QByteArray(ippGetString(a, 0, nullptr));
        }
        keep();
    }
    ippDelete(response);
    return found;
}

// The spooler's identity for job `job` (its job-uuid), asked on the
// connection given; empty when it named none, nothing when no answer came.
std::optional<QString> SpoolJobUuid(http_t *http, int job)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-uuid");
    ipp_t *response = cupsDoRequest(http, request, "/");
    std::optional<QString> uuid;
    if (response)
        uuid.emplace();
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-uuid", IPP_TAG_URI))
            uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return uuid;
}

// The spooler has neither closed the connection nor written to it since
// its last answer: the next request goes to the same spooler, not to one
// that libcups would quietly connect to again.
bool connectionStillOpen(http_t *http)
{
    const int fd = httpGetFd(http);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0;
}

// Connections whose last exchange ended whole, kept a short while for the
// next request: the copies of one print run reuse one connection instead of
// each opening its own. One is given out only to one user at a time, and
// only while the spooler has not closed it.
class IdleConnections
{
public:
    static IdleConnections &instance()
    {
        static IdleConnections *idle = new IdleConnections; // outlives every worker
        return *idle;
    }

    http_t *take()
    {
        const QByteArray server = serverKey();
        std::unique_lock<std::mutex> guard(m_lock);
        while (!m_idle.isEmpty()) {
            Idle one = m_idle.takeLast();
            guard.unlock();
            if (one.server == server && one.since.elapsed() < KeptMs && connectionStillOpen(one.http))
                return one.http;
            httpClose(one.http);
            guard.lock();
        }
        return nullptr;
    }

    void put(http_t *http)
    {
        httpSetTimeout(http, 0.0, nullptr, nullptr); // no user's wait any more
        Idle one{http, serverKey(), {}};
        one.since.start();
        std::unique_lock<std::mutex> guard(m_lock);
        m_idle.append(one);
        if (m_idle.size() <= MostKept)
            return;
        http_t *oldest = m_idle.takeFirst().http;
        guard.unlock();
        httpClose(oldest);
    }

private:
    static constexpr qint64 KeptMs = 2000; // well under any spooler's keep-alive
    static constexpr qsizetype MostKept = 2;

    struct Idle
    {
        http_t *http = nullptr;
        QByteArray server;
        QElapsedTimer since;
    };

    // Which spooler, as this thread's libcups would reach it.
    static QByteArray serverKey()
    {
        return QByteArray(cupsServer()) + ':' + QByteArray::number(ippPort()) + ':'
               + QByteArray::number(int(cupsEncryption()));
    }

    std::mutex m_lock;
    QList<Idle> m_idle;
};

class SpoolerConnection;

// Ends the wait of every connection whose user stopped waiting or whose
// limit passed, by shutting its socket down: the request waiting on it ends
// at once. libcups' own time limit cannot do it: besides its waits for an
// answer, it bounds every pause inside an answer being read, without asking
// whether to go on, so a spooler that pauses longer than it mid-answer (a
// busy one) has its answer dropped although it answered in time. So libcups
// is given a limit beyond the connection's, and this watch keeps the limit.
class ConnectionWatch
{
public:
    static ConnectionWatch &instance()
    {
        static ConnectionWatch *watch = new ConnectionWatch; // outlives every worker
        return *watch;
    }
    void add(SpoolerConnection *c)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_watched.append(c);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_all();
    }
    // Once removed, the connection's socket is never touched here again.
    void remove(SpoolerConnection *c)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_watched.removeOne(c);
    }

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    QList<SpoolerConnection *> m_watched;
    std::thread m_thread;
};

// A connection to the spooler of its own (libcups keeps one per thread),
// whose every wait gives up at `limitMs` in all or when `stop` is set. One
// the caller marks as ended whole goes back to the idle ones when it goes.
class SpoolerConnection
{
public:
    // `idleFirst`: an idle connection is taken when there is one. `address`:
    // the spooler at that address (see SpoolerAddress) rather than this
    // program's.
    SpoolerConnection(qint64 limitMs, const std::atomic_bool *stop, bool idleFirst = false,
                      const QString &address = QString())
        : m_limitMs(limitMs), m_stop(stop)
    {
        m_clock.start();
        m_http = idleFirst && address.isEmpty() ? IdleConnections::instance().take() : nullptr;
        m_reused = m_http != nullptr;
        QByteArray host(cupsServer());
        int port = ippPort();
        if (!address.isEmpty()) {
            // A socket's path as it is; "host:port" (the host may be an IPv6 address with colons).
            const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
            const bool withPort = !address.startsWith(QLatin1Char('/')) && colon > 0;
            host = (withPort ? address.left(colon) : address).toUtf8();
            if (withPort)
                port = address.mid(colon + 1).toInt();
        }
        if (!m_http)
            m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                  int(qBound(qint64(1000), limitMs, qint64(30000))), nullptr);
        if (!m_http)
            return;
        // libcups waits beyond the limit; the watch ends the wait at it.
        httpSetTimeout(m_http, double(limitMs) / 1000.0 + 1.0, &SpoolerConnection::stillWaiting, this);
        ConnectionWatch::instance().add(this);
    }
    ~SpoolerConnection()
    {
        if (!m_http)
            return;
        ConnectionWatch::instance().remove(this);
        if (m_whole && !m_gaveUp && !stopped())
            IdleConnections::instance().put(m_http);
        else
            httpClose(m_http);
    }
    SpoolerConnection(const SpoolerConnection &) = delete;
    SpoolerConnection &operator=(const SpoolerConnection &) = delete;

    http_t *http() const { return m_http; }
    bool gaveUp() const { return m_gaveUp; }
    // Its user stopped waiting, or its limit passed.
    bool expired() const { return stopped() || m_clock.elapsed() >= m_limitMs; }
    // The watch gives up on it: the request waiting on it ends now.
    void giveUp()
    {
        m_gaveUp = true;
        if (const int fd = httpGetFd(m_http); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    bool stopped() const { return m_stop && m_stop->load(); }
    // Taken from the idle ones rather than newly opened.
    bool reused() const { return m_reused; }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Its last exchange ended whole: it may serve the next request.
    void endedWhole() { m_whole = true; }

private:
    static int stillWaiting(http_t *, void *self)
    {
        auto *c = static_cast<SpoolerConnection *>(self);
        if (c->expired()) {
            c->m_gaveUp = true;
            return 0;
        }
        return 1;
    }

    http_t *m_http = nullptr;
    QElapsedTimer m_clock;
    qint64 m_limitMs = 0;
    const std::atomic_bool *m_stop = nullptr;
    std::atomic_bool m_gaveUp{false};
    bool m_reused = false;
    bool m_whole = false;
};

void ConnectionWatch::run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (m_watched.isEmpty())
            m_wake.wait(hold);
        for (SpoolerConnection *c : std::as_const(m_watched))
            if (!c->gaveUp() && c->expired())
                c->giveUp();
        m_wake.wait_for(hold, std::chrono::milliseconds(20));
    }
}

QString silentSpooler(const QString &queue)
{
    return QStringLiteral("The printer \"%1\" (its spooler) did not answer.").arg(queue);
}

// Runs `work` on a thread of its own and gives its result back on the
// window's thread: waited for here (the window's events go on) until it
// ends, or until the user stops waiting — then `late` gets it when it ends.
template <typename T>
struct OffThread
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    T result{};
    std::function<void(const T &)> late;
};

struct WatchedJob
{
    SpoolJobIdentity job;
    QString chequeNumber;
    QString accountLabel;
    int unanswered = 0; // asks the spooler could not answer, one after another
    std::function<void(const QString &)> say; // the print's holder says what became of the job
};

struct JobAnswer
{
    SpoolJobState state = SpoolJobState::Unknown;
    QString reason;
    QString uuid;         // the job's identity, as the spooler's list of jobs names it
    bool another = false; // the number names another job now: the watched one is no longer known
    bool dropped = false; // the spooler no longer has the job at all, and never said it printed
};

QList<JobAnswer> watchedJobStates(const QList<SpoolJobIdentity> &jobs, const std::atomic_bool *stop);

// Asks the spooler about the watched jobs at the watch interval, only while
// any is watched, all of them in one request round off the window's thread;
// a round never starts while the last one or its messages are still at work.
class SpoolWatcher : public QObject
{
public:
    static SpoolWatcher &instance()
    {
        static SpoolWatcher *watcher = new SpoolWatcher;
        return *watcher;
    }

    void watch(const WatchedJob &job)
    {
        m_jobs << job;
        if (!m_busy && !m_timer.isActive())
            m_timer.start(TimerInterval(ProgramTimer::SpoolerWatch));
    }
    int count() const { return int(m_jobs.size()); }

private:
    SpoolWatcher()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { ask(); });
    }

    void ask()
    {
        m_busy = true;
        QList<SpoolJobIdentity> ids;
        for (const WatchedJob &j : std::as_const(m_jobs))
            ids << j.job;
        QPointer<SpoolWatcher> self(this);
        RunOffThread([self, ids](const std::atomic_bool *stop) {
            const QList<JobAnswer> answers = watchedJobStates(ids, stop);
            if (QCoreApplication *app = ProgramEnding() ? nullptr : QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [self, ids, answers] {
                        if (self)
                            self->answered(ids, answers);
                    },
                    Qt::QueuedConnection);
        });
    }

    void answered(const QList<SpoolJobIdentity> &ids, const QList<JobAnswer> &answers)
    {
        // A spooler that stops answering about a job for this long is given
        // up on, and the user is told the job is no longer watched.
        const int giveUpAfter = qMax(3, int(TimerInterval(ProgramTimer::SpoolerAnswerLimit)
                                            / qMax(1, TimerInterval(ProgramTimer::SpoolerWatch))));
        QList<WatchedJob> lost, unwatched, forgotten, dropped;
        QList<JobAnswer> why;
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            qsizetype i = -1;
            for (qsizetype k = 0; k < ids.size() && i < 0; ++k)
                if (ids.at(k).uuid == it->job.uuid && ids.at(k).spooler == it->job.spooler)
                    i = k;
            if (i < 0) {
                ++it;
                continue;
            }
            const JobAnswer &a = answers.at(i);
            bool ends = a.state == SpoolJobState::Done;
            if (a.another) {
                forgotten << *it;
                ends = true;
            } else if (a.dropped) {
                dropped << *it;
                ends = true;
            } else if (a.state == SpoolJobState::Cancelled || a.state == SpoolJobState::Aborted) {
                lost << *it;
                why << a;
                ends = true;
            } else if (a.state == SpoolJobState::Waiting) {
                it->unanswered = 0;
            } else if (++it->unanswered >= giveUpAfter) {
                unwatched << *it;
                ends = true;
            }
            it = ends ? m_jobs.erase(it) : it + 1;
        }
        for (qsizetype i = 0; i < lost.size(); ++i) {
            const WatchedJob &j = lost.at(i);
            j.say(LostSpoolJobMessage(j.job.jobId, j.job.queue, j.chequeNumber, j.accountLabel, why.at(i).state,
                                      why.at(i).reason));
        }
        for (const WatchedJob &j : std::as_const(unwatched))
            j.say(UnwatchedSpoolJobMessage(j.job.jobId, j.job.queue, j.chequeNumber, j.accountLabel));
        for (const WatchedJob &j : std::as_const(forgotten))
            j.say(ForgottenSpoolJobMessage(j.job.jobId, j.job.queue, j.chequeNumber, j.accountLabel));
        for (const WatchedJob &j : std::as_const(dropped))
            j.say(DroppedSpoolJobMessage(j.job.jobId, j.job.queue, j.chequeNumber, j.accountLabel));
        m_busy = false;
        if (!m_jobs.isEmpty())
            m_timer.start(TimerInterval(ProgramTimer::SpoolerWatch));
    }

    QList<WatchedJob> m_jobs;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace

SpoolOptions PageSpoolOptions(const QPageLayout &page, const QByteArray &media)
{
    SpoolOptions options;
    options.append({QByteArray("media"), media.isEmpty() ? page.pageSize().key().toUtf8() : media});
    options.append({QByteArray("sides"), QByteArray("one-sided")});
    if (page.orientation() == QPageLayout::Landscape)
        options.append({QByteArray("landscape"), QByteArray()});
    return options;
}

SpoolOptions DialogSpoolOptions(const QPrinter &printer)
{
    SpoolOptions options;
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList chosen = engine->property(CupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            options.append({chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8()});
    }
    return options;
}

namespace {
// A hook tests set on the window's thread while a spooler worker may call
// it: read and set under a lock, called from a copy.
template <typename F>
class GuardedHook
{
public:
    void set(std::function<F> hook)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_hook = std::move(hook);
    }
    std::function<F> get() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_hook;
    }

private:
    mutable std::mutex m_lock;
    std::function<F> m_hook;
};

GuardedHook<void()> &sendingHook()
{
    static GuardedHook<void()> hook;
    return hook;
}

GuardedHook<void()> &cancelHook()
{
    static GuardedHook<void()> hook;
    return hook;
}

GuardedHook<void()> &jobMadeHook()
{
    static GuardedHook<void()> hook;
    return hook;
}
} // namespace

namespace {
// Where a hand-over stands, between the worker that sends the cheque and the
// window whose user may stop waiting: whichever moves it first decides.
constexpr int HandOverPending = 0, HandOverSending = 1, HandOverStopped = 2;
} // namespace

namespace {

// The copy's PDF, painted on the window's thread while the spooler makes its
// job: given once, whole or not at all (empty: it could not be painted).
struct PaintedPdf
{
    std::mutex lock;
    std::condition_variable given;
    std::optional<QByteArray> pdf;

    void give(QByteArray bytes)
    {
        const std::lock_guard<std::mutex> hold(lock);
        pdf = std::move(bytes);
        given.notify_all();
    }
    // The PDF once given, while the wait is not stopped and within `limitMs`.
    std::optional<QByteArray> await(const std::atomic_bool *stop, qint64 limitMs)
    {
        QElapsedTimer waited;
        waited.start();
        std::unique_lock<std::mutex> hold(lock);
        while (!pdf && !(stop && stop->load()) && waited.elapsed() < limitMs)
            given.wait_for(hold, std::chrono::milliseconds(20));
        return pdf;
    }
};

// Notes the job the spooler made where it must be known before the cheque
// goes, within `msLeft`; false when it was not noted.
using NoteJob = std::function<bool(const SpoolJobIdentity &job, qint64 msLeft)>;

// Where the job is noted: `write` off the window's thread (the register's
// note, whose wait for the disk goes on while the job's identity is asked
// and the cheque is still painted), `tell` once the cheque is painted
// whole. Either one failing cancels the job.
struct JobNotes
{
    NoteJob write;
    NoteJob tell;
};

class SpoolerConnection;
// What the spooler on `connection` says of the job (see AskSpoolJob).
SpoolJobReport reportOn(SpoolerConnection &connection, const SpoolJobIdentity &job, const QString &title = QString());

SpoolAnswer spoolCopy(PaintedPdf &painted, const QString &queue, const QString &title, const SpoolOptions &options,
                      const std::atomic_bool *stop, std::atomic_int *handOver, const JobNotes &notes);

// Cancels the job on `connection` only while its number still names it
// there, as its identity says: the cancel names the job by number alone, so
// it goes on the connection the identity was checked on, and only while the
// spooler kept that connection (one restarted meanwhile may have given the
// number to another job). What the spooler says of the job afterwards.
SpoolJobReport cancelOwnJob(SpoolerConnection &connection, const SpoolJobIdentity &job, const QString &title = QString());

} // namespace

SpoolAnswer SpoolPdf(const QByteArray &pdf, const QString &queue, const QString &title, const SpoolOptions &options,
                     const std::atomic_bool *stop, std::atomic_int *handOver,
                     const std::function<bool(const SpoolJobIdentity &)> &jobMade)
{
    PaintedPdf painted;
    painted.give(pdf);
    JobNotes notes;
    if (jobMade)
        notes.tell = [&jobMade](const SpoolJobIdentity &job, qint64) { return jobMade(job); };
    return spoolCopy(painted, queue, title, options, stop, handOver, notes);
}

QString SpoolerAddress()
{
    const QString server = QString::fromUtf8(cupsServer());
    return server.startsWith(QLatin1Char('/')) ? server : QStringLiteral("%1:%2").arg(server).arg(ippPort());
}

namespace {

SpoolAnswer spoolCopy(PaintedPdf &painted, const QString &queue, const QString &title, const SpoolOptions &options,
                      const std::atomic_bool *stop, std::atomic_int *handOver, const JobNotes &notes)
{
    SpoolAnswer answer;
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    if (name.isEmpty()) {
        answer.error = QStringLiteral("No printer is chosen.");
        return answer;
    }
    const qint64 limit = TimerInterval(ProgramTimer::SpoolerAnswerLimit);
    std::optional<SpoolerConnection> kept(std::in_place, limit, stop, true);
    // A new connection in place of the kept one, within what is left of the limit.
    auto reconnect = [&]() {
        if (kept->gaveUp() || kept->stopped() || kept->elapsed() >= limit)
            return false;
        const qint64 left = limit - kept->elapsed();
        kept.reset();
        kept.emplace(left, stop);
        return kept->http() != nullptr;
    };
    const QByteArray docName = title.toUtf8();
    // The job carries the program's own identity from its request on: one
    // whose answer is lost on the way is found by it, never made twice and
    // never taken for another's job.
    QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).prepend("urn:uuid:");
    QString refused;
    bool lost = false;
    int job = kept->http() ? CreateSpoolJob(kept->http(), name, docName, options, uuid, &refused, &lost) : 0;
    // No answer (a kept connection the spooler had just dropped fails its
    // first request; any connection may fail once the spooler answered):
    // asked on a new connection for a job of that identity, and only where
    // there is none for the job once more. A job made without its cheque
    // never prints.
    if (job <= 0 && (lost || kept->reused()) && reconnect()) {
        std::optional<int> found = 0;
        if (lost)
            found = SpoolJobCarrying(kept->http(), name, uuid);
        if (found && *found > 0) {
            job = *found;
        } else if (found && !kept->gaveUp()) {
            uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).prepend("urn:uuid:");
            job = CreateSpoolJob(kept->http(), name, docName, options, uuid, &refused, &lost);
        }
    }
    if (!kept->http()) {
        answer.error = QStringLiteral("The printer \"%1\" did not take the cheque: its spooler cannot be reached.")
                           .arg(queue);
        return answer;
    }
    if (job <= 0) {
        // Only the job was asked for, without the cheque: nothing can print.
        answer.error = kept->gaveUp() ? silentSpooler(queue)
                                      : QStringLiteral("The printer \"%1\" did not take the cheque: %2")
                                            .arg(queue, refused);
        return answer;
    }
    const QString stoppedBeforeSending =
        QStringLiteral("Waiting for the printer \"%1\" was stopped before the cheque was sent to it.").arg(queue);
    // The job this copy made, known by the identity it was given: its
    // number alone may name another's job by the time of a cancel.
    SpoolJobIdentity made{SpoolerAddress(), queue, job, QString::fromUtf8(uuid)};
    auto cancelJob = [&] {
        SpoolerConnection cancel(TimerInterval(ProgramTimer::SpoolerAnswerLimit), stop);
        cancelOwnJob(cancel, made);
    };
    // The job as it is known beyond doubt: its number comes back, its identity never.
    answer.job.spooler = SpoolerAddress();
    answer.job.queue = queue;
    answer.job.jobId = job;
    // The job is noted in the register while the spooler is asked for its
    // identity, under the identity it was made with: that note counts only
    // once the spooler names the same one (one naming another is not this
    // job, and the cheque never goes). The note is written before any byte
    // of the cheque goes.
    struct Noting
    {
        std::mutex lock;
        std::condition_variable done;
        std::optional<bool> noted;
    };
    std::shared_ptr<Noting> noting;
    if (notes.write) {
        noting = std::make_shared<Noting>();
        RunOffThread([noting, write = notes.write, made, msLeft = limit - kept->elapsed()](const std::atomic_bool *) {
            const bool noted = write(made, msLeft);
            const std::lock_guard<std::mutex> hold(noting->lock);
            noting->noted = noted;
            noting->done.notify_all();
        });
    }
    // Waited for before anything goes on (the write gives up with the hand-over).
    const auto notedMeanwhile = [&noting] {
        if (!noting)
            return true;
        std::unique_lock<std::mutex> hold(noting->lock);
        noting->done.wait(hold, [&noting] { return noting->noted.has_value(); });
        return *noting->noted;
    };
    if (const std::function<void()> hook = jobMadeHook().get())
        hook();
    // The job's number counts only while it names the job of the program's
    // own identity, whichever connection answered: libcups itself connects
    // again, unseen, to a spooler that dropped the kept connection, and one
    // started again may have given the number to another program's job.
    const auto namesMade = [&](const std::optional<QString> &named) {
        return named && named->toUtf8() == uuid;
    };
    // The job could not be found as the one made: the cheque never goes,
    // and the job is cancelled wherever its number still names it.
    const auto unnamed = [&] {
        cancelJob();
        answer.error = kept->gaveUp() || kept->stopped()
                           ? silentSpooler(queue)
                           : QStringLiteral("The printer \"%1\" did not take the cheque: its spooler did not name the "
                                            "job it made for it.")
                                 .arg(queue);
        return answer;
    };
    std::optional<QString> named = SpoolJobUuid(kept->http(), job);
    // Its answer lost: asked again on a new connection.
    if (!named && reconnect())
        named = SpoolJobUuid(kept->http(), job);
    const bool notedAsMade = notedMeanwhile();
    if (!namesMade(named))
        return unnamed();
    answer.job.uuid = made.uuid;
    // No byte of the cheque goes before its job is noted: a job that cannot
    // be noted goes, and the cheque never.
    const auto noted = [&](bool done) {
        if (done)
            return true;
        cancelJob();
        answer.error = handOver && handOver->load() == HandOverStopped
                           ? stoppedBeforeSending
                           : QStringLiteral("The printer's job for the cheque could not be noted in the register; "
                                            "nothing was sent to the printer \"%1\".")
                                 .arg(queue);
        return false;
    };
    if (!noted(notedAsMade))
        return answer;
    // The cheque painted meanwhile; one that could not be painted (or not in
    // time) never goes, and neither does its job.
    const std::optional<QByteArray> pdf = painted.await(stop, limit - kept->elapsed());
    if (!pdf || pdf->isEmpty()) {
        cancelJob();
        answer.error = pdf ? QStringLiteral("The cheque could not be painted; nothing was sent to the printer \"%1\".")
                                 .arg(queue)
                           : stoppedBeforeSending;
        return answer;
    }
    if (!noted(!notes.tell || notes.tell(answer.job, limit - kept->elapsed())))
        return answer;
    // The wait was given up before the cheque went: the job goes, the cheque never.
    if (int before = HandOverPending; handOver && !handOver->compare_exchange_strong(before, HandOverSending)) {
        cancelJob();
        answer.error = stoppedBeforeSending;
        return answer;
    }
    if (const std::function<void()> hook = sendingHook().get())
        hook();
    // The spooler closed the kept connection meanwhile (started again, or
    // its keep-alive ran out while the cheque was painted and noted): the
    // cheque goes on a new one, only while the number still names its job.
    if (!connectionStillOpen(kept->http()) && !(reconnect() && namesMade(SpoolJobUuid(kept->http(), job))))
        return unnamed();
    bool sent = cupsStartDocument(kept->http(), name.constData(), job, docName.constData(), CUPS_FORMAT_PDF, 1)
                == HTTP_STATUS_CONTINUE;
    // From the first byte of the cheque on, a silent spooler may still print it.
    answer.unknown = true;
    sent = sent && cupsWriteRequestData(kept->http(), pdf->constData(), size_t(pdf->size())) == HTTP_STATUS_CONTINUE;
    // The answer itself, not the thread's last status, which an answer lost
    // on the way leaves as the last request's.
    ipp_t *response = cupsGetResponse(kept->http(), QByteArray("/printers/" + name).constData());
    bool finished = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    QString why = response || !sent ? lastCupsError() : QStringLiteral("its answer was lost on the way.");
    // A job cancelled (by another program) before its cheque came is
    // answered as gladly as any other: its state says the cheque was
    // dropped, never taken.
    if (ipp_attribute_t *state = finished ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
        state && (ippGetInteger(state, 0) == IPP_JSTATE_CANCELED || ippGetInteger(state, 0) == IPP_JSTATE_ABORTED)) {
        finished = false;
        why = QStringLiteral("its job was cancelled before the cheque reached it.");
    }
    ippDelete(response);
    if (sent && finished && !kept->gaveUp()) {
        answer.unknown = false;
        answer.jobId = job;
        kept->endedWhole();
        return answer;
    }
    if (kept->gaveUp()) {
        answer.error = silentSpooler(queue);
        return answer;
    }
    // The spooler said no, or its answer was lost on the way: what it holds
    // of the job, asked by the job's identity on a connection of its own,
    // decides. A job that holds the cheque whole was taken, and is never
    // cancelled as refused.
    SpoolerConnection asked(TimerInterval(ProgramTimer::SpoolerAnswerLimit), stop);
    const SpoolJobReport holds = reportOn(asked, answer.job);
    if (holds.now == SpoolJobNow::Printed || holds.now == SpoolJobNow::Queued) {
        answer.unknown = false;
        answer.jobId = job;
        return answer;
    }
    answer.error = QStringLiteral("The printer \"%1\" did not take the cheque: %2")
                       .arg(queue, holds.now == SpoolJobNow::NotPrinted && !holds.reason.isEmpty() ? holds.reason : why);
    if (holds.now == SpoolJobNow::NotPrinted) {
        answer.unknown = false;
    } else if (holds.now == SpoolJobNow::Receiving) {
        // The half-made job is cancelled, on the connection that found it
        // the cheque's, so nothing prints.
        answer.unknown = cancelOwnJob(asked, answer.job).now != SpoolJobNow::NotPrinted;
    }
    return answer;
}

} // namespace

namespace {

// Calls a worker hands to the window's thread and waits for (a write on the
// window's database connection): run wherever the window's thread waits for
// that worker, or from its events. A call not begun when its worker gives
// up never runs.
class WindowCalls
{
public:
    // On the worker: runs `call` on the window's thread and gives its
    // result; nothing once `giveUp` says so before the call began.
    std::optional<bool> run(std::function<bool()> call, const std::function<bool()> &giveUp)
    {
        auto one = std::make_shared<Call>();
        one->call = std::move(call);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_pending.append(one);
        }
        if (const std::function<void()> wake = wakeFunction())
            wake();
        if (QCoreApplication *app = ProgramEnding() ? nullptr : QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [self = m_self.lock()] {
                if (self)
                    self->runPending();
            }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> hold(m_lock);
        while (!one->result) {
            if (!one->running && giveUp()) {
                m_pending.removeOne(one);
                return std::nullopt;
            }
            m_done.wait_for(hold, std::chrono::milliseconds(20));
        }
        return one->result;
    }

    // On the window's thread: runs the calls waiting.
    void runPending()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_pending.isEmpty()) {
            const std::shared_ptr<Call> one = m_pending.takeFirst();
            one->running = true;
            hold.unlock();
            const bool result = one->call();
            hold.lock();
            one->result = result;
            m_done.notify_all();
        }
    }

    bool pending()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return !m_pending.isEmpty();
    }

    // Told when a call waits, so a wait of the window's thread runs it.
    void setWake(std::function<void()> wake)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_wake = std::move(wake);
    }

    static std::shared_ptr<WindowCalls> make()
    {
        auto calls = std::shared_ptr<WindowCalls>(new WindowCalls);
        calls->m_self = calls;
        return calls;
    }

private:
    WindowCalls() = default;

    struct Call
    {
        std::function<bool()> call;
        bool running = false;
        std::optional<bool> result;
    };

    std::function<void()> wakeFunction()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_wake;
    }

    std::mutex m_lock;
    std::condition_variable m_done;
    QList<std::shared_ptr<Call>> m_pending;
    std::function<void()> m_wake;
    std::weak_ptr<WindowCalls> m_self;
};

// The windows prints were started from, innermost last.
QList<QPointer<QWidget>> &startedFromWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Runs `work` off the window's thread and waits for it here, the window's
// events going on; `meanwhile` runs here first, while the work goes on, and
// the calls `calls` gets from the work run here whenever they come.
// Quick work shows nothing; work the spooler keeps waiting shows a window
// with `text` and Stop. Nothing when the user stopped: then
// `stop` is set when `stopEndsWork`, and otherwise the work goes on and
// `late` gets its result on the window's thread when it ends.
template <typename T>
std::optional<T> waitOffThread(std::function<T(const std::atomic_bool *stop)> work, const QString &text,
                               bool stopEndsWork, std::function<void(const T &)> late = {},
                               const std::function<void()> &meanwhile = {},
                               const std::shared_ptr<WindowCalls> &calls = nullptr)
{
    auto state = std::make_shared<OffThread<T>>();
    state->late = std::move(late);
    if (calls)
        calls->setWake([state] {
            const std::lock_guard<std::mutex> hold(state->lock);
            state->finished.notify_all();
        });
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    const std::shared_ptr<std::atomic_bool> stop =
        RunOffThread([state, waiting, work = std::move(work)](const std::atomic_bool *stopped) mutable {
            T result = work(stopped);
            // Once the program ends nothing more goes to the window's thread.
            QCoreApplication *app = ProgramEnding() ? nullptr : QCoreApplication::instance();
            {
                std::lock_guard<std::mutex> hold(state->lock);
                state->result = std::move(result);
                state->done = true;
                state->finished.notify_all();
                if (app && state->abandoned) {
                    if (state->late)
                        QMetaObject::invokeMethod(app, [state] { state->late(state->result); }, Qt::QueuedConnection);
                } else if (app) {
                    QMetaObject::invokeMethod(app, [waiting] {
                        if (waiting)
                            waiting->quit();
                    }, Qt::QueuedConnection);
                }
            }
            // What the late answer keeps (a waiting hold) is let go on the
            // window's thread, never here.
            if (app)
                QMetaObject::invokeMethod(app, [kept = std::move(state)] { Q_UNUSED(kept); }, Qt::QueuedConnection);
        });

    // The caller's own part, done while the work goes on.
    if (meanwhile)
        meanwhile();
    // Quick answers (the usual case) are waited for without an event loop,
    // the work's calls run meanwhile.
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::unique_lock<std::mutex> hold(state->lock);
        for (;;) {
            if (calls && calls->pending()) {
                hold.unlock();
                calls->runPending();
                hold.lock();
            }
            if (state->done)
                return state->result;
            if (!state->finished.wait_until(hold, until,
                                            [&] { return state->done || (calls && calls->pending()); }))
                break;
        }
    }
    // Shown over the print's window (else the one active now), but the child
    // of none: a window that closes while this waits (one in front, or the
    // print's own) never takes the Stop along. It is deleted here, once the
    // wait is over.
    const QPointer<QWidget> over = PrintStartedFromWindow() ? PrintStartedFromWindow() : QApplication::activeWindow();
    QPointer<QProgressDialog> window = new QProgressDialog(text, QStringLiteral("Stop"), 0, 0, nullptr);
    window->setObjectName(QStringLiteral("SpoolerWait"));
    window->setWindowTitle(QStringLiteral("Printing"));
    window->setWindowModality(Qt::ApplicationModal);
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->setMinimumDuration(std::numeric_limits<int>::max());
    window->reset();
    window->hide();
    QTimer::singleShot(TimerInterval(ProgramTimer::SpoolerWaitShown), window, [window, over, state] {
        std::lock_guard<std::mutex> hold(state->lock);
        if (state->done || !window)
            return;
        if (over && over->isVisible()) {
            window->winId();
            if (QWindow *handle = window->windowHandle())
                handle->setTransientParent(over->windowHandle());
            window->adjustSize();
            window->move(over->geometry().center() - window->rect().center());
        }
        window->show();
    });
    QObject::connect(window, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    {
        std::unique_lock<std::mutex> hold(state->lock);
        if (!state->done) {
            hold.unlock();
            loop.exec();
        }
    }
    delete window.data();
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->done)
        return state->result;
    state->abandoned = true;
    if (stopEndsWork)
        stop->store(true);
    return std::nullopt;
}

// One printer of the spooler's list: its exact name and default paper.
struct ListedPrinter
{
    QString name;
    QByteArray media;
};

// The paper the spooler names, by its standard name or an older one.
QSizeF paperSizeMm(const QByteArray &media)
{
    if (media.isEmpty())
        return QSizeF();
    const pwg_media_t *size = pwgMediaForPWG(media.constData());
    if (!size)
        size = pwgMediaForLegacy(media.constData());
    if (!size)
        size = pwgMediaForPPD(media.constData());
    return size && size->width > 0 && size->length > 0 ? QSizeF(size->width / 100.0, size->length / 100.0) : QSizeF();
}

// The spooler's printers (and classes) with their default paper, in one request.
QList<ListedPrinter> listPrinters(http_t *http)
{
    QList<ListedPrinter> listed;
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"printer-name", "media-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    ListedPrinter one;
    auto keep = [&] {
        if (!one.name.isEmpty())
            listed << one;
        one = ListedPrinter();
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !name) {
            keep(); // the end of one printer's attributes
            continue;
        }
        if (!qstrcmp(name, "printer-name"))
            one.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        else if (!qstrcmp(name, "media-default"))
            one.media = QByteArray(ippGetString(a, 0, nullptr));
    }
    keep();
    ippDelete(response);
    return listed;
}

// The printer asked for, as the waiting window and the messages name it.
QString askedFor(const QString &named, const QString &current)
{
    return !named.isEmpty() ? named : !current.isEmpty() ? current : QStringLiteral("the printer");
}

// What the spooler says of the printer a copy goes to (see FindSpoolerPrinter).
SpoolerPrinter findPrinter(const QString &named, const QString &current, const std::atomic_bool *stop)
{
    SpoolerPrinter found;
    const qint64 limit = qMin<qint64>(10000, TimerInterval(ProgramTimer::SpoolerAnswerLimit));
    std::optional<SpoolerConnection> kept(std::in_place, limit, stop, true);
    QList<ListedPrinter> listed = kept->http() ? listPrinters(kept->http()) : QList<ListedPrinter>();
    // A kept connection the spooler has just dropped lists nothing: asked
    // once more on a new one, within what is left of the limit.
    if (listed.isEmpty() && kept->reused() && !kept->gaveUp() && !kept->stopped() && kept->elapsed() < limit) {
        const qint64 left = limit - kept->elapsed();
        kept.reset();
        kept.emplace(left, stop);
        listed = kept->http() ? listPrinters(kept->http()) : QList<ListedPrinter>();
    }
    SpoolerConnection &connection = *kept;
    // No spooler at all answers at once: a copy may still go to a file.
    if (!connection.http())
        return found;
    auto silent = [&] {
        found.error = silentSpooler(askedFor(named, current));
        return found;
    };
    if (connection.gaveUp())
        return silent();
    found.reached = true;
    auto listedAs = [&listed](const QString &queue) -> const ListedPrinter * {
        // A name "queue/instance" is its queue's, with the instance's own options.
        const QString name = queue.section(QLatin1Char('/'), 0, 0);
        for (const ListedPrinter &p : listed)
            if (!name.isEmpty() && p.name == name)
                return &p;
        return nullptr;
    };
    QString queue = named;
    const ListedPrinter *printer = listedAs(queue);
    if (!printer) {
        queue = current;
        printer = listedAs(queue);
    }
    if (!printer) {
        const char *byDefault = cupsGetDefault2(connection.http());
        if (connection.gaveUp())
            return silent();
        queue = QString::fromUtf8(byDefault ? byDefault : "");
        printer = listedAs(queue);
    }
    if (!printer)
        return found;
    connection.endedWhole();
    found.queue = queue;
    found.media = printer->media;
    found.paperMm = paperSizeMm(printer->media);
    return found;
}

GuardedHook<void(const QString &)> &questionHook()
{
    static GuardedHook<void(const QString &)> hook;
    return hook;
}

} // namespace

namespace {
GuardedHook<void()> &handOverHook()
{
    static GuardedHook<void()> hook;
    return hook;
}
} // namespace

void SetSpoolHandOverHook(std::function<void()> hook)
{
    handOverHook().set(std::move(hook));
}

void SetSpoolSendingHook(std::function<void()> hook)
{
    sendingHook().set(std::move(hook));
}

void SetSpoolCancelHook(std::function<void()> hook)
{
    cancelHook().set(std::move(hook));
}

void SetSpoolJobMadeHook(std::function<void()> hook)
{
    jobMadeHook().set(std::move(hook));
}

SpoolAnswer SpoolPdfWaiting(const QByteArray &pdf, const QString &queue, const QString &title,
                            const SpoolOptions &options, const QString &what, SpoolFollow follow)
{
    return SpoolPaintedWaiting([pdf] { return pdf; }, queue, title, options, what, std::move(follow));
}

SpoolAnswer SpoolPaintedWaiting(const std::function<QByteArray()> &paint, const QString &queue, const QString &title,
                                const SpoolOptions &options, const QString &what, SpoolFollow follow)
{
    if (const std::function<void()> hook = handOverHook().get())
        hook();
    auto handOver = std::make_shared<std::atomic_int>(HandOverPending);
    // The job is written to the register off the window's thread while the
    // cheque is painted, then noted on the window's thread, where its hold
    // is; the worker waits for each (within its limit, until Stop) before it
    // sends the cheque.
    const std::shared_ptr<WindowCalls> calls = WindowCalls::make();
    const auto giveUpWithin = [handOver](qint64 msLeft) {
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        return std::function<bool()>([handOver, waited, msLeft] {
            return handOver->load() == HandOverStopped || waited->elapsed() >= msLeft;
        });
    };
    JobNotes notes;
    if (follow.jobMade) {
        if (follow.writeJob)
            notes.write = [giveUpWithin, writeJob = std::move(follow.writeJob)](const SpoolJobIdentity &job,
                                                                                qint64 msLeft) {
                return writeJob(job, giveUpWithin(msLeft));
            };
        notes.tell = [calls, giveUpWithin, jobMade = std::move(follow.jobMade)](const SpoolJobIdentity &job,
                                                                                qint64 msLeft) {
            return calls->run([jobMade, job] { return jobMade(job); }, giveUpWithin(msLeft)).value_or(false);
        };
    }
    auto painted = std::make_shared<PaintedPdf>();
    const std::optional<SpoolAnswer> answer = waitOffThread<SpoolAnswer>(
        [painted, queue, title, options, handOver, notes](const std::atomic_bool *stop) {
            return spoolCopy(*painted, queue, title, options, stop, handOver.get(), notes);
        },
        QStringLiteral("Handing %1 to the printer \"%2\"...\nThe printer's spooler has not answered yet.").arg(what, queue),
        false, std::move(follow.lateAnswer), [&paint, &painted] { painted->give(paint()); }, calls);
    if (answer)
        return *answer;
    SpoolAnswer stopped;
    // Stopped before the cheque went (the job was being made): it never goes.
    if (int before = HandOverPending; handOver->compare_exchange_strong(before, HandOverStopped)) {
        stopped.error = QStringLiteral("Waiting for the printer \"%1\" was stopped before the cheque was sent to it: "
                                       "it was not printed.")
                            .arg(queue);
        return stopped;
    }
    // Stopped once the cheque was on its way: whatever the spooler says later goes to the late answer.
    stopped.unknown = true;
    stopped.answerFollows = true;
    stopped.error = QStringLiteral("Waiting for the printer \"%1\" was stopped after the cheque was sent to it, before "
                                   "its spooler answered.")
                        .arg(queue);
    return stopped;
}

void AskSpoolerPrinterNames(QObject *context, std::function<void(const SpoolerPrinterNames &)> answered)
{
    QPointer<QObject> alive(context);
    RunOffThread([alive, answered = std::move(answered)](const std::atomic_bool *stop) {
        SpoolerPrinterNames found;
        const qint64 limit = qMin<qint64>(10000, TimerInterval(ProgramTimer::SpoolerAnswerLimit));
        QElapsedTimer asked;
        asked.start();
        const SpoolerConnection connection(limit, stop);
        const QList<ListedPrinter> listed = connection.http() ? listPrinters(connection.http()) : QList<ListedPrinter>();
        // A spooler that takes the connection's whole limit without taking
        // it is as silent as one that stops answering after it.
        if (connection.gaveUp() || (!connection.http() && asked.elapsed() >= limit))
            found.error = QStringLiteral("The printers' spooler did not answer: the list of printers could not be read.");
        for (const ListedPrinter &p : listed)
            found.names << p.name;
        if (QCoreApplication *app = ProgramEnding() ? nullptr : QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [alive, answered, found] {
                if (alive)
                    answered(found);
            }, Qt::QueuedConnection);
    });
}

void SetSpoolerQuestionHook(std::function<void(const QString &named)> hook)
{
    questionHook().set(std::move(hook));
}

struct SpoolerPrinterAhead
{
    QString named;
    QString current;
    std::mutex lock;
    std::condition_variable answered;
    std::optional<SpoolerPrinter> answer;
    std::shared_ptr<std::atomic_bool> stop;
};

std::shared_ptr<SpoolerPrinterAhead> AskSpoolerPrinterAhead(const QString &named, const QString &current)
{
    if (const std::function<void(const QString &)> hook = questionHook().get())
        hook(named);
    auto ahead = std::make_shared<SpoolerPrinterAhead>();
    ahead->named = named;
    ahead->current = current;
    ahead->stop = RunOffThread([ahead](const std::atomic_bool *stop) {
        SpoolerPrinter found = findPrinter(ahead->named, ahead->current, stop);
        const std::lock_guard<std::mutex> hold(ahead->lock);
        ahead->answer = std::move(found);
        ahead->answered.notify_all();
    });
    return ahead;
}

SpoolerPrinter FindSpoolerPrinter(const QString &named, const QString &current)
{
    return FindSpoolerPrinter(named, current, nullptr);
}

SpoolerPrinter FindSpoolerPrinter(const QString &named, const QString &current,
                                  const std::shared_ptr<SpoolerPrinterAhead> &ahead)
{
    // A question asked ahead for other printers is not this one's answer.
    const bool asked = ahead && ahead->named == named && ahead->current == current;
    if (asked) {
        const std::lock_guard<std::mutex> hold(ahead->lock);
        if (ahead->answer)
            return *ahead->answer;
    } else if (const std::function<void(const QString &)> hook = questionHook().get()) {
        hook(named);
    }
    const QString shown = askedFor(named, current);
    const std::optional<SpoolerPrinter> found = waitOffThread<SpoolerPrinter>(
        [named, current, ahead = asked ? ahead : nullptr](const std::atomic_bool *stop) {
            if (!ahead)
                return findPrinter(named, current, stop);
            // The answer asked ahead, waited for here; a stopped wait stops its question too.
            std::unique_lock<std::mutex> hold(ahead->lock);
            while (!ahead->answer) {
                if (stop && stop->load()) {
                    ahead->stop->store(true);
                    return SpoolerPrinter();
                }
                ahead->answered.wait_for(hold, std::chrono::milliseconds(20));
            }
            return *ahead->answer;
        },
        QStringLiteral("Waiting for the printer \"%1\"...\nThe printer's spooler has not answered yet.").arg(shown), true);
    if (found)
        return *found;
    SpoolerPrinter stopped;
    stopped.error = QStringLiteral("Waiting for the printer \"%1\" was stopped: its spooler did not answer. Nothing was "
                                   "printed.")
                        .arg(shown);
    return stopped;
}

namespace {

// What an ending state of the spooler's is to the program.
SpoolJobState stateOf(int ippState)
{
    switch (ippState) {
    case IPP_JSTATE_CANCELED:
        return SpoolJobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return SpoolJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return SpoolJobState::Done;
    default:
        return SpoolJobState::Waiting;
    }
}

// Asks about one job on the connection given. With `uuid`, the job by that
// number counts only while it carries that identity: one that carries
// another sets *another, and none at all *dropped (the spooler forgot the
// job: purged, or its spool cleared).
SpoolJobState jobStateOn(const SpoolerConnection &connection, int jobId, QString *reason,
                         const QString &uuid = QString(), bool *another = nullptr, bool *dropped = nullptr)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-message", "job-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(connection.http(), request, "/");
    SpoolJobState state = SpoolJobState::Unknown;
    const auto carried = [&]() {
        ipp_attribute_t *u = ippFindAttribute(response, "job-uuid", IPP_TAG_URI);
        return u ? QString::fromUtf8(ippGetString(u, 0, nullptr)) : QString();
    };
    if (connection.gaveUp()) {
        // No answer in time: asked again at the next round.
    } else if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING && !uuid.isEmpty()
               && carried() != uuid) {
        if (another)
            *another = true;
    } else if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = stateOf(ippGetInteger(a, 0));
        if (reason)
            if (ipp_attribute_t *m = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT))
                *reason = QString::fromUtf8(ippGetString(m, 0, nullptr));
    } else if (response && ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
        // A job followed by its identity was seen unended at the last round:
        // gone now, it was dropped, not printed. Asked by number alone, it is
        // long gone from the spooler's history.
        if (!uuid.isEmpty() && dropped)
            *dropped = true;
        else
            state = SpoolJobState::Done;
    }
    ippDelete(response);
    return state;
}

// A short limit for a question about jobs: the watcher asks again at its next round.
qint64 jobQuestionLimit()
{
    return qMin<qint64>(10000, TimerInterval(ProgramTimer::SpoolerAnswerLimit));
}

// The spooler's jobs not yet ended (pending, held, printing, stopped), of
// every queue, by id, in one request; nothing when it did not answer.
std::optional<QHash<int, JobAnswer>> unendedJobs(const SpoolerConnection &connection)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    static const char *const wanted[] = {"job-id", "job-state", "job-state-message", "job-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    ipp_t *response = cupsDoRequest(connection.http(), request, "/");
    std::optional<QHash<int, JobAnswer>> jobs;
    if (response && !connection.gaveUp() && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        jobs.emplace();
        int id = 0;
        JobAnswer one;
        auto keep = [&] {
            if (id > 0)
                jobs->insert(id, one);
            id = 0;
            one = JobAnswer();
        };
        for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            const char *name = ippGetName(a);
            if (ippGetGroupTag(a) != IPP_TAG_JOB || !name) {
                keep(); // the end of one job's attributes
                continue;
            }
            if (!qstrcmp(name, "job-id"))
                id = ippGetInteger(a, 0);
            else if (!qstrcmp(name, "job-state"))
                one.state = stateOf(ippGetInteger(a, 0));
            else if (!qstrcmp(name, "job-state-message"))
                one.reason = QString::fromUtf8(ippGetString(a, 0, nullptr));
            else if (!qstrcmp(name, "job-uuid"))
                one.uuid = QString::fromUtf8(ippGetString(a, 0, nullptr));
        }
        keep();
    }
    ippDelete(response);
    return jobs;
}

// What each watched job's spooler says of it, one connection per spooler:
// the jobs it still has at work in one request, and only those it no longer
// lists (ended since the last round) asked about one by one. A job counts
// only by its identity: a number that names another job now says the
// watched one is no longer known (`another`). Unknown for a job its spooler
// did not answer about within the limit or once `stop` is set.
QList<JobAnswer> watchedJobStates(const QList<SpoolJobIdentity> &jobs, const std::atomic_bool *stop)
{
    QList<JobAnswer> answers(jobs.size());
    QStringList spoolers;
    for (const SpoolJobIdentity &job : jobs)
        if (!spoolers.contains(job.spooler))
            spoolers << job.spooler;
    for (const QString &spooler : std::as_const(spoolers)) {
        SpoolerConnection connection(jobQuestionLimit(), stop, false, spooler);
        if (!connection.http())
            continue;
        const std::optional<QHash<int, JobAnswer>> unended = unendedJobs(connection);
        if (!unended)
            continue;
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            const SpoolJobIdentity &job = jobs.at(i);
            if (job.spooler != spooler)
                continue;
            if (const auto at = unended->constFind(job.jobId); at != unended->constEnd()) {
                answers[i] = *at;
                answers[i].state = SpoolJobState::Waiting;
                answers[i].another = at->uuid != job.uuid;
            } else if (!connection.gaveUp() && !connection.stopped()) {
                answers[i].state = jobStateOn(connection, job.jobId, &answers[i].reason, job.uuid, &answers[i].another,
                                              &answers[i].dropped);
            }
        }
    }
    return answers;
}

} // namespace

SpoolJobState SpoolJobStateOf(int jobId, QString *reason, const std::atomic_bool *stop)
{
    SpoolerConnection connection(jobQuestionLimit(), stop);
    if (!connection.http())
        return SpoolJobState::Unknown;
    return jobStateOn(connection, jobId, reason);
}

namespace {

// The queue's own name ("queue/instance" belongs to its queue).
QByteArray queueName(const QString &queue)
{
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// A job known beyond doubt by its identity, or one an earlier version noted
// without it, known by its number, its title and its queue only (`title`).
bool canBeAskedAbout(const SpoolJobIdentity &job, const QString &title)
{
    return job.known() || (job.jobId > 0 && job.uuid.isEmpty() && !title.isEmpty() && !job.queue.isEmpty());
}

// What the spooler on `connection` says of the job by its number, which is
// the job only while it carries the job's identity (for an earlier
// version's note: its title, on its queue); on the calling thread.
SpoolJobReport reportOn(SpoolerConnection &connection, const SpoolJobIdentity &job, const QString &title)
{
    SpoolJobReport report;
    if (!canBeAskedAbout(job, title)) {
        report.now = SpoolJobNow::NotKnown;
        return report;
    }
    if (!connection.http())
        return report;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(job.jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-uuid",          "job-state",           "job-state-message",
                                         "job-state-reasons", "number-of-documents", "job-name",
                                         "job-printer-uri"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 7, nullptr, wanted);
    ipp_t *response = cupsDoRequest(connection.http(), request, "/");
    const auto text = [&response](const char *name, ipp_tag_t tag) {
        ipp_attribute_t *a = ippFindAttribute(response, name, tag);
        return a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
    };
    // Only the job that carries the identity is the cheque's: the number
    // may name another job now. A note without identity can only be
    // matched as the earlier version made it: its title on its queue.
    const auto isTheJob = [&] {
        if (!job.uuid.isEmpty())
            return text("job-uuid", IPP_TAG_URI) == job.uuid;
        return text("job-name", IPP_TAG_NAME) == title
               && text("job-printer-uri", IPP_TAG_URI)
                      .endsWith(QStringLiteral("/printers/") + QString::fromUtf8(queueName(job.queue)));
    };
    if (!response || connection.gaveUp()) {
        // No answer: NoAnswer.
    } else if (ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
        report.now = SpoolJobNow::NotKnown; // gone from its history
    } else if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        if (!state || !isTheJob()) {
            report.now = SpoolJobNow::NotKnown;
        } else {
            switch (ippGetInteger(state, 0)) {
            case IPP_JSTATE_COMPLETED:
            case IPP_JSTATE_PROCESSING:
                report.now = SpoolJobNow::Printed;
                break;
            case IPP_JSTATE_CANCELED:
            case IPP_JSTATE_ABORTED:
                report.now = SpoolJobNow::NotPrinted;
                break;
            default: { // pending, held, stopped: it may still print once it has its cheque
                bool incoming = false;
                if (ipp_attribute_t *r = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
                    incoming = ippContainsString(r, "job-incoming");
                ipp_attribute_t *documents = ippFindAttribute(response, "number-of-documents", IPP_TAG_INTEGER);
                report.now = incoming || (documents && ippGetInteger(documents, 0) == 0) ? SpoolJobNow::Receiving
                                                                                         : SpoolJobNow::Queued;
                break;
            }
            }
            report.reason = text("job-state-message", IPP_TAG_TEXT).trimmed();
        }
    }
    ippDelete(response);
    return report;
}

// The job where it can be found, with the connection that found it: the
// spooler at the address noted with it first, then, when that one does not
// know it (no longer answers there, or another spooler answers there now),
// this program's own spooler, as the workstation reaches it now; from that
// one only a job that carries the noted identity counts. What the noted
// spooler said stands when the job is found at neither.
struct FoundJob
{
    std::unique_ptr<SpoolerConnection> connection;
    SpoolJobReport report;
};
FoundJob findJob(const SpoolJobIdentity &job, const QString &title, const std::atomic_bool *stop)
{
    FoundJob found;
    found.connection = std::make_unique<SpoolerConnection>(jobQuestionLimit(), stop, false, job.spooler);
    found.report = reportOn(*found.connection, job, title);
    const QString present = SpoolerAddress();
    const bool elsewhere = !job.spooler.isEmpty() && job.spooler != present;
    if (!elsewhere || !job.known() || found.connection->stopped()
        || (found.report.now != SpoolJobNow::NoAnswer && found.report.now != SpoolJobNow::NotKnown))
        return found;
    auto here = std::make_unique<SpoolerConnection>(jobQuestionLimit(), stop, false, present);
    const SpoolJobReport there = reportOn(*here, job);
    if (there.now == SpoolJobNow::NoAnswer || there.now == SpoolJobNow::NotKnown)
        return found;
    found.connection = std::move(here);
    found.report = there;
    return found;
}

// The cancel of a job found the cheque's on `connection` (see cancelOwnJob).
SpoolJobReport cancelFound(SpoolerConnection &connection, const SpoolJobIdentity &job, const QString &title)
{
    if (!connectionStillOpen(connection.http()))
        return SpoolJobReport();
    cupsCancelJob2(connection.http(), queueName(job.queue).constData(), job.jobId, 0);
    return reportOn(connection, job, title);
}

SpoolJobReport cancelOwnJob(SpoolerConnection &connection, const SpoolJobIdentity &job, const QString &title)
{
    const SpoolJobReport found = reportOn(connection, job, title);
    if (found.now != SpoolJobNow::Queued && found.now != SpoolJobNow::Receiving)
        return found;
    if (const std::function<void()> hook = cancelHook().get())
        hook();
    return cancelFound(connection, job, title);
}

SpoolJobReport askWaiting(const SpoolJobIdentity &job, std::function<SpoolJobReport(const std::atomic_bool *)> work)
{
    const std::optional<SpoolJobReport> report = waitOffThread<SpoolJobReport>(
        std::move(work),
        QStringLiteral("Asking the printer \"%1\" about job %2...\nThe printer's spooler has not answered yet.")
            .arg(job.queue)
            .arg(job.jobId),
        true);
    return report.value_or(SpoolJobReport());
}

} // namespace

SpoolJobReport AskSpoolJob(const SpoolJobIdentity &job, const QString &earlierTitle)
{
    if (!canBeAskedAbout(job, earlierTitle))
        return SpoolJobReport{SpoolJobNow::NotKnown, QString()};
    return askWaiting(job, [job, earlierTitle](const std::atomic_bool *stop) {
        return findJob(job, earlierTitle, stop).report;
    });
}

SpoolJobReport CancelSpoolJob(const SpoolJobIdentity &job, const QString &earlierTitle)
{
    if (!canBeAskedAbout(job, earlierTitle))
        return SpoolJobReport{SpoolJobNow::NotKnown, QString()};
    return askWaiting(job, [job, earlierTitle](const std::atomic_bool *stop) {
        // Only the cheque's own job is cancelled: its number must still name
        // it. The cancel names the job by number alone, so it goes on the
        // connection its identity was checked on, and only while the spooler
        // kept that connection: one restarted meanwhile (its numbers given
        // out again) gets no cancel.
        FoundJob found = findJob(job, earlierTitle, stop);
        if (found.report.now != SpoolJobNow::Queued && found.report.now != SpoolJobNow::Receiving)
            return found.report;
        if (const std::function<void()> hook = cancelHook().get())
            hook();
        return cancelFound(*found.connection, job, earlierTitle);
    });
}

PrintStartedFrom::PrintStartedFrom(QWidget *window)
{
    startedFromWindows().append(QPointer<QWidget>(window));
}

PrintStartedFrom::~PrintStartedFrom()
{
    startedFromWindows().removeLast();
}

QWidget *PrintStartedFromWindow()
{
    const QList<QPointer<QWidget>> &windows = startedFromWindows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (QWidget *w = windows.at(i).data(); w && w->window()->isVisible())
            return w->window();
    return nullptr;
}

void WatchSpooledJob(const SpoolJobIdentity &job, const QString &chequeNumber, const QString &accountLabel,
                     std::function<void(const QString &)> say)
{
    if (job.known() && say)
        SpoolWatcher::instance().watch(WatchedJob{job, chequeNumber, accountLabel, 0, std::move(say)});
}

int WatchedSpoolJobs()
{
    return SpoolWatcher::instance().count();
}

QString UnwatchedSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                                 const QString &accountLabel)
{
    return QStringLiteral("The printer \"%1\" has not answered for a long time about the print of cheque %2%3 "
                          "(job %4); it is no longer watched.\nIf no paper came out, look at the printer's queue; "
                          "if the cheque did not print, cancel it in the register.")
        .arg(queue, chequeNumber, accountLabel.isEmpty() ? QString() : QStringLiteral(" of %1").arg(accountLabel))
        .arg(jobId);
}

QString ForgottenSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                                 const QString &accountLabel)
{
    return QStringLiteral("The printer \"%1\" no longer knows its job %2, the print of cheque %3%4: the job number "
                          "names another job now (its spooler's history was cleared).\nIf no paper came out, the "
                          "cheque did not print: cancel it in the register.")
        .arg(queue)
        .arg(jobId)
        .arg(chequeNumber, accountLabel.isEmpty() ? QString() : QStringLiteral(" of %1").arg(accountLabel));
}

QString DroppedSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber,
                               const QString &accountLabel)
{
    const QString cheque = accountLabel.isEmpty() ? chequeNumber : QStringLiteral("%1 of %2").arg(chequeNumber, accountLabel);
    return QStringLiteral("The printer \"%1\" lost the print of cheque %2 (job %3): its spooler no longer has the job "
                          "and never said it printed (the job was removed, or the spooler started again without its "
                          "jobs).\nIf no paper came out, the cheque did not print: cancel it in the register.")
        .arg(queue, cheque, QString::number(jobId));
}

QString LostSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber, const QString &accountLabel,
                            SpoolJobState state, const QString &reason)
{
    const QString what = state == SpoolJobState::Aborted ? QStringLiteral("aborted") : QStringLiteral("cancelled");
    QString text = QStringLiteral("The printer \"%1\" %2 the print of cheque %3%4 (job %5)")
                       .arg(queue, what, chequeNumber,
                            accountLabel.isEmpty() ? QString() : QStringLiteral(" of %1").arg(accountLabel))
                       .arg(jobId);
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral(": %1").arg(reason.trimmed());
    text += QStringLiteral(".\nIf no paper came out, the cheque did not print: cancel it in the register.");
    return text;
}

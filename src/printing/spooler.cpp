#include "printing/spooler.h"

#include "base/timers.h"
#include "widgets/messages.h"

#include <QFile>
#include <QList>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <QTimer>

#include <cups/cups.h>

namespace {

// The printer dialog keeps the CUPS options it chose on the printer's engine
// under this key (Qt's own, not exported).
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QString lastCupsError()
{
    const QString why = QString::fromUtf8(cupsLastErrorString());
    return why.isEmpty() ? QStringLiteral("The spooler gave no reason.") : why;
}

struct WatchedJob
{
    int jobId = 0;
    QString queue;
    QString chequeNumber;
    QString accountLabel;
    int unanswered = 0; // asks the spooler could not answer, one after another
};

// Asks the spooler about the watched jobs, one short request each, only
// while any is watched; a tick never runs again while its message is up.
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
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void tick()
    {
        m_busy = true;
        QList<WatchedJob> lost;
        QList<std::pair<SpoolJobState, QString>> why;
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            QString reason;
            const SpoolJobState state = SpoolJobStateOf(it->jobId, &reason);
            // A spooler that stops answering for long is given up on: the
            // job can no longer be told about.
            const bool gone = state == SpoolJobState::Unknown && ++it->unanswered >= 60;
            if (state == SpoolJobState::Cancelled || state == SpoolJobState::Aborted) {
                lost << *it;
                why << std::pair{state, reason};
            }
            if (state == SpoolJobState::Waiting)
                it->unanswered = 0;
            if (state == SpoolJobState::Done || state == SpoolJobState::Cancelled || state == SpoolJobState::Aborted
                || gone)
                it = m_jobs.erase(it);
            else
                ++it;
        }
        for (qsizetype i = 0; i < lost.size(); ++i) {
            const WatchedJob &j = lost.at(i);
            ShowMessage(LostSpoolJobMessage(j.jobId, j.queue, j.chequeNumber, j.accountLabel, why.at(i).first,
                                            why.at(i).second),
                        QMessageBox::Ok, QString(), QMessageBox::Warning, nullptr);
        }
        m_busy = false;
        if (!m_jobs.isEmpty())
            m_timer.start(TimerInterval(ProgramTimer::SpoolerWatch));
    }

    QList<WatchedJob> m_jobs;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace

SpoolOptions SpoolOptionsFor(const QPrinter &printer)
{
    SpoolOptions options;
    const QPageLayout layout = printer.pageLayout();
    options.append({QByteArray("media"), layout.pageSize().key().toUtf8()});
    options.append({QByteArray("sides"), QByteArray("one-sided")});
    if (layout.orientation() == QPageLayout::Landscape)
        options.append({QByteArray("landscape"), QByteArray()});
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList chosen = engine->property(CupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            options.append({chosen.at(i).toUtf8(), chosen.at(i + 1).toUtf8()});
    }
    return options;
}

SpoolAnswer SpoolPdfFile(const QString &file, const QString &queue, const QString &title, const SpoolOptions &options)
{
    SpoolAnswer answer;
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    if (name.isEmpty()) {
        answer.error = QStringLiteral("No printer is chosen.");
        return answer;
    }
    QList<cups_option_t> list;
    list.reserve(options.size());
    for (const auto &o : options)
        list.append(cups_option_t{const_cast<char *>(o.first.constData()), const_cast<char *>(o.second.constData())});
    answer.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(file).constData(),
                                  title.toUtf8().constData(), int(list.size()), list.isEmpty() ? nullptr : list.data());
    if (answer.jobId <= 0) {
        answer.jobId = 0;
        answer.error = QStringLiteral("The printer \"%1\" did not take the cheque: %2").arg(queue, lastCupsError());
    }
    return answer;
}

SpoolJobState SpoolJobStateOf(int jobId, QString *reason)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    SpoolJobState state = SpoolJobState::Unknown;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
            switch (ippGetInteger(a, 0)) {
            case IPP_JSTATE_CANCELED:
                state = SpoolJobState::Cancelled;
                break;
            case IPP_JSTATE_ABORTED:
                state = SpoolJobState::Aborted;
                break;
            case IPP_JSTATE_COMPLETED:
                state = SpoolJobState::Done;
                break;
            default:
                state = SpoolJobState::Waiting;
                break;
            }
        }
        if (reason)
            if (ipp_attribute_t *m = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT))
                *reason = QString::fromUtf8(ippGetString(m, 0, nullptr));
    } else if (response && ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
        state = SpoolJobState::Done; // long gone from the spooler's history
    }
    ippDelete(response);
    return state;
}

void WatchSpooledJob(int jobId, const QString &queue, const QString &chequeNumber, const QString &accountLabel)
{
    if (jobId > 0)
        SpoolWatcher::instance().watch(WatchedJob{jobId, queue, chequeNumber, accountLabel, 0});
}

int WatchedSpoolJobs()
{
    return SpoolWatcher::instance().count();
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

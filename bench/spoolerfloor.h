#pragma once
// What the benchmarks that hand copies to the private spooler share: the
// spooler's queue held still while copies go to it, and the least a copy
// handed over costs (its page painted in memory and handed over bare), for
// the floors measured beside the program's own prints.
#include "printing/painter.h"
#include "printing/placement.h"
#include "printing/spooler.h"
#include "printing/spoolrequest.h"

#include <QBuffer>
#include <QList>
#include <QPainter>
#include <QPdfWriter>

#include <cups/cups.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace bench {

// The least a copy handed to the spooler costs: its page painted into a PDF
// in memory, and the PDF handed over on one plain connection by a Create-Job
// request carrying only the page's options, then the document.
class BareSpooler
{
public:
    BareSpooler(const QString &queue, const SpoolerPrinter &printer, const QString &feed) : m_queue(queue.toUtf8())
    {
        m_layout = FeedPageLayout(QPageSize(printer.paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                  feed);
        m_options = PageSpoolOptions(m_layout, printer.media);
        const QRectF page = m_layout.fullRect(QPageLayout::Point);
        m_pageTwips = QSizeF(page.width() * 20, page.height() * 20);
        m_feed = feed;
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }
    ~BareSpooler()
    {
        if (m_http)
            httpClose(m_http);
    }
    BareSpooler(const BareSpooler &) = delete;
    BareSpooler &operator=(const BareSpooler &) = delete;

    bool copy(const PrintForm &form)
    {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            pdf.setResolution(1200);
            pdf.setPageLayout(m_layout);
            QPainter painter(&pdf);
            PaintChequeItems(painter, PlaceCheque(form, m_feed, m_pageTwips), pdf.resolution(), pdf.resolution());
        }
        if (!m_http)
            return false;
        ipp_t *request = SpoolQueueRequest(IPP_OP_CREATE_JOB, m_queue);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "Cheque");
        QList<cups_option_t> list;
        for (const auto &o : std::as_const(m_options))
            list.append(
                cups_option_t{const_cast<char *>(o.first.constData()), const_cast<char *>(o.second.constData())});
        cupsEncodeOptions2(request, int(list.size()), list.data(), IPP_TAG_JOB);
        ipp_t *response = cupsDoRequest(m_http, request, "/printers/" + m_queue);
        ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        const int job = id ? ippGetInteger(id, 0) : 0;
        ippDelete(response);
        if (job <= 0)
            return false;
        bool sent = cupsStartDocument(m_http, m_queue.constData(), job, "Cheque", CUPS_FORMAT_PDF, 1)
                    == HTTP_STATUS_CONTINUE;
        sent = sent && cupsWriteRequestData(m_http, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
        return cupsFinishDocument(m_http, m_queue.constData()) <= IPP_STATUS_OK_CONFLICTING && sent;
    }

private:
    QByteArray m_queue;
    QPageLayout m_layout;
    SpoolOptions m_options;
    QSizeF m_pageTwips;
    QString m_feed;
    http_t *m_http = nullptr;
};

// The private spooler's queue (its daemon's environment set), held still
// while a benchmark hands it copies: the queue takes each job but prints
// none, so its filters neither compete for the processors nor fill the
// output folder; the jobs made meanwhile are purged between timings. The
// queue is left as it was found: a queue found held (another benchmark's,
// or an operator's) stays held, and jobs it held already stay, so a later
// resume never prints another run's thousands of copies, nor drops them.
class HeldQueue
{
public:
    HeldQueue() : m_queue(qEnvironmentVariable("VELLUMO_CUPS_QUEUE").toUtf8())
    {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || m_queue.isEmpty())
            return;
        const std::optional<bool> held = heldNow();
        if (!held)
            return;
        m_foundHeld = *held;
        m_ready = m_foundHeld || printerRequest(IPP_OP_PAUSE_PRINTER);
        m_before = lastJobId();
    }
    ~HeldQueue()
    {
        if (m_ready) {
            purge();
            if (!m_foundHeld)
                printerRequest(IPP_OP_RESUME_PRINTER);
        }
    }
    HeldQueue(const HeldQueue &) = delete;
    HeldQueue &operator=(const HeldQueue &) = delete;

    bool ready() const { return m_ready; }
    QString queue() const { return QString::fromUtf8(m_queue); }
    // The jobs made since the queue was held here that it still holds,
    // each purged; the count is of those that hold a document (a job whose
    // making the spooler answered on a connection it dropped meanwhile is
    // asked for again, and the first one, empty, never prints).
    int purge()
    {
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        int held = 0;
        for (int i = 0; i < count; ++i)
            if (jobs[i].id > m_before) {
                cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), jobs[i].id, 1);
                held += jobs[i].size > 0 ? 1 : 0;
            }
        cupsFreeJobs(count, jobs);
        return held;
    }

private:
    bool printerRequest(ipp_op_t op)
    {
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, SpoolQueueRequest(op, m_queue), "/admin/"));
        return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    }
    // Whether the queue is stopped (held); nothing when it does not answer.
    std::optional<bool> heldNow()
    {
        ipp_t *request = SpoolQueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, m_queue);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
        ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        ipp_attribute_t *state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        const std::optional<bool> held =
            state ? std::optional<bool>(ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) : std::nullopt;
        ippDelete(response);
        return held;
    }
    // The highest job id the queue has given out, ended jobs included.
    int lastJobId()
    {
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.constData(), 0, CUPS_WHICHJOBS_ALL);
        int last = 0;
        for (int i = 0; i < count; ++i)
            last = std::max(last, jobs[i].id);
        cupsFreeJobs(count, jobs);
        return last;
    }

    QByteArray m_queue;
    bool m_ready = false;
    bool m_foundHeld = false;
    int m_before = 0; // jobs up to this id were there before
};

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench

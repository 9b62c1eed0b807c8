#pragma once
// A request about one of the spooler's queues, from this program's user: the
// program's hand-over and the tests and benchmarks that hold a queue still
// (pause, resume, its jobs) build it the same way. Header-only, so whoever
// includes it links libcups itself.
#include <QByteArray>

#include <cups/cups.h>

inline ipp_t *SpoolQueueRequest(ipp_op_t op, const QByteArray &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.constData());
    ipp_t *request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

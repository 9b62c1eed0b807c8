#pragma once
// A printer spooler's job as it is known beyond doubt. Its number alone is a
// handle that comes back: numbers start again when a spooler's history is
// cleared, and another spooler (another computer of the same name) gives
// out the same ones. The spooler's own identity for the job (its job-uuid)
// and the spooler's address say which job it is.
#include <QString>

struct SpoolJobIdentity
{
    QString spooler; // the spooler's address: its socket's path, or "host:port"
    QString queue;   // the printer the job went to
    int jobId = 0;   // the spooler's number for it
    QString uuid;    // the spooler's identity for it ("urn:uuid:...")

    // Enough to act on the job: its number and its identity.
    bool known() const { return jobId > 0 && !uuid.isEmpty(); }
};

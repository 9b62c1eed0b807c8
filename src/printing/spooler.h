#pragma once
// The system's spooler (CUPS), spoken to through libcups: a copy is handed
// over as a PDF file and counts as printed only when the spooler answers
// with a job id; its reason is kept when it refuses. A job it took is
// watched while the program runs, and one it later cancels or aborts is
// named to the user with its cheque number.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QPrinter;
class QWidget;

using SpoolOptions = QList<QPair<QByteArray, QByteArray>>;

struct SpoolAnswer
{
    int jobId = 0;  // the spooler's job; 0 when it did not take the file
    QString error;  // the spooler's reason when it did not
    bool taken() const { return jobId > 0; }
};

// The options that keep the printed page as painted: the printer's paper by
// its name, one-sided, the page's orientation, and whatever the printer
// dialog chose for this printer.
SpoolOptions SpoolOptionsFor(const QPrinter &printer);

// Hands the PDF file to the queue (a name "queue/instance" goes to its
// queue) as one job with this title.
SpoolAnswer SpoolPdfFile(const QString &file, const QString &queue, const QString &title,
                         const SpoolOptions &options);

// What the spooler says of a job now.
enum class SpoolJobState { Waiting, Done, Cancelled, Aborted, Unknown };
SpoolJobState SpoolJobStateOf(int jobId, QString *reason = nullptr);

// Keeps the job in view until it is done: if the spooler cancels or aborts
// it while the program runs, the user is told which cheque it carried.
// Asked at the spooler-watch interval, only while a job is watched.
void WatchSpooledJob(int jobId, const QString &queue, const QString &chequeNumber, const QString &accountLabel);
// Jobs still in view.
int WatchedSpoolJobs();
// The message a cancelled or aborted job gives.
QString LostSpoolJobMessage(int jobId, const QString &queue, const QString &chequeNumber, const QString &accountLabel,
                            SpoolJobState state, const QString &reason);

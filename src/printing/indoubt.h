#pragma once
// Cheques in doubt: register rows left "Printing" by a print that never
// learnt whether its paper came out (a crash, a power cut, a killed program).
// The user is asked about each before the program prints on that account
// again, and at the start after a login.
#include "storage/cheques.h"

#include <QList>
#include <QMessageBox>
#include <QSet>
#include <QString>
#include <QtGlobal>

class QWidget;

// The question asked about one cheque in doubt; `said` (when not null) in
// place of where its copy was handed to: what its spooler said of its job.
QString InDoubtQuestion(const InDoubtCheque &cheque, const QString &said = QString());
// The question when the spooler of this computer still holds its job, with
// its cheque received whole (it may print) or not (it cannot).
QString HeldJobQuestion(const InDoubtCheque &cheque, bool chequeReceived);
// The question when its job is on this computer's spooler, which does not
// answer: No is not offered, as the job cannot be cancelled.
QString SilentSpoolerQuestion(const InDoubtCheque &cheque);

// Names each reservation of the company (of one account when `accountKey`
// is not 0) that a program no longer at work left behind, after recording
// the papers this program keeps unrecorded (KeepForRecording). One this
// program let go with its paper out and unrecorded is recorded "Printed"
// without a question, and said. Where its note
// names a job on this computer's spooler, the spooler is asked first: a job
// printed (or printing) is recorded "Printed", one cancelled or aborted is
// released, each said without a question; a job still queued is named in
// the question, and No cancels it before the row goes (a job that cannot be
// cancelled keeps the row in doubt). The spooler's job counts only while it
// carries the identity noted (a number given out again is another print:
// the question says the spooler no longer knows the job). A spooler of this
// computer that does not answer leaves the row in doubt until it does or
// the user says it printed: No is not offered. Otherwise the user is asked whether it
// printed (told the printer it was handed to, when noted): Yes records it "Printed", No frees its number (a new row) or gives
// the row its earlier status back, Cancel leaves it in doubt, its number
// still taken (asked again at the next print the user asks for). Only
// reservations whose program stopped are asked about: this program's own
// prints, waiting on the spooler included, never are. An answer another
// workstation gave first is said, and a Yes after it records the paper. A
// row that cannot be read is named and passed over. Asks its questions and
// tells nothing: what came of each cheque comes back, in the order it came,
// for the window that asked to say (SayInDoubtSettled).
struct InDoubtSaid
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
};
struct InDoubtSettled
{
    bool allSettled = true;        // none is left in doubt (false too when the register could not be read)
    QSet<qint64> answeredPrinted;  // the rows answered (or found) "it printed"
    QList<InDoubtSaid> said;       // what to tell the user
};
InDoubtSettled SettleChequesInDoubt(qint32 companyKey, qint32 accountKey, QWidget *parent);

// Tells the user what a settle came to, one message each.
void SayInDoubtSettled(const InDoubtSettled &settled, QWidget *parent);

// A new print the user asked for: the cheques left in doubt with Cancel are
// asked about again (a run asks once, not at every row).
void AskAgainAboutLeftInDoubt();

#pragma once
// The print holds this program keeps right now, in one list: the register's
// own checks ("is this hold at work here?"), the print road and the windows
// ask it, never a row's status text. A hold is listed from its reservation
// until its ending is written (or it is let go, in doubt); a hold whose copy
// went to a spooler that has not answered yet is listed as waiting, with
// what it printed, so the windows can name it.
//
// Only the window's thread changes the list; any thread may read it.
#include "words/amount.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A hold whose copy this program waits on, as messages name it.
struct WaitingPrint
{
    qint64 key = 0;
    qint32 accountKey = 0;
    QString numberText;
    QString party;
    Amount amount;
    QString accountLabel;
    QString queue; // the printer the copy went to
    int jobId = 0; // the spooler's job, once it made one
};

// The hold `reservation` of the open database is at work here.
void AddLiveHold(qint64 reservation);
// It ended, or this program let it go.
void RemoveLiveHold(qint64 reservation);
// The same for a hold of the database file `path`, which may be closed now.
void RemoveLiveHold(const QString &path, qint64 reservation);
bool IsLiveHold(qint64 reservation);
// Its copy was sent and the spooler has not answered: this program waits.
void SetLiveHoldWaiting(qint64 reservation, const WaitingPrint &print);

// Whether this program waits on any print, of whichever database.
bool AnyHoldWaiting();
// The prints of the open database this program waits on, oldest first.
QList<WaitingPrint> LiveHoldsWaiting();
// The same for the database file `path` (as GetDatabasePath() names it).
QList<WaitingPrint> LiveHoldsWaiting(const QString &path);

// "cheque 003200 to Harbour Supplies, 750.00 (NBD-1001), handed to the
// printer "vellumo-pdf" (job 12)".
QString DescribeWaitingPrint(const WaitingPrint &print);

// The program's exit question, with the cheques it still waits on named
// first: once it ends nothing here records their answer, and the other
// workstations ask about them.
QString ExitQuestionNamingWaiting(const QString &question);

#pragma once
// Which program holds a print reservation, and whether it still runs.
//
// Each program that opens the database holds a lock on a small file of its
// own in a hidden folder beside the database ("<token>.lock"), from before
// its connection opens (or its first reservation) until the database
// closes; a program that ends in order marks it so, which also tells that
// nothing it left beside the database is SQLite's (storage/leftlogs.h). The lock is the kernel's,
// tied to the program's open file: it goes when the program ends in any way
// (a crash, a kill, a power cut of that computer), as SQLite's own locks do,
// and it means the same on every computer that shares the folder, whatever
// their clocks say or whichever process ids they reuse. A reservation names
// its owner by the token, so any program can tell a live print from one
// whose owner stopped by asking whether that file is still locked.
//
// The file can be taken away under a live owner, or replaced by a copy
// nobody locks (a tidy-up of hidden files, a folder sync): the owner looks
// at it before each reservation and every few seconds while it holds it,
// and makes or locks it again under the same name when the name no longer
// leads to the file it holds. Meanwhile another program takes a missing or
// unlocked file for a live owner until it has been seen so for longer than
// that. A program that ends in order marks its file as ended, so its prints
// left in doubt are asked about at once.
//
// Only regular files of that folder are ever opened, locked or removed,
// without following links and without waiting: a named pipe, a device, a
// link or a second name of another file in a lock file's place is named and
// counts as at work. No database file is ever opened here: closing it would
// drop this program's SQLite locks on it.
#include "base/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// This program's owner token for the open database, its lock taken (and the
// folder made with the database folder's group and permissions) on the first
// call and its file checked to be still its own at every call; an error
// naming the cause when the lock cannot be held (nothing may then be reserved).
Result<QString> HoldPrintOwnerLock();

// This program's token for the open database once it took its lock, also
// while the lock is let go with the database closed (the token is taken
// again when it opens, by the next hold or the watch); empty otherwise.
QString OwnPrintOwnerToken();

// Whether the program holding `token` still runs, and what stood in the way
// of asking when something did.
struct PrintOwnerState
{
    bool running = false;
    // What is wrong in the owner's place (not a lock file, no rights, the
    // folder is not a folder); empty when the answer is plain.
    QString problem;
    // Running only as far as can be told: its file is missing or unlocked
    // (the program there does not answer), and it counts as stopped unless
    // its file is locked again within `judgedWithinMs`.
    bool silent = false;
    int judgedWithinMs = 0;
};
// The owner's lock file is locked: running. This program's own token counts
// as running. A file its owner marked as ended when it ended in order:
// stopped. A token whose file is missing or unlocked counts as running until
// its file has been seen so for a while (the owner makes or locks it again
// meanwhile), then as stopped: one unbroken stretch of the same file seen
// unlocked by this program itself (or of the folder seen without it,
// unchanged), which a file seen locked or a file put in its place starts
// again. The file's times are never taken for that stretch, however old
// they say it is (a sync writes a copy back with its times). Anything that
// cannot be asked (no rights, not a regular file) counts as running, so
// nobody is asked about a print that may be at work.
PrintOwnerState CheckPrintOwner(const QString &token);
// The same answer, a problem going to the program's log.
PrintOwnerState LookAtPrintOwner(const QString &token);
// The same answer alone; a problem goes to the program's log.
bool PrintOwnerRunning(const QString &token);

// The lock files of the database's folder left by programs that did not
// end in order (unlocked and not marked as ended: killed, or cut off by a
// power cut), and whatever stands at a lock file's name without being one;
// this program's own file is never among them. A live owner's file, locked,
// is not either. Names as the folder holds them; the folder itself when it
// cannot be read. Lists the whole folder: asked only when a log beside the
// database must be judged.
QStringList PrintOwnersLeftUnended();

// What this program last saw of the databases' indexes (a few lines, at
// most 511 bytes; storage/leftlogs.h) is kept in its lock file while it
// holds it and after its ended mark, as `source` gives it: written when
// the file is made or marked, and by NotePrintOwnerIndexes (from the
// program's main thread only; elsewhere it does nothing) when it changed,
// never waiting for the disk.
void SetPrintOwnerNoteSource(std::function<QByteArray()> source);
void NotePrintOwnerIndexes();
// The notes of the other programs of the folder that run (their files
// locked) or ended in order, read as they stand.
struct PrintOwnerNote
{
    QByteArray note;
    bool live = false;
};
QList<PrintOwnerNote> PrintOwnerNotes();

// Starts clearing away the lock files of programs that stopped (never this
// program's, never one a reservation still names) on a thread of its own, in
// steps of a few hundred entries; returns at once. A clearing asked for while
// one runs follows it once.
void ClearStoppedPrintOwners();
// The same, the first time only for each opening of the main database (the
// login); later calls do nothing.
void ClearStoppedPrintOwnersOnce();

// What the clearing has done since the program started, for tests and timing.
struct PrintOwnerClearing
{
    quint64 listings = 0; // times the folder was listed
    quint64 removed = 0;  // stopped owners' files removed
    quint64 probesRemoved = 0; // clock probes left by programs that ended while looking
    QStringList named;    // entries of the last listing that are not lock files
};
PrintOwnerClearing PrintOwnerClearingDone();
// Waits up to `milliseconds` for a clearing that runs or is asked for to end;
// true when none is left.
bool WaitForPrintOwnerClearing(int milliseconds);

// Gives up this program's lock (its file goes) and stops a clearing under
// way. Its reservations count as at work elsewhere only while their missing
// file is given time to come back: when the database opens again the lock is
// taken again under the same name, otherwise they are in doubt. Called when
// the database closes.
void ReleasePrintOwnerLock();

// The program ends in order: its lock file (made again when it went) is
// marked as ended and let go, so other programs ask about the prints it
// left at once, and this program takes no lock for that database again.
// Runs by itself when the program returns from its main or calls exit();
// a program killed leaves its file unmarked.
void EndPrintOwnerLock();

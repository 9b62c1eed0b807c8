#pragma once
// Which program holds a print reservation, and whether it still runs.
//
// Each program that reserves a cheque number holds a lock on a small file of
// its own in a hidden folder beside the database ("<token>.lock"), from its
// first reservation until it ends. The lock is the kernel's, tied to the
// program's open file: it goes when the program ends in any way (a crash, a
// kill, a power cut of that computer), as SQLite's own locks do, and it
// means the same on every computer that shares the folder, whatever their
// clocks say or whichever process ids they reuse. A reservation names its
// owner by the token, so any program can tell a live print from one whose
// owner stopped by asking whether that file is still locked.
//
// The lock files are never the database files: opening and closing them
// touches none of SQLite's locks.
#include "base/result.h"

#include <QString>

// This program's owner token for the open database, its lock taken (and the
// folder made) on the first call; an error when the lock cannot be held
// (nothing may then be reserved).
Result<QString> HoldPrintOwnerLock();

// This program's token when it already holds its lock; empty otherwise.
QString OwnPrintOwnerToken();

// True while the program that holds `token` still runs: its lock file is
// locked. This program's own token counts as running. A token without a
// lock file, or with an unlocked one, has stopped; a file that cannot be
// asked (no rights) counts as running, so nobody is asked about a print
// that may be at work.
bool PrintOwnerRunning(const QString &token);

// Removes the lock files of programs that stopped (never this program's).
void ClearStoppedPrintOwners();

// Gives up this program's lock (its file goes). Reservations it still holds
// are in doubt from then on. Called when the database closes or the program ends.
void ReleasePrintOwnerLock();

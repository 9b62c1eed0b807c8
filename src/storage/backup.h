#pragma once
// Backup and restore of the two database files: safe copies, and the checks
// made before a copy replaces anything. The window asks and tells; nothing
// here shows a message.
#include "base/result.h"
#include "storage/schema.h"

#include <QString>

#include <functional>

// How far a backup or restore has come (pages or bytes copied, of all);
// false stops it.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies a file through a temporary file beside the target and a rename, so
// the target is either the old file or a whole copy, never half written.
// Refuses to copy a file onto itself, however the two paths are spelt.
Result<void> CopyFileSafely(const QString &source, const QString &target);

// True when both paths name the same existing file or folder (canonical paths).
bool SamePath(const QString &a, const QString &b);

// The image database that goes with a main database file to restore from:
// the same name with "Vellumo.mdb" replaced by "imData.mdb" (exact case), in
// the same folder.
QString RestoreImageSource(const QString &mainSource);

// Success when no other program or workstation has the database open
// (checked as SQLite itself would before deleting its log: the exclusive
// lock; in write-ahead mode every open connection holds a shared one), or
// the file does not exist; otherwise the message that says so. The
// program's own connections to it must be closed first. A file on a
// network share kept in the rollback journal shows a peer only while it
// reads.
Result<void> CheckNotInUse(const QString &path);

// Puts a copy of `source` in place of `target` when `source` holds the
// tables of the given database and no other program has `target` open
// (CheckNotInUse; the lock is held until the copy is in place). No log or
// shared memory of the replaced file stays beside it to be rolled into the
// new one. The file it replaces is kept beside it (`target` with
// ".before-restore") until the new file has been read back, and put back
// when that fails. `progress` is told the bytes copied (of all); when it
// answers false the copy stops before anything is replaced. True when
// restored, false when stopped.
Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const BackupProgress &progress = {});

// What stops a backup into `folder`.
enum class BackupCheck {
    Ok,
    NoFolder,       // no folder chosen
    DatabaseFolder, // the folder holds the databases themselves
};
// Compared as canonical paths, so no spelling of the databases' own folder
// (a trailing slash, "..", a link) lets a copy land on itself.
BackupCheck CheckBackupFolder(const QString &folder);
// Backs up both database files into the folder, taken through SQLite's
// online backup from connections of its own: a consistent copy holding
// every change committed before it began, also those still in the
// write-ahead log while other programs keep the file open and write
// meanwhile. Each is written to a temporary file beside its target and
// both are renamed over the targets once both are whole; a copy stands
// alone (rollback journal, no log beside it) and keeps its source's
// permissions. True when made; false when `progress` stopped it (nothing in
// the folder changed); the reason of the first failure otherwise.
Result<bool> BackupDatabases(const QString &folder, const BackupProgress &progress = {});

// What stops a restore from `source` (a main database file).
enum class RestoreCheck {
    Ok,
    NoSource,      // no file chosen
    NotMainFile,   // the file's own name does not contain "Vellumo.mdb"
    DatabaseInUse, // the file is the database in use
};
RestoreCheck CheckRestoreSource(const QString &source);

#pragma once
// Backup and restore of the two database files: safe copies, and the checks
// made before a copy replaces anything. The window asks and tells; nothing
// here shows a message.
#include "base/result.h"
#include "storage/schema.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How far a backup or restore has come (pages or bytes copied, of all);
// false stops it. Told after each step of the copy, and every 50 ms or so
// while a step runs off the calling thread.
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
// the file does not exist; otherwise the message that says so, naming the
// workstations the database says are printing from it. The program's own
// connections to it must be closed first. The file is back in the mode it
// had before the check lets it go: a file on a network share kept in the
// rollback journal shows a peer only while it reads.
Result<void> CheckNotInUse(const QString &path);

// What a restore is doing when it tells how far it has come: settling what
// a restore that did not end left beside the files (no measure), copying
// the backup beside the file it replaces (pages, counted after each step
// of the copy), checking that copy whole (no measure while SQLite checks
// it: `total` is 0), or replacing the files (no measure).
enum class RestoreStep { Settling, Copying, Checking, Replacing };
// False stops the restore until replacing begins; from then on the answer
// is not heeded.
// Each step that reads or writes much runs off the calling thread, which
// is told every 50 ms or so meanwhile.
using RestoreProgress = std::function<bool(RestoreStep step, qint64 done, qint64 total)>;

// One file of a restore: the backup, the file it replaces, and which of the
// program's databases it must be.
struct RestoreFile
{
    QString source;
    QString target;
    SchemaDatabase which = SchemaDatabase::Main;
    // The target's copy identity as the user saw it (DatabaseCopyIdentity):
    // when given, a target another restore has replaced since is refused.
    std::optional<quint64> seen;
};

// The copy identity of a database file, read through SQLite: every file a
// backup or restore makes carries the identity of that backup or restore
// (0: an earlier version's file, or one never restored). Nothing when it
// cannot be read (no file, in use alone by another program).
std::optional<quint64> DatabaseCopyIdentity(const QString &path);

// Puts copies of the sources in place of their targets, all or none. The
// main file and the image file of one pair must carry one backup identity
// (or none, as an earlier version's backup): a main file and an image file
// of two backups are refused, naming both (the earlier image file a backup
// cut off while placing its pair kept beside the new one is read instead
// where it matches). A
// source that is a target under another name (hard or symbolic link) is
// refused before anything is opened. Each source is read through SQLite, a
// log beside it with it (the backup itself left unchanged; on a folder that
// cannot be written, from a private copy of the two), and must hold
// the tables of its database; its copy must pass SQLite's integrity check
// (a refusal names the backup and the first fault) and no other program
// may have a target open; these are settled, each target held alone,
// before anything is replaced. A copy
// arrives in the journal mode its target had, so the file never waits
// between a check and its use in the rollback journal, where a program
// keeping it open unseen holds no lock. No log or shared memory of a
// replaced file stays beside it. Each replaced file stays reachable as
// `target` with ".before-restore" until all have been replaced and read
// back, and is put back when any fails. Leftovers of killed backups and
// restores beside the targets are cleared as for a backup. True when restored; false when
// `progress` stopped it (nothing replaced); otherwise why nothing was
// replaced (or, should putting back fail, what stands where).
Result<bool> RestoreDatabaseFiles(const QList<RestoreFile> &files, const RestoreProgress &progress = {});
// One file alone, as above.
Result<bool> RestoreDatabaseFile(const QString &source, const QString &target, SchemaDatabase which,
                                 const RestoreProgress &progress = {});

// While a restore replaces the pair it keeps a marker beside the main file
// naming what it replaces; a restore killed between the two files leaves
// it. Settling puts a pair parted by the kill back together (the files as
// they were before the restore) and keeps a pair wholly replaced. The
// marker names the files as any computer on the folder sees them (names
// relative to its folder, the new files' sizes and checksums); a marker
// that cannot be judged so, or anything else at its name, keeps the pair
// closed and is named for the user. Only the pair's own names are ever
// renamed or removed.

// What a restore killed part way left beside the database files: the
// marker, the copies it was making, and the names that kept the files it
// was replacing. Done only while no other program has the database open
// (another one may be restoring); nothing when nothing is left.
void ClearRestoreLeftovers(const QString &mainTarget, const QString &imageTarget);
// Settles a marked pair before a connection opens it; the reason (starting
// with RestoreUnderWayMessage()) when it cannot be settled now, as while
// another program is restoring it: then nothing may open it.
Result<void> SettleInterruptedRestore();
// Whether the database in use is marked as being replaced by a restore.
bool RestoreUnderWay();
QString RestoreUnderWayMessage();

// Brings a restored main database up to the layout this program writes
// (the start-up's probes and upgrades, on MainConnection): a backup made by
// an older version is used at once. The first upgrade's failure otherwise.
Result<void> UpgradeRestoredDatabase();

// For tests: a stand-in for making a file's second name with a hard link
// (true when made; false as on a file system without hard links), and a
// call made each time a file has been put in place (how many are so far).
struct RestoreTestHooks
{
    std::function<bool(const QString &file, const QString &secondName)> link;
    std::function<void(int replaced)> replaced;
    // Called before each step that places, renames or removes a file of a
    // backup's or restore's pair (or its marker), so a test can kill there.
    std::function<void(const QString &step)> fileStep;
    // Called on the integrity check's own thread once the check is at work.
    std::function<void()> checkAtWork;
    // Called after each step of a copy of pages, on the thread that stepped
    // it (as a slow disk would lengthen the step).
    std::function<void()> copyStepped;
};
void SetRestoreTestHooks(RestoreTestHooks hooks);

// What stops a backup into `folder`.
enum class BackupCheck {
    Ok,
    NoFolder,       // no folder chosen
    DatabaseFolder, // the folder holds the databases themselves
};
// Compared as the folders themselves (device and inode), so no spelling of
// the databases' own folder (a trailing slash, "..", a link, another mount
// path of it) lets a copy land on itself.
BackupCheck CheckBackupFolder(const QString &folder);
// Backs up both database files into the folder, taken through SQLite's
// online backup from connections of its own, both under one read: never
// while a restore of the database is under way (its marker lies beside the
// database), and only when the files read are still the files at their
// names once both reads are held and once both are copied. Both copies
// carry one new backup identity. The image file is put in place first (the
// earlier one kept as "imData.mdb.before-backup" meanwhile), then the main
// file: a kill in between leaves the earlier pair readable (a restore reads
// the kept image file with the earlier main file), and the next backup into
// the folder settles it. A consistent copy holding
// every change committed before it began, also those still in the
// write-ahead log while other programs keep the file open and write
// meanwhile. Each is written to a temporary file beside its target and
// both are renamed over the targets once both are whole; a copy stands
// alone (rollback journal, no log beside it) and keeps its source's
// permissions. Copies left unfinished in the folder by a backup that was
// killed go first; what carries such a name and is no such copy (a second
// name of a database file) is never opened, and stops the backup, named.
// While another backup writes into the folder (from any computer; it holds
// its copies) this one is refused, so the older of two never lands last. True when made; false when `progress` stopped it (nothing
// in the folder changed); the reason of the first failure otherwise.
Result<bool> BackupDatabases(const QString &folder, const BackupProgress &progress = {});

// What stops a restore from `source` (a main database file).
enum class RestoreCheck {
    Ok,
    NoSource,      // no file chosen
    NotMainFile,   // the file's own name does not contain "Vellumo.mdb"
    DatabaseInUse, // the file is the database in use
    Unfinished,    // a copy a backup or restore was making when it was killed
};
RestoreCheck CheckRestoreSource(const QString &source);

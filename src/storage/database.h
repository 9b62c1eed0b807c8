#pragma once
// Where the two databases live and the two shared connections to them.
#include "base/livefiles.h"
#include "base/paths.h"
#include "base/result.h"
#include "storage/schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;
struct sqlite3;

inline constexpr const char *MainConnectionName = "MainConnection";
inline constexpr const char *ImageConnectionName = "ImageConnection";

// The items of database.dat as the file holds them (commas or line ends
// separate items; a quoted item keeps its commas). Exposed for tests.
QStringList ReadDatFileItems(const QString &fileName, bool *readError = nullptr);

// The folder part of a database path: everything up to and including the last '/'.
QString FolderOfPath(const QString &path);

// Full path of the main database; reads database.dat again at every call and
// sets DataFolder (and DataFolderFromFile when the file exists). A relative
// path in database.dat is taken from the program folder.
QString GetDatabasePath();
// Path of the image database beside the main one.
QString ImageDatabasePath();

// The shared connections (they exist closed until opened).
QSqlDatabase MainConnection();
QSqlDatabase ImageConnection();

// Opens MainConnection when it is closed; the reason when it cannot.
Result<void> OpenMainDatabase();
// How often MainConnection has been opened: a value kept from it is stale
// once the connection was opened again (a restore may have replaced the file).
quint64 MainConnectionOpenings();
// Which opening of the program's a connection is on (each opening has its
// own number); 0 for a connection the program did not open or has closed.
quint64 ConnectionOpening(const QString &connectionName);
// The files the program's open connections were opened on, as device and
// inode, wherever they are now (a file moved away keeps them): code that
// must never open one of them compares with these.
QList<QPair<quint64, quint64>> OpenedDatabaseFiles();
// The files SQLite may hold open for this program, the one list every
// check against a database file asks: those files and the two databases'
// and `alsoHeld`'s (files a backup or restore holds through connections of
// its own) under their names, each with the journal, log and shared memory
// beside it. A reader of a file the user names never opens one of them
// (base/livefiles.h asks here), nor does the program open one as a file of
// its own (storage/folderfiles.h). Read on the window's thread.
QList<LiveFile> LiveDatabaseFiles(const QStringList &alsoHeld = {});
// What the user is told when the main database cannot be opened: the
// connection error, a pointer to database.dat when there is one, the reason.
QString DatabaseConnectionMessage(const QString &reason);

// One database file, several programs: SQLite keeps the other programs in
// step through POSIX locks, which belong to the process, and closing any
// descriptor of a file drops all the process holds on it. So nothing here
// opens a database file through a descriptor of its own while a connection
// may have it open: checks ask the file's entry (stat, access) or SQLite
// through the connection.

// SQLite's own handle of an open connection (online backup, read-only
// test); nullptr when it has none.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

// Why changes could not be recorded in the databases (a read-only file or
// folder); empty when they can. Asks the files' entries and the open
// connections, never the files through a descriptor.
QString DatabaseWriteProblem();
// The question put at start when changes cannot be recorded: the problem,
// what it means for the user, and whether to start anyway; empty when the
// databases can be written.
QString DatabaseWriteQuestion();

// A database error in plain words: what went wrong for the user (disk full,
// read-only file or folder, file replaced, in use, damaged), followed by the
// engine's own text.
QString DescribeDatabaseError(const QSqlError &error, const QSqlDatabase &db);
// Opens ImageConnection when it is closed; the reason when it cannot
// (widgets/databasecheck.h tells the user).
Result<void> OpenImageDatabaseFile();
// What the user is told when the image database cannot be opened.
QString ImageDatabaseMessage(const QString &reason);
// The message for a write on a connection whose file was moved, deleted or
// replaced since it was opened; empty while the path still leads to it.
QString DatabaseMovedProblem(const QSqlDatabase &db);
// Closes both shared connections (exit paths).
void CloseDatabases();
// Closes both shared connections leaving each file in the mode it has
// (backup and restore): in the rollback journal a program that keeps the
// file open without reading holds no lock, and a restore could not see it.
void CloseDatabasesInTheirMode();
// The program keeps no planner statistics: every statement is written for
// the plan it needs on a file without them, and statistics sampled from a
// part of a large file would change those plans from one run to the next.
// Removes any an older version or another tool left in the file (a no-op
// when there are none; a read-only file keeps them).
void ForgetStatistics(QSqlDatabase db);

// How changes reach the file. Write-ahead logging lets readers in other
// processes go on while one writes; it needs memory shared between the
// processes, which a network file system does not give, so a file there
// keeps the rollback journal.
enum class JournalMode { WriteAhead, Rollback };
// The mode for a file system of this type (statfs f_type).
JournalMode JournalModeForFileSystem(qint64 type);
// The mode for the file system holding the folder of `path`; write-ahead
// when it cannot be told.
JournalMode JournalModeForPath(const QString &path);
// Puts the connection's file in the mode; false when SQLite kept another
// (a read-only file, another process holding it).
bool ApplyJournalMode(QSqlDatabase db, JournalMode mode);

// Opens a private connection of its own on the main database file (upgrades,
// read-only report queries). On failure the connection's name is still
// registered (closed), so ClosePrivateConnection releases it either way.
Result<QSqlDatabase> OpenPrivateConnection(const QString &connectionName, bool readOnly = false);
void ClosePrivateConnection(const QString &connectionName);

// The database password that peers asking for one are given (SQLite itself
// has none); kept in the setting Settings/dbPassword.
QString DatabasePassword();

// Success when the file exists, is no empty file and may be read; judged
// from its entry alone, so a connection of this process keeps its locks.
// Whether its bytes are a database SQLite tells at the first read.
Result<void> IsReadableDatabaseFile(const QString &path);

// Checks an open database: every table the program has always had is there
// and its first page can be read. Cheap on any size of file (it reads the
// schema and one page per table, never the whole file).
Result<void> CheckDatabaseTables(const QSqlDatabase &db, SchemaDatabase which);
// The same check on a file alone (nothing beside it is read or made),
// through a read-only connection of its own. That connection takes no locks
// and closes its descriptor outright: never call it on a file a connection
// of this process has open (restore closes them first).
Result<void> CheckDatabaseFile(const QString &path, SchemaDatabase which);

// Creates a new database file (owner-only permissions) holding every table
// of the given kind; fails when the file exists.
Result<void> CreateDatabaseFile(const QString &path, bool imageDatabase);

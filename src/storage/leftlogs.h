#pragma once
// A log or journal beside a database file that SQLite did not leave there.
//
// SQLite reads "<file>-wal" and "<file>-journal" as its own whenever it
// finds them: it replays the log into the file, or rolls the file back with
// the journal. Left by a program that did not end in order, that is how
// nothing it saved is lost. Written back by a folder sync or a copy tool
// from an earlier moment after every program ended in order, it would put
// old pages over newer ones, losing what was saved since and leaving the
// file damaged. So before any connection of this program opens a database
// file, such a log is judged:
//  - a connection anywhere holds SQLite's lock on the file (in write-ahead
//    mode every open connection holds one; in the rollback journal one that
//    writes does): the log may be that connection's, and is left alone;
//  - a program of the folder ended without ending in order (its print
//    owner's file unlocked and not marked as ended): SQLite recovers the
//    log as it would, and the file is checked whole before it is used;
//  - otherwise no program can have written it: it is set aside under a name
//    of its own, which SQLite never reads, and the user is told so.
// The lock is asked through SQLite's own file layer, which never closes a
// descriptor under a connection of this process.
//
// A log written back together with its index while programs have the file
// open agrees with itself: each program watches its databases' index
// through a thin layer over SQLite's default file layer and notes the
// state it reached in its print owner's lock file, so the programs at work
// (at their next read or save), a start beside them and a start after they
// ended each tell an index gone back to an earlier state.
#include "base/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

struct sqlite3;

struct LeftLogs
{
    // Each log found with the name it was set aside under: "log\tnew name".
    QStringList setAside;
    // The logs left to SQLite for a program that did not end in order: the
    // file must pass the integrity check once opened with them.
    QStringList leftToSqlite;
    // The write-ahead log among them left to SQLite because a program noted
    // it left it so as it ended: its salts and last commit frame, which the
    // connection must find once it has read the file (a sync may write an
    // earlier copy over it between the judging and that read).
    std::optional<std::array<quint32, 3>> notedLeft;
    // Why the file must not be opened now, when it must not: the log beside
    // it is not the one the connections that have it open are writing.
    QString refused;
    // Whether a connection had the file open when the logs were judged (a
    // log found then may be its own).
    bool othersLive = false;
};

// Judges the logs beside `databasePath` as above, before this program opens
// it; nothing is done while a connection of this program has the file open.
LeftLogs SetAsideLogsNotLeftBySqlite(const QString &databasePath);

// Whether the connection, once it has read the file, took the log that was
// judged: always, unless `logs` left a log to SQLite as the one a program
// noted it left (notedLeft), and the connection's index holds another state
// (another file was put at the log's name after the judging; it is to be
// closed without folding anything in and the logs judged again).
bool LeftLogReadAsJudged(sqlite3 *connection, const LeftLogs &logs);

// The connection read a log that came after the judging and closes for it
// to be judged: its close notes no log as left by this program.
void CloseAsUnjudged(sqlite3 *connection);

// Whether this program noted a log it left beside one of the files as its
// last connection to it closed (another connection held the file then): its
// print owner's lock file, which carries the note, is kept meanwhile.
bool LeftLogNotedFor(const QStringList &databasePaths);

// The check of a file opened after a log was found beside it (left to
// SQLite, or set aside): an error naming the file as damaged, with the
// first fault and the logs, when the database's integrity check fails.
Result<void> CheckRecoveredDatabase(const QSqlDatabase &db, const QString &databasePath, const LeftLogs &logs);

// From now on, a rollback journal of `databasePath` that SQLite would roll
// back into the file at any connection's next transaction is judged first,
// as at a start: one no program that did not end in order can have left is
// set aside (a sync wrote it back while programs had the file open).
void JudgeJournalsOf(const QString &databasePath);

// Whether the write-ahead log under the connection no longer holds what the
// database's index of it lists (a copy or folder sync tool wrote another
// file over it or in its place while the file was open): folded into the
// file, it would put other pages over it. False when not known.
bool LogWrittenBackUnder(sqlite3 *connection);
// Whether the index of the write-ahead log under the connection (the -shm
// beside the file) went back to an earlier state than this program's
// connections had seen: a copy or folder sync tool wrote the log and its
// index back together over the ones in use. Once told, it holds for every
// connection of this program to the file until they all closed; their
// reads fail meanwhile (the program goes on from no earlier state).
bool IndexWentBackUnder(sqlite3 *connection);
// What names the log and its index as written back so.
QString IndexWrittenBackMessage(const QString &databasePath);
// Writes what this program saw of the indexes into its print owner's lock
// file (storage/printowners.h), where a program starting beside it, or
// after it ended, reads it: the state each had reached, and whether it went
// back. Done by itself as a connection of this program's main thread
// reads or writes a state it had not seen; called as a connection closes.
void NoteSeenIndexes();
// Whether the connection's index of its write-ahead log names any frame.
bool IndexNamesFrames(sqlite3 *connection);
// What names the log beside `databasePath` as written back so.
QString LogWrittenBackMessage(const QString &databasePath);

// What the user is told of each log set aside since the last call (one
// message per log), taken once.
QStringList TakeSetAsideLogNotices();

// For tests: called at each step of a database file's open that a folder
// sync or another program's start may come between ("logs listed", "logs
// locked", "logs judged", "connection opened"), so a test can act there.
void SetOpenStepHook(std::function<void(const char *step)> hook);
void OpenStep(const char *step);

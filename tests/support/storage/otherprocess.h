#pragma once
// Another program on the same data folder, as a second workstation or a
// second copy of the program holds it: a real process, because SQLite's
// locks belong to a process and only meet another process's as they do in
// an office (a connection of the test's own would share the test's locks).
// The process is the helper vellumo-otherprocess built with the tests
// (tests/support/app/otherprocessmain.cpp), on the program's own storage
// level. Every call waits for the other process's answer, except startWork.
//
//     OtherProcess other(env.folder());
//     QVERIFY2(other.open(), qPrintable(other.error()));
//     const auto saved = other.saveCheque(account, company);
//     QVERIFY2(saved, qPrintable(other.error()));
//     QVERIFY(other.close());
#include "storage/spooljob.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// A cheque the other process saved: its register key and its number.
struct SavedCheque
{
    qint64 key = 0;
    qint64 number = 0;
};

// What a spell of work in the other process did.
struct WorkDone
{
    QList<SavedCheque> cheques;  // issued cheques numbered by the register
    QList<qint64> voucherCheques; // keys of the cheques saved with a payment voucher (no number)
    QStringList voucherNumbers;   // the numbers those vouchers were stored under
    int reads = 0;                // register reads made between the saves
    QStringList failures;         // saves or reads that failed, with the program's reason
};

class OtherProcess
{
public:
    // Starts the other process on `programFolder` (the program's folder:
    // database.dat or Vellumo.mdb there). It inherits this process's
    // environment, its settings folder among it. isRunning() says whether
    // it started.
    explicit OtherProcess(const QString &programFolder);
    // Quits it (closing what it has open), killing it after 10 s.
    ~OtherProcess();
    OtherProcess(const OtherProcess &) = delete;
    OtherProcess &operator=(const OtherProcess &) = delete;

    bool isRunning() const;
    // Why the last call failed, with what the process wrote to stderr.
    QString error() const { return m_error; }

    // Opens the main database as the program does (its checks included).
    bool open();
    // The same in two halves, so that programs start at one moment: the
    // command goes at once, its answer is waited for by opened.
    bool startOpen();
    bool opened();
    // Closes its connections as the program's exits do.
    bool close();
    // Rows of the register as it reads them now; -1 when it cannot.
    qint64 countCheques();
    // Keys of the register's rows, ascending; nothing when it cannot read.
    std::optional<QList<qint64>> chequeKeys();
    // Saves an issued cheque of the account, numbered by the register
    // (NextChequeNumber) in the same write transaction that appends it.
    std::optional<SavedCheque> saveCheque(qint32 account, qint32 company);
    // Another desk's write to a register row: "delete KEY", "amount KEY
    // AMOUNT" (its paid amount) or "copy KEY" (one more row like it).
    bool changeRow(const QString &change);

    // Reserves register row `key` of the company for a print and keeps it
    // held, at work, until the process ends (crash() leaves it in doubt);
    // with a queue, its copy's spooler job is noted on the hold.
    bool holdRow(qint64 key, qint32 company, const SpoolJobIdentity &job = {});
    // Reserves the row and marks it printed, as a print whose paper came out.
    bool printRow(qint64 key, qint32 company);

    // Runs one SQL statement (values in it, as a test writes them) as another
    // program changing the register; the rows it changed.
    std::optional<int> runSql(const QString &statement);
    // The batch screen's Delete Row on grid row `row` (from 1) of the
    // company's receipt voucher as loaded now, then Save Received.
    bool dropReceiptRow(qint32 company, const QString &voucher, int row);

    // The cheque screen's Save of a cheque of the account under `number`, in
    // three steps so two programs save at one instant: readyToSave returns
    // once the process has its entry ready and waits, save lets it go
    // without waiting, savedUnder tells what came of it: "saved KEY", or
    // "held " and the message that named what holds the number.
    bool readyToSave(qint32 account, qint32 company, qint64 number);
    bool save();
    std::optional<QString> savedUnder();

    // The user's own print of cheque `number` of the account (to "Late
    // Payee", 77.70) whose copy went to a spooler that fell silent, then
    // took it late as job `jobId`; the record question is answered No. What
    // it said, a line each.
    std::optional<QStringList> lateNo(qint32 account, qint32 company, qint64 number, int jobId);

    // Starts saving for `ms` milliseconds, by turns two numbered cheques
    // and one cheque with a payment voucher (number proposed, settled in
    // its write), reading the register between saves; returns at once.
    bool startWork(int ms, qint32 account, qint32 company);
    // Waits for the work started to end and tells what it did.
    std::optional<WorkDone> finishWork();

    // Opens the main database file as another tool would (a plain SQLite
    // connection, its journal mode left as it is), reads it once and keeps
    // it open without reading: the companies it read; -1 when it could not.
    // Given `file`, that file instead (the tables it holds are counted), and
    // with `reading` its read goes on, its transaction kept open.
    qint64 peek(const QString &file = QString(), bool reading = false);
    // Starts a backup into `folder` and returns once it has copied half; the
    // backup then waits, to be ended by crash().
    bool backupHalfWay(const QString &folder);
    // Starts a restore of the backup `backup` (and the image file beside
    // it) over its data folder and returns once it has put `replaced` files
    // in place (1: the main file and not yet the image file); the restore
    // then waits, to be ended by crash(). Without `hardLinks` it works as on
    // a file system without them.
    bool restoreHalfWay(const QString &backup, int replaced, bool hardLinks);

    // A restore of `backup` over its data folder (as restoreHalfWay), or
    // with `backupInto` a backup into that folder, that stops for good
    // before its `step`th step of placing or removing a file: the step's
    // name, to be ended by crash(); "ended " and its outcome ("restored",
    // "made" or the reason) when it has fewer steps.
    std::optional<QString> stopAtFileStep(const QString &path, int step, bool hardLinks = true, bool backupInto = false);
    // The same in two halves, so two programs start at the same moment: the
    // first returns once it is asked, the second waits for its answer.
    bool startAtFileStep(const QString &path, int step, bool hardLinks = true, bool backupInto = false);
    std::optional<QString> fileStepReached();

    // Its start's settling of what a restore left (then the opening of the
    // database), stopped for good before its `step`th step of placing or
    // removing a file: as stopAtFileStep, "ended " and "opened" or the
    // reason when it has fewer steps. Without `hardLinks` it works as on a
    // file system without hard links.
    std::optional<QString> stopSettleAtFileStep(int step, bool hardLinks = true);

    // Ends the program by its own road (EndProgram) while a restore of
    // `path` checks its copy, or with `backupInto` while a backup into that
    // folder copies: the exit code it ended with; nothing when it crashed.
    // `slowStep`: a step of the copy then outlasts the end's first wait (as
    // on a slow disk) and leaves "step-ended" in `path` once it ends.
    std::optional<int> endDuring(const QString &path, bool backupInto = false, bool slowStep = false);

    // How it judges the print owner `token` now: "running" or "stopped",
    // followed by what it named about the owner's lock file, if anything.
    std::optional<QString> printOwner(const QString &token);
    // One look of its print owner's watch at its own lock file, as it makes
    // every few seconds in the program: a file put in its place is locked.
    bool keepOwnerFile();
    // The company's cheques in doubt as it lists them, oldest first, each
    // "number:running" or "number:stopped" (open() first).
    std::optional<QStringList> chequesInDoubt(qint32 company);

    // Asks about the company's cheques in doubt as a print of the program
    // does, the user answering `button` ("yes", "no" or "cancel") to every
    // question; "crash" ends the process at once inside the first question,
    // as a kill would, and "crash-at-cancel" once No has found the job still
    // the cheque's own, just before its cancel goes. What it asked and said, a line each: "asked TEXT",
    // "said TEXT"; nothing when it gave no answer (error() says why).
    std::optional<QStringList> answerInDoubt(qint32 company, const QString &button);
    // The same in two halves, so that two programs ask at the same instant:
    // the command goes at once, its answer is waited for by finishAnswerInDoubt.
    bool startAnswerInDoubt(qint32 company, const QString &button);
    std::optional<QStringList> finishAnswerInDoubt();

    // Ends the process at once, as a crash or a power cut would: what it
    // had open (a log not yet folded back) stays as it left it. Returns once
    // the process has gone, and with it every lock it held.
    void crash();
    // Ends the process as the program's Exit does (exit() from the middle of
    // its work, its databases left open); the destructor instead lets it
    // return from its main.
    void exitProgram();

private:
    bool send(const QString &line);
    // The data lines and the final "ok" value of one answer; nothing on
    // "error" (error() says why) or when no answer came in time.
    std::optional<QString> answer(QStringList *data = nullptr, int timeoutMs = 30000);

    QProcess m_process;
    QString m_error;
};

// The program itself, started on `programFolder` through its own start (the
// first-run check, the write check, the login window with its schema probes
// and the image database) and closed at its login window with Exit, Yes.
// True when it got there and ended so; `error` says what happened otherwise.
bool RunProgramToLoginAndExit(const QString &programFolder, QString *error = nullptr);

// Whether the process `pid` (0: this process) holds a POSIX lock on the file
// now (the kernel's list, /proc/locks). SQLite in write-ahead mode keeps a
// read lock on the database file for as long as a connection has it open
// and has read.
bool HoldsLock(const QString &path, qint64 pid = 0);

// The files of this program's open databases on which it holds no lock now,
// as the system lists them: the main and the image file and, in
// write-ahead mode, the shared memory of each. Empty when all are held.
QStringList DatabaseFilesUnlocked();

// A second name of the main database file in use: a hard link called
// `name` in the data folder, as a user may be given one. Its path; empty
// when it could not be made.
QString SecondNameOfDatabase(const QString &name);

// Another program on `programFolder` saves a cheque of the account and
// closes the database (where a program that believes itself the last folds
// the log back and removes it); then this program saves one. Empty when a
// third program reads both; otherwise what was lost or failed.
QString SavesOfTwoProgramsKept(const QString &programFolder, qint32 account, qint32 company);

// Both of the above: this program holds all its locks, and another program
// saving beside it loses nothing. Empty, or what went wrong.
QString SharingKept(const QString &programFolder, qint32 account, qint32 company);

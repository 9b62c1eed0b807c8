/*
 * Drives a helper program as a second process over a line protocol: each command is one line on
 * its standard input, and the helper replies with any data lines followed by a closing "ok" line
 * (optionally carrying a value) or an "error <message>" line. OtherProcess wraps one QProcess.
 * send writes and flushes a line, and answer reads up to the closing line; most commands pair the
 * two. The start/finish and save/savedUnder pairs split them, so this process can act while the
 * helper is mid-command. The free functions read /proc/locks, run the program up to its login
 * window, and check that two programs' saves both survive. m_error keeps the last failure's text.
 */
#include "otherprocess.h"
#include "numberedcheque.h"
#include "storage/database.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <sys/sysmacros.h>

namespace {
// The helper's path is fixed at build time. The same executable serves as the storage helper
// (--storage) and as the whole program (--program).
QString helperPath()
{
    return QStringLiteral(VELLUMO_OTHER_PROCESS);
}

// Consumes whatever the helper has written to stderr so failure messages can quote it; empty
// stderr adds nothing.
QString errorOutput(QProcess &process)
{
    const QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return text.isEmpty() ? QString() : QStringLiteral(" [its stderr: ") + text + QLatin1Char(']');
}
} // namespace

// A helper that fails to start leaves m_error set and a non-running process, so every later send
// fails with "not running".
OtherProcess::OtherProcess(const QString &programFolder)
{
    m_process.start(helperPath(), {QStringLiteral("--storage"), programFolder});
    if (!m_process.waitForStarted(10000))
        m_error = QStringLiteral("%1 did not start: %2").arg(helperPath(), m_process.errorString());
}

// Closing the write channel after "quit" also gives a helper that reads until end of input a
// reason to stop. One still running after ten seconds is killed and given five more to end.
OtherProcess::~OtherProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool OtherProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

// Refuses without writing when the helper has stopped, and adds its stderr to the error. The line
// gets a newline and is sent as UTF-8, so it must not contain a newline of its own.
bool OtherProcess::send(const QString &line)
{
    if (!isRunning()) {
        m_error = QStringLiteral("the other process is not running") + errorOutput(m_process);
        return false;
    }
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    // Handed over now: QProcess would otherwise keep it until this process
    // next waits on it, and a command meant to run meanwhile would not.
    if (!m_process.waitForBytesWritten(10000)) {
        m_error = QStringLiteral("the other process took no command: ") + m_process.errorString();
        return false;
    }
    return true;
}

// Lines already buffered are drained before the deadline or the process state is checked, so a
// reply written just before the helper ended is still read. A bare "ok" yields an empty string,
// and "ok 7" yields "7". "error locked" sets m_error to "locked" and yields nothing. Any other
// line goes into data if given, otherwise it is dropped.
std::optional<QString> OtherProcess::answer(QStringList *data, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line == QLatin1String("ok") || line.startsWith(QLatin1String("ok ")))
                return line.mid(3);
            if (line.startsWith(QLatin1String("error "))) {
                m_error = line.mid(6);
                return std::nullopt;
            }
            if (data)
                data->append(line);
        }
        if (deadline.hasExpired() || !isRunning()) {
            m_error = QStringLiteral("the other process gave no answer") + errorOutput(m_process);
            return std::nullopt;
        }
        // Waiting in slices of at most a second means a helper that dies is noticed within a
        // second, even under a two-minute deadline.
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
}

// The blocking form; startOpen and opened split it so the test can act between the command and its
// reply.
bool OtherProcess::open()
{
    return startOpen() && opened();
}

bool OtherProcess::startOpen()
{
    return send(QStringLiteral("open"));
}

bool OtherProcess::opened()
{
    // Any "ok" counts as opened, and its text is discarded.
    return bool(answer());
}

bool OtherProcess::close()
{
    return send(QStringLiteral("close")) && answer();
}

// Returns -1 on a failed send or reply. A reply that is not a number becomes 0 through toLongLong.
qint64 OtherProcess::countCheques()
{
    if (!send(QStringLiteral("count")))
        return -1;
    const std::optional<QString> count = answer();
    return count ? count->toLongLong() : -1;
}

// The reply is space-separated keys: "ok 3 7 12" gives {3, 7, 12}. A bare "ok" gives an empty list
// rather than nullopt.
std::optional<QList<qint64>> OtherProcess::chequeKeys()
{
    if (!send(QStringLiteral("keys")))
        return std::nullopt;
    const std::optional<QString> keys = answer();
    if (!keys)
        return std::nullopt;
    QList<qint64> list;
    for (const QString &key : keys->split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << key.toLongLong();
    return list;
}

// A statement containing a newline is refused unsent, because the helper would take its tail as
// another command. The returned number is the reply's value.
std::optional<int> OtherProcess::runSql(const QString &statement)
{
    if (statement.contains(QLatin1Char('\n')) || !send(QStringLiteral("sql ") + statement))
        return std::nullopt;
    const std::optional<QString> changed = answer();
    return changed ? std::optional<int>(changed->toInt()) : std::nullopt;
}

// The voucher is sent as one word of the command, so it must contain no blanks.
bool OtherProcess::dropReceiptRow(qint32 company, const QString &voucher, int row)
{
    return send(QStringLiteral("receipt-drop %1 %2 %3").arg(company).arg(voucher).arg(row)) && answer();
}

// Without a queue the command is just "hold key company". With one, four more words follow, and
// empty ones are written as "-" so every word keeps its position. For example, key 9, company 2,
// queue "q", job 5, no uuid and spooler "s" gives "hold 9 2 q 5 - s".
bool OtherProcess::holdRow(qint64 key, qint32 company, const SpoolJobIdentity &job)
{
    // Words without blanks; "-" for none.
    auto word = [](const QString &w) { return w.isEmpty() ? QStringLiteral("-") : w; };
    const QString noted = job.queue.isEmpty() ? QString()
                                              : QStringLiteral(" %1 %2 %3 %4")
                                                    .arg(job.queue)
                                                    .arg(job.jobId)
                                                    .arg(word(job.uuid), word(job.spooler));
    return send(QStringLiteral("hold %1 %2").arg(key).arg(company) + noted) && answer();
}

bool OtherProcess::printRow(qint64 key, qint32 company)
{
    return send(QStringLiteral("print %1 %2").arg(key).arg(company)) && answer();
}

// The reply's first word becomes the SavedCheque's key and the second its other field. A missing
// word parses as 0.
std::optional<SavedCheque> OtherProcess::saveCheque(qint32 account, qint32 company)
{
    if (!send(QStringLiteral("save %1 %2").arg(account).arg(company)))
        return std::nullopt;
    const std::optional<QString> saved = answer();
    if (!saved)
        return std::nullopt;
    return SavedCheque{saved->section(QLatin1Char(' '), 0, 0).toLongLong(),
                       saved->section(QLatin1Char(' '), 1, 1).toLongLong()};
}

// The line is sent exactly as given, so the caller writes the whole command.
bool OtherProcess::changeRow(const QString &change)
{
    return send(change) && answer().has_value();
}

std::optional<QString> OtherProcess::printOwner(const QString &token)
{
    if (!send(QStringLiteral("owner ") + token))
        return std::nullopt;
    const std::optional<QString> judged = answer();
    return judged ? std::optional<QString>(judged->trimmed()) : std::nullopt;
}

bool OtherProcess::keepOwnerFile()
{
    return send(QStringLiteral("keep")) && answer();
}

// The reply's value split into words; a bare "ok" gives an empty list.
std::optional<QStringList> OtherProcess::chequesInDoubt(qint32 company)
{
    if (!send(QStringLiteral("doubt %1").arg(company)))
        return std::nullopt;
    const std::optional<QString> listed = answer();
    if (!listed)
        return std::nullopt;
    return listed->split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The data lines sent before "ok" are the result; they are collected by finishAnswerInDoubt.
std::optional<QStringList> OtherProcess::answerInDoubt(qint32 company, const QString &button)
{
    if (!startAnswerInDoubt(company, button))
        return std::nullopt;
    return finishAnswerInDoubt();
}

bool OtherProcess::startAnswerInDoubt(qint32 company, const QString &button)
{
    return send(QStringLiteral("answer %1 %2").arg(company).arg(button));
}

std::optional<QStringList> OtherProcess::finishAnswerInDoubt()
{
    QStringList lines;
    if (!answer(&lines))
        return std::nullopt;
    return lines;
}

// The helper prepares a save under the given number and confirms. save then only sends "go", and
// savedUnder reads the reply, so this process can save in between.
bool OtherProcess::readyToSave(qint32 account, qint32 company, qint64 number)
{
    return send(QStringLiteral("save-under %1 %2 %3").arg(account).arg(company).arg(number)) && answer();
}

bool OtherProcess::save()
{
    return send(QStringLiteral("go"));
}

std::optional<QString> OtherProcess::savedUnder()
{
    return answer();
}

// The result is the data lines that come before "ok".
std::optional<QStringList> OtherProcess::lateNo(qint32 account, qint32 company, qint64 number, int jobId)
{
    QStringList lines;
    if (!send(QStringLiteral("late-no %1 %2 %3 %4").arg(account).arg(company).arg(number).arg(jobId))
        || !answer(&lines))
        return std::nullopt;
    return lines;
}

// Only sends the command; finishWork must follow to read the reply, otherwise the next answer
// would meet this one's lines.
bool OtherProcess::startWork(int ms, qint32 account, qint32 company)
{
    return send(QStringLiteral("work %1 %2 %3").arg(ms).arg(account).arg(company));
}

// Waits up to two minutes. The "ok" value is the read count. A line "cheque K N" adds
// SavedCheque{K, N}. A line "voucher C V" appends C and V at the same index of the two voucher
// lists. Any other line becomes a failure with its first word removed, so "fail busy now" gives
// "busy now".
std::optional<WorkDone> OtherProcess::finishWork()
{
    QStringList lines;
    const std::optional<QString> reads = answer(&lines, 120000);
    if (!reads)
        return std::nullopt;
    WorkDone done;
    done.reads = reads->toInt();
    for (const QString &line : lines) {
        const QString kind = line.section(QLatin1Char(' '), 0, 0);
        const QString first = line.section(QLatin1Char(' '), 1, 1);
        const QString second = line.section(QLatin1Char(' '), 2, 2);
        if (kind == QLatin1String("cheque")) {
            done.cheques << SavedCheque{first.toLongLong(), second.toLongLong()};
        } else if (kind == QLatin1String("voucher")) {
            done.voucherCheques << first.toLongLong();
            done.voucherNumbers << second;
        } else {
            done.failures << line.section(QLatin1Char(' '), 1);
        }
    }
    return done;
}

// An empty file sends a bare "peek"; otherwise the command is "peek FILE", with " reading" added
// when reading is set. Returns -1 on failure.
qint64 OtherProcess::peek(const QString &file, bool reading)
{
    if (!send(file.isEmpty() ? QStringLiteral("peek")
                             : QStringLiteral("peek %1%2").arg(file, reading ? QStringLiteral(" reading") : QString())))
        return -1;
    const std::optional<QString> count = answer();
    return count ? count->toLongLong() : -1;
}

bool OtherProcess::backupHalfWay(const QString &folder)
{
    return send(QStringLiteral("backup-half ") + folder) && answer();
}

// " nolinks" is appended only when hard links are not to be used.
bool OtherProcess::restoreHalfWay(const QString &backup, int replaced, bool hardLinks)
{
    return send(QStringLiteral("restore-parted %1 %2").arg(backup).arg(replaced)
                + (hardLinks ? QString() : QStringLiteral(" nolinks")))
           && answer();
}

// backupInto chooses the backup or the restore command. For example, path "/b", step 2, restore,
// without hard links gives "restore-stop /b 2 nolinks". fileStepReached reads the reply.
bool OtherProcess::startAtFileStep(const QString &path, int step, bool hardLinks, bool backupInto)
{
    return send(QStringLiteral("%1 %2 %3%4")
                    .arg(backupInto ? QStringLiteral("backup-stop") : QStringLiteral("restore-stop"), path)
                    .arg(step)
                    .arg(hardLinks ? QString() : QStringLiteral(" nolinks")));
}

std::optional<QString> OtherProcess::fileStepReached()
{
    return answer();
}

std::optional<QString> OtherProcess::stopAtFileStep(const QString &path, int step, bool hardLinks, bool backupInto)
{
    if (!startAtFileStep(path, step, hardLinks, backupInto))
        return std::nullopt;
    return fileStepReached();
}

// "-" stands in the path's word position, keeping the command's word order the same as the other
// stop commands.
std::optional<QString> OtherProcess::stopSettleAtFileStep(int step, bool hardLinks)
{
    if (!send(QStringLiteral("settle-stop - %1%2").arg(step).arg(hardLinks ? QString() : QStringLiteral(" nolinks"))))
        return std::nullopt;
    return answer();
}

// No reply is read: the helper is expected to exit on its own within a minute. An exit code is
// returned only for a normal exit; a crash gives nullopt with the reason in m_error.
std::optional<int> OtherProcess::endDuring(const QString &path, bool backupInto, bool slowStep)
{
    if (!send(QStringLiteral("exit-during %1 %2%3")
                  .arg(backupInto ? QStringLiteral("backup") : QStringLiteral("restore"), path,
                       slowStep ? QStringLiteral(" slow") : QString())))
        return std::nullopt;
    if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit) {
        m_error = QStringLiteral("it did not end by itself") + errorOutput(m_process);
        return std::nullopt;
    }
    return m_process.exitCode();
}

void OtherProcess::crash()
{
    m_process.kill();
    // However loaded the machine: a killed process always ends, and its
    // locks go only then.
    m_process.waitForFinished(-1);
}

// send's result is ignored so that a helper that has already stopped is still waited for. One
// still running after ten seconds is killed.
void OtherProcess::exitProgram()
{
    send(QStringLiteral("exit"));
    if (!m_process.waitForFinished(10000))
        crash();
}

// A pid of 0 means this process. Its number is read from the /proc/self link so that it matches
// the numbering in /proc/locks. A stat failure or an unreadable /proc/locks returns false, the
// same as no lock.
bool HoldsLock(const QString &path, qint64 pid)
{
    // This process as /proc numbers it, also inside another pid namespace.
    if (pid == 0)
        pid = QFileInfo(QStringLiteral("/proc/self")).symLinkTarget().section(QLatin1Char('/'), -1).toLongLong();
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // "1: POSIX  ADVISORY  READ 10073 fe:00:10953314 1073741826 1073742335"
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(info.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Waiting requests ("->") hold nothing.
        if (fields.size() >= 6 && fields.at(1) != QLatin1String("->") && fields.at(4).toLongLong() == pid
            && fields.at(5) == file)
            return true;
    }
    return false;
}

// Success needs four things: the helper starts, ends within a minute, prints a line exactly
// "login" on stdout, and exits normally with code 0. The missing-login check comes first so that a
// crash before the window reports that instead of an exit code.
bool RunProgramToLoginAndExit(const QString &programFolder, QString *error)
{
    QProcess program;
    program.start(helperPath(), {QStringLiteral("--program"), programFolder});
    QString why;
    if (!program.waitForStarted(10000))
        why = QStringLiteral("the program did not start: ") + program.errorString();
    else if (!program.waitForFinished(60000))
        why = QStringLiteral("the program did not end within a minute");
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError()).trimmed();
    // Output is read before any kill, so whatever a timed-out program printed is still checked.
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
    if (why.isEmpty() && !out.split(QLatin1Char('\n')).contains(QStringLiteral("login")))
        why = QStringLiteral("the program ended before its login window came");
    else if (why.isEmpty() && (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0))
        why = QStringLiteral("the program ended with code %1").arg(program.exitCode());
    if (!why.isEmpty() && error)
        *error = why + (err.isEmpty() ? QString() : QStringLiteral(" [its stderr: ") + err + QLatin1Char(']'));
    return why.isEmpty();
}

// For each open connection, main then image, the database file and its -shm file (when present)
// must be locked by this process. The file names lacking a lock are returned. Closed connections
// are skipped.
QStringList DatabaseFilesUnlocked()
{
    QStringList unlocked;
    const std::pair<QSqlDatabase, QString> databases[] = {{MainConnection(), GetDatabasePath()},
                                                          {ImageConnection(), ImageDatabasePath()}};
    for (const auto &[connection, path] : databases) {
        if (!connection.isOpen())
            continue;
        QStringList files{path};
        if (QFileInfo::exists(path + QStringLiteral("-shm")))
            files << path + QStringLiteral("-shm");
        for (const QString &file : std::as_const(files))
            if (!HoldsLock(file))
                unlocked << QFileInfo(file).fileName();
    }
    return unlocked;
}

// The scope destroys the first helper, which makes it quit, before this program saves. A third
// helper, started only afterwards, then reads the register. Returns an empty string when both keys
// are present, "lost: …" naming the missing cheques otherwise, or the first step that failed.
QString SavesOfTwoProgramsKept(const QString &programFolder, qint32 account, qint32 company)
{
    qint64 theirs = 0;
    {
        OtherProcess other(programFolder);
        if (!other.open())
            return QStringLiteral("the other program could not open the database: ") + other.error();
        const std::optional<SavedCheque> saved = other.saveCheque(account, company);
        if (!saved)
            return QStringLiteral("the other program could not save: ") + other.error();
        theirs = saved->key;
        if (!other.close())
            return QStringLiteral("the other program could not close: ") + other.error();
    }
    ChequeRecord cheque;
    cheque.accountKey = account;
    cheque.companyKey = company;
    cheque.party = QStringLiteral("Harbour Supplies");
    cheque.entered = cheque.chequeDate = QDate(2026, 3, 10);
    cheque.amount = Amount{25000, 2};
    cheque.userKey = 1;
    cheque.status = QStringLiteral("Prepared");
    const Result<NumberedCheque> ours = SaveNumberedCheque(cheque);
    if (!ours.ok())
        return QStringLiteral("this program could not save after the other one: ") + ours.error();
    OtherProcess third(programFolder);
    if (!third.open())
        return QStringLiteral("a third program could not open the database: ") + third.error();
    const std::optional<QList<qint64>> keys = third.chequeKeys();
    if (!keys)
        return QStringLiteral("a third program could not read the register: ") + third.error();
    QStringList lost;
    if (!keys->contains(theirs))
        lost << QStringLiteral("the other program's cheque %1").arg(theirs);
    if (!keys->contains(ours.value().key))
        lost << QStringLiteral("this program's cheque %1").arg(ours.value().key);
    return lost.isEmpty() ? QString() : QStringLiteral("lost: ") + lost.join(QStringLiteral(", "));
}

// Creates a hard link to the main database, in its folder, under `name`. It returns an empty
// string when the link fails, for example when that name already exists.
QString SecondNameOfDatabase(const QString &name)
{
    const QString main = GetDatabasePath();
    const QString link = QFileInfo(main).absoluteDir().filePath(name);
    if (::link(QFile::encodeName(main).constData(), QFile::encodeName(link).constData()) != 0)
        return QString();
    return link;
}

// Lock holding is checked before anything is saved. An empty result means both checks passed.
QString SharingKept(const QString &programFolder, qint32 account, qint32 company)
{
    if (const QStringList unlocked = DatabaseFilesUnlocked(); !unlocked.isEmpty())
        return QStringLiteral("this program holds no lock on ") + unlocked.join(QStringLiteral(", "));
    return SavesOfTwoProgramsKept(programFolder, account, company);
}
